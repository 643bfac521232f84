/*
 * Changes one text or memo field of one row of a Jet database file in place, writing only the
 * pages the change touches. updateTextField checks the column and the file, then takes the file's
 * exclusive lock. Under that lock it reads the bytes and the table again, and the caller's row
 * must be unchanged. planChange rebuilds the row inside a PageSet, the file's first edit in the
 * run copies it to its backup, and the pages are written with the row's own page last. verify
 * compares the file and a fresh read with the plan, and on any mismatch undo takes back only this
 * edit's bytes. planTextField runs the same planning on given bytes, without a lock or a write.
 */
#include "mirelda/notesdb/InPlaceUpdater.h"

#include "mirelda/notesdb/JetOverflow.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <variant>

namespace mirelda::notesdb {

namespace {

// Called with the file's path after the pages were written and before verify, only when every
// write succeeded; empty unless testing::setAfterWriteHook set it.
std::function<void(const QString &)> &afterWriteHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// Files already copied to their backup during this run.
QSet<QString> &backedUp()
{
    // Keyed by absolute path, so two spellings of one file share one backup.
    static QSet<QString> files;
    return files;
}

// A refused change: the status and the message the user is shown, turned by refuse into an
// UpdateResult without a table.
struct Refusal {
    UpdateStatus status;
    QString message;
};

UpdateResult refuse(UpdateStatus status, const QString &message)
{
    return UpdateResult{status, message, std::nullopt};
}

UpdateResult refuse(const Refusal &r)
{
    return refuse(r.status, r.message);
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

// The checks run in this order and the first that fails gives the refusal; the range check comes
// first because the later ones index the column. A memo column is refused only in version 3 files;
// nullopt means the column may be changed.
std::optional<Refusal> columnRefusal(const TableData &table, int column)
{
    if (column < 0 || column >= table.definition.columns.size())
        return Refusal{UpdateStatus::NoSuchColumn, QStringLiteral("その列はありません。")};
    const jet::ColumnDef &col = table.definition.columns[column];
    if (!table.format.editable())
        return Refusal{UpdateStatus::NotAccess,
                       QStringLiteral("このデータベースの形式（Access 2007 以降）は、ここでは変更できません。")};
    if (table.encrypted)
        return Refusal{UpdateStatus::NotAccess, QStringLiteral("暗号化されたデータベースは、ここでは変更できません。")};
    if (col.indexed)
        return Refusal{UpdateStatus::IndexedColumn,
                       QStringLiteral("「%1」は索引に使われている列なので、ここでは変更できません。").arg(col.name)};
    if (!col.isText() && !col.isMemo())
        return Refusal{UpdateStatus::NotText,
                       QStringLiteral("「%1」は文字の列ではないので、ここでは変更できません。").arg(col.name)};
    if (col.isMemo() && table.format.version == 3)
        return Refusal{UpdateStatus::LongValue,
                       QStringLiteral("「%1」はメモ型の列なので、この形式のファイルでは変更できません。").arg(col.name)};
    return std::nullopt;
}

// Copies the file's bytes from before its first edit of the run; later edits of the same file
// leave that copy alone. An old backup is removed first. On any failure the file is not marked, so
// its next edit tries again.
bool ensureBackup(const QString &path, const QByteArray &contents)
{
    const QString key = QFileInfo(path).absoluteFilePath();
    if (backedUp().contains(key))
        return true;
    const QString bak = backupPath(path);
    if (QFile::exists(bak) && !QFile::remove(bak))
        return false;
    QFile out(bak);
    if (!out.open(QIODevice::WriteOnly) || out.write(contents) != contents.size() || !out.flush())
        return false;
    out.close();
    backedUp().insert(key);
    return true;
}

// Opened for reading and writing, so the file keeps its length unless truncateTo is 0 or more.
// Each step that fails makes it return false, and bytes already written stay.
bool writeAt(const QString &path, qint64 offset, const QByteArray &bytes, qint64 truncateTo = -1)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    if (!f.seek(offset) || f.write(bytes) != bytes.size())
        return false;
    if (truncateTo >= 0 && !f.resize(truncateTo))
        return false;
    return f.flush();
}

// A file that cannot be opened reads as an empty array.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The file as it should be after the write: its bytes with the planned pages over them.
QByteArray planned(const QByteArray &before, const jet::PageSet &pages)
{
    // Grown with zero bytes up to the page set's size, then each changed page laid over its place:
    // with pages of 4096 bytes, page 3 covers bytes 12288 to 16383.
    QByteArray out = before;
    out.resize(pages.size(), '\0');
    const int ps = pages.format().pageSize;
    for (auto it = pages.changed().cbegin(); it != pages.changed().cend(); ++it)
        out.replace(qsizetype(it.key()) * ps, ps, it.value());
    return out;
}

// The slot the indexes point to is written last, once what it will point at is on disk.
bool writePages(const QString &path, const jet::PageSet &pages, quint32 lastPage)
{
    // Every other changed page goes first, in key order, and the first failed write stops the rest
    // with the earlier pages already on disk. When lastPage was not changed, the result is that of
    // the others alone.
    const int ps = pages.format().pageSize;
    const auto &changed = pages.changed();
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        if (it.key() != lastPage && !writeAt(path, qint64(it.key()) * ps, it.value()))
            return false;
    const auto last = changed.constFind(lastPage);
    return last == changed.cend() || writeAt(path, qint64(lastPage) * ps, *last);
}

// Empty when the file holds exactly what was meant: the planned pages as built, every other
// byte as before, the row reached from its indexed slot, and libmdb reading every row as expected.
QString verify(const QString &path, const QByteArray &before, const jet::PageSet &pages, const jet::RowPointer &row,
               const QByteArray &newRow, quint32 tableDefPage, const TableData &expected, std::optional<TableData> *reread)
{
    const QByteArray after = readAll(path);
    if (after.size() != pages.size())
        return QStringLiteral("ファイルの長さが変わりました");
    const int ps = pages.format().pageSize;
    for (auto it = pages.changed().cbegin(); it != pages.changed().cend(); ++it)
        if (after.mid(qsizetype(it.key()) * ps, ps) != it.value())
            return QStringLiteral("書いたページが違います");
    if (after != planned(before, pages))
        return QStringLiteral("ほかのページが変わりました");
    // The bytes read back, taken as pages, so the row is sought in what is on disk and not in the
    // plan.
    const jet::PageSet written(pages.format(), after);
    jet::LayoutError error = jet::LayoutError::None;
    const auto stored = jet::findStoredRow(written, tableDefPage, row, &error);
    if (!stored || stored->bytes != newRow)
        return QStringLiteral("書いた行がたどれません");
    // A slow read is no sign of a bad write: the check waits for it. Nor is a reader that
    // another program ended: the check reads again. The edit's lock keeps other writers out.
    ReadResult read = readTable(path, expected.name, ReadWait::ToTheEnd, ReadLock::HeldByCaller);
    // A read another program ended is tried up to three more times, four reads in all.
    for (int again = 0; again < 3 && read.fault == ReadFault::Interrupted; ++again)
        read = readTable(path, expected.name, ReadWait::ToTheEnd, ReadLock::HeldByCaller);
    if (!read.table)
        return read.error;
    // expected is the table as read before with only the one field changed, so any other
    // difference fails the check.
    if (read.table->rows != expected.rows)
        return QStringLiteral("読み直した行が違います");
    *reread = std::move(read.table);
    return {};
}

enum class Undo { Done, Unsafe, Failed };

// Takes back what this edit wrote: the bytes it changed go back to what they held before, and
// pages it added are cut off again. Only where every one of them still holds what this edit
// wrote (or, not yet written, what it held before): a byte that holds anything else was
// written by another program since, and nothing is put back over it.
Undo undo(const QString &path, const QByteArray &before, const jet::PageSet &pages)
{
    const QByteArray meant = planned(before, pages);
    const QByteArray now = readAll(path);
    QList<std::pair<qsizetype, qsizetype>> runs; // start, length
    const int ps = pages.format().pageSize;
    for (auto it = pages.changed().cbegin(); it != pages.changed().cend(); ++it) {
        // Runs are sought only below the old length; the pages added at the end are handled as one
        // tail below.
        const qsizetype start = qsizetype(it.key()) * ps;
        const qsizetype end = qMin<qsizetype>(start + ps, before.size());
        for (qsizetype i = start; i < end;) {
            if (meant[i] == before[i]) {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < end && meant[j] != before[j])
                ++j;
            for (qsizetype k = i; k < j; ++k)
                if (k >= now.size() || (now[k] != meant[k] && now[k] != before[k]))
                    return Undo::Unsafe;
            runs.append({i, j - i});
            i = j;
        }
    }
    const bool grown = meant.size() > before.size();
    // When the file is still its old length, the added pages were never written and there is
    // nothing to cut; otherwise the tail must be exactly the added pages.
    if (grown && now.size() != before.size() && now.mid(before.size()) != meant.mid(before.size()))
        return Undo::Unsafe;
    for (const auto &[start, length] : runs)
        if (!writeAt(path, start, before.mid(start, length)))
            return Undo::Failed;
    if (grown && now.size() != before.size()) {
        QFile f(path);
        if (!f.open(QIODevice::ReadWrite) || !f.resize(before.size()))
            return Undo::Failed;
    }
    // The bytes put back and the length are read again, and only a match on both gives Done.
    const QByteArray after = readAll(path);
    for (const auto &[start, length] : runs)
        if (after.mid(start, length) != before.mid(start, length))
            return Undo::Failed;
    return !grown || after.size() == before.size() ? Undo::Done : Undo::Failed;
}

} // namespace

// The backup sits next to the file under its name plus .bak, as notes.mdb.bak for notes.mdb.
QString backupPath(const QString &path)
{
    return path + QStringLiteral(".bak");
}

// An empty string when the column may be changed; otherwise the message its refusal would give.
QString readOnlyReason(const TableData &table, int column)
{
    const auto r = columnRefusal(table, column);
    return r ? r->message : QString();
}

namespace {

// What is to be written: the file's pages with the change made, and the table as it will read.
struct Plan {
    // Where the row stands, its page and slot; the page is written last and is where verify looks
    // for the row.
    jet::RowPointer row;
    QByteArray newRow;
    TableData expected;
};

const QString &layoutMessage()
{
    static const QString text = QStringLiteral("このレコードの保存のされ方には対応していないため、変更できません。");
    return text;
}

// Plans the change of `column` of row `rowIndex` of `current`, the table as read from `before`;
// the pages to write are left in `pages`.
std::variant<Refusal, Plan> planChange(const QByteArray &before, const TableData &current, qsizetype rowIndex,
                                       int column, const Field &value, jet::PageSet &pages)
{
    // Every refusal here comes before the row's bytes are placed, so the pages are changed only
    // when a Plan is returned.
    const jet::FileFormat &format = pages.format();
    const int version = format.version;
    const jet::ColumnDef &col = current.definition.columns[column];
    const TableRow &row = current.rows[rowIndex];
    QByteArray stored;
    // A missing value leaves stored empty; the column's null bit is set further down.
    if (value) {
        const auto encoded = jet::encodeText(version, col.compressedUnicode(), *value);
        // The text must come back unchanged from its encoding, or some character of it cannot be
        // stored.
        if (!encoded || jet::decodeText(version, *encoded) != *value)
            return Refusal{UpdateStatus::Unencodable, QStringLiteral("「%1」に保存できない文字が含まれています。").arg(col.name)};
        if (col.isText()) {
            // Version 3 counts encoded bytes; the others count two bytes for each UTF-16 unit,
            // whatever the compression. Example: col.length 100 allows 50 units, so 51 give 102 >
            // 100 and are refused, the message naming 50.
            const bool tooLong = version == 3 ? encoded->size() > col.length : value->size() * 2 > col.length;
            if (tooLong)
                return Refusal{UpdateStatus::TooLong,
                               version == 3 ? QStringLiteral("「%1」は %2 バイトまでです。").arg(col.name).arg(col.length)
                                            : QStringLiteral("「%1」は %2 文字までです。").arg(col.name).arg(col.length / 2)};
            stored = *encoded;
        } else {
            if (encoded->size() > jet::MaxInlineMemoBytes)
                return Refusal{UpdateStatus::LongValue,
                               QStringLiteral("メモ型の列「%1」には、ここでは短い値（%2 バイトまで）しか書けません。")
                                   .arg(col.name)
                                   .arg(jet::MaxInlineMemoBytes)};
            // A memo is written only as an inline value of at most MaxInlineMemoBytes encoded
            // bytes.
            stored = jet::inlineMemo(*encoded);
        }
    }

    const Refusal layout{UpdateStatus::Unsupported, layoutMessage()};
    const jet::RowPointer at{row.location.page, row.location.slot};
    jet::LayoutError error = jet::LayoutError::None;
    // A file whose length is not a whole number of pages is not searched: found stays empty with
    // error None, which gives the layout refusal.
    const auto found = before.size() % format.pageSize == 0
                           ? jet::findStoredRow(pages, current.definition.page, at, &error)
                           : std::nullopt;
    if (!found)
        return error == jet::LayoutError::Damaged
                   ? Refusal{UpdateStatus::Damaged,
                             QStringLiteral("データベース「%1」のページ %2 が壊れているため変更できません。")
                                 .arg(fileName(current.path))
                                 .arg(at.page)}
                   : layout;
    auto parts = jet::parseRow(version, found->bytes, nullptr);
    // The rebuild needs the column among the row's stored columns and among its variable values; a
    // fixed-length column is refused.
    if (!parts || col.number >= parts->columnCount || col.varIndex >= parts->varValues.size() || col.isFixed())
        return layout;

    // Our reading of the stored bytes must agree with libmdb's before anything is changed.
    const QByteArray old = parts->varValues[col.varIndex];
    const Field &seen = row.fields[column];
    // The stored null bit must agree with whether libmdb read a value.
    if (parts->isNull(col.number) != !seen.has_value())
        return layout;
    if (seen) {
        if (col.isMemo()) {
            if (jet::memoStorage(old) != jet::MemoStorage::Inline)
                return Refusal{UpdateStatus::LongValue,
                               QStringLiteral("「%1」の今の値は長い値として別の場所に保存されているため、ここでは変更できません。")
                                   .arg(col.name)};
            // An inline memo's text is compared from the seventeenth byte on, skipping its first
            // 12.
            if (jet::decodeText(version, old.mid(12)) != *seen)
                return layout;
        } else if (jet::decodeText(version, old) != *seen) {
            return layout;
        }
    } else if (!old.isEmpty()) {
        return layout;
    }

    parts->varValues[col.varIndex] = stored;
    parts->setNull(col.number, !value.has_value());
    // A row that cannot be built from the changed parts is refused as too long.
    const auto newRow = jet::buildRow(version, *parts);
    if (!newRow)
        return Refusal{UpdateStatus::NoRoom, QStringLiteral("この値は長すぎて、このレコードに収まりません。")};
    // placeRow puts the new row into the page set; each layout error is turned into its own
    // refusal.
    switch (jet::placeRow(pages, current.definition, *found, *newRow)) {
    case jet::LayoutError::None:
        break;
    case jet::LayoutError::NoRoom:
        return Refusal{UpdateStatus::NoRoom,
                       QStringLiteral("この値を書く場所をファイルの中に用意できません。短くしてください。")};
    case jet::LayoutError::Damaged:
        return Refusal{UpdateStatus::Damaged, layoutMessage()};
    case jet::LayoutError::Layout:
        return layout;
    }

    // The table as a fresh read should give it after the write; verify compares against this.
    TableData expected = current;
    expected.rows.setField(rowIndex, column, value);
    return Plan{at, *newRow, std::move(expected)};
}

// The row's place in `table`, or -1.
qsizetype rowIndexOf(const TableData &table, const TableRow &row)
{
    // Matched by location alone, page and slot, the first match winning; the callers then compare
    // the whole row.
    for (qsizetype i = 0; i < table.rows.size(); ++i)
        if (table.rows[i].location == row.location)
            return i;
    return -1;
}

} // namespace

// The same planning against the given bytes without a lock, a file check, a backup or a write; the
// pages are dropped, and the result carries the table as it would read.
UpdateResult planTextField(const TableData &table, const QByteArray &file, const TableRow &row, int column,
                           const Field &value)
{
    if (const auto r = columnRefusal(table, column))
        return refuse(*r);
    const qsizetype rowIndex = rowIndexOf(table, row);
    // The row must stand at the same location and be equal in every field.
    if (rowIndex < 0 || table.rows[rowIndex] != row)
        return refuse(UpdateStatus::RecordChanged, QStringLiteral("そのレコードはありません。"));
    jet::PageSet pages(table.format, file);
    auto plan = planChange(file, table, rowIndex, column, value, pages);
    if (const auto *r = std::get_if<Refusal>(&plan))
        return refuse(*r);
    return UpdateResult{UpdateStatus::Written, QString(), std::move(std::get<Plan>(plan).expected)};
}

UpdateResult updateTextField(const TableData &table, const TableRow &row, int column, const Field &value)
{
    const QString &path = table.path;
    if (const auto r = columnRefusal(table, column))
        return refuse(*r);

    const QFileInfo info(path);
    // The file is checked before the lock is taken, which needs it opened.
    if (!info.exists())
        return refuse(UpdateStatus::Missing, QStringLiteral("データベース「%1」が見つかりません。").arg(fileName(path)));
    // The owner's write bit stands for the read-only attribute, also for a superuser.
    if (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner))
        return refuse(UpdateStatus::ReadOnlyFile,
                      QStringLiteral("データベース「%1」は読み取り専用なので変更できません。").arg(fileName(path)));
    // From the read that plans the change to the check after it, no other writer of the file
    // comes between: one that came would find its own change undone, or undo ours.
    const FileLock lock(path, FileLock::Exclusive, lockWaitMs());
    // One message for both waits: the lock's here, and the fresh read's below.
    const QString inUse = QStringLiteral("データベース「%1」はほかのプログラムが使用中なので、変更しませんでした（何も書き込んでいません）。"
                                         "しばらくしてからもう一度変更してください。")
                              .arg(fileName(path));
    if (lock.state() == FileLock::InUse)
        return refuse(UpdateStatus::InUse, inUse);
    if (lock.state() == FileLock::NotOpened)
        return refuse(UpdateStatus::WriteFailed,
                      QStringLiteral("データベース「%1」に書き込めないので、変更しませんでした。").arg(fileName(path)));
    // The file system takes no such lock, so the edit is refused and nothing is written.
    if (lock.state() != FileLock::Held)
        return refuse(UpdateStatus::InUse,
                      QStringLiteral("データベース「%1」をほかのプログラムと同時に変更しないようにできないので、変更しませんでした（何も書き込んでいません）。")
                          .arg(fileName(path)));
    // Read only once the lock is held, so the plan is built on the bytes as they now stand.
    const QByteArray before = readAll(path);
    const auto format = jet::detectFormat(before);
    if (!format || !format->editable())
        return refuse(UpdateStatus::NotAccess,
                      QStringLiteral("「%1」は Access (Jet) のデータベースではありません。").arg(fileName(path)));

    // The file as it is now: the row must still be the one the caller saw. The edit's lock
    // keeps other writers out.
    ReadResult now = readTable(path, table.name, ReadWait::BackStop, ReadLock::HeldByCaller);
    if (now.fault == ReadFault::InUse)
        return refuse(UpdateStatus::InUse, inUse);
    // A read left unfinished or interrupted is reported as unfinished; any other failure as
    // damage.
    if (!now.table)
        return refuse(now.fault == ReadFault::Unfinished || now.fault == ReadFault::Interrupted ? UpdateStatus::Unfinished
                                                                                                 : UpdateStatus::Damaged,
                      now.error);
    const TableData &current = *now.table;
    // Checked again on the file as it is now, since its definition may differ from the caller's.
    if (const auto r = columnRefusal(current, column))
        return refuse(*r);
    const QString changed = QStringLiteral("このレコードはほかで変更されています。読み込み直してから変更してください。");
    // The same column count and the same name at column, so the index names the column the caller
    // meant.
    if (current.definition.columns.size() != table.definition.columns.size()
        || current.definition.columns[column].name != table.definition.columns[column].name)
        return refuse(UpdateStatus::RecordChanged, changed);
    const qsizetype rowIndex = rowIndexOf(current, row);
    if (rowIndex < 0 || current.rows[rowIndex] != row)
        return refuse(UpdateStatus::RecordChanged, changed);

    jet::PageSet pages(*format, before);
    auto planned = planChange(before, current, rowIndex, column, value, pages);
    if (const auto *r = std::get_if<Refusal>(&planned))
        return refuse(*r);
    Plan &plan = std::get<Plan>(planned);
    // No page changed, since the value is stored as it already was: no backup and no write, and
    // the planned table stands in for a fresh read.
    if (pages.changed().isEmpty())
        return UpdateResult{UpdateStatus::Written, QString(), std::move(plan.expected)};

    // The backup comes before the first byte is written.
    if (!ensureBackup(path, before))
        return refuse(UpdateStatus::BackupFailed,
                      QStringLiteral("控え「%1」を作れないので、変更しませんでした。").arg(fileName(backupPath(path))));
    const bool written = writePages(path, pages, plan.row.page);
    // A failed write that left every byte as it was is a plain refusal; one that wrote part goes
    // to the undo below.
    if (!written && readAll(path) == before)
        return refuse(UpdateStatus::WriteFailed,
                      QStringLiteral("データベース「%1」に書き込めないので、変更しませんでした。").arg(fileName(path)));
    if (written && afterWriteHook())
        afterWriteHook()(path);
    std::optional<TableData> reread;
    const QString mismatch = written ? verify(path, before, pages, plan.row, plan.newRow, current.definition.page,
                                              plan.expected, &reread)
                                     : QStringLiteral("書き込めません");
    if (mismatch.isEmpty())
        return UpdateResult{UpdateStatus::Written, QString(), std::move(reread)};

    // Take back this write alone; the backup keeps the state of the run's start.
    const QString columnName = current.definition.columns[column].name;
    // Done only when every byte this edit wrote is back as before; Unsafe when another program
    // wrote there since; Failed falls through to the last message.
    switch (undo(path, before, pages)) {
    case Undo::Done:
        return refuse(UpdateStatus::Restored,
                      QStringLiteral("書き込みを確かめたところ違いがあった（%1）ため、この変更を取り消して元に戻しました。").arg(mismatch));
    case Undo::Unsafe:
        return refuse(UpdateStatus::RestoreFailed,
                      QStringLiteral("書き込みを確かめたところ違いがありました（%1）。書いた場所がその後ほかのプログラムに書き換えられているため、"
                                     "元に戻すと相手の変更を壊すおそれがあり、元に戻していません。データベース「%2」の列「%3」の値を確かめてください"
                                     "（この実行で最初に変更する前の内容は控え「%4」にあります）。")
                          .arg(mismatch, fileName(path), columnName, fileName(backupPath(path))));
    case Undo::Failed:
        break;
    }
    return refuse(UpdateStatus::RestoreFailed,
                  QStringLiteral("書き込みに失敗し、元に戻すこともできませんでした（%1）。控え「%2」から戻してください。")
                      .arg(mismatch, fileName(backupPath(path))));
}

namespace testing {

// An empty function turns the hook off again.
void setAfterWriteHook(std::function<void(const QString &)> hook)
{
    afterWriteHook() = std::move(hook);
}

// After this, the next edit of each file makes a fresh backup over the old one.
void forgetBackups()
{
    backedUp().clear();
}

} // namespace testing

} // namespace mirelda::notesdb
