#include "mirelda/notesdb/InPlaceUpdater.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace mirelda::notesdb {

namespace {

std::function<void(const QString &)> &afterWriteHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// Files already copied to their backup during this run.
QSet<QString> &backedUp()
{
    static QSet<QString> files;
    return files;
}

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

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Empty when the file holds exactly what was meant: the one page changed as built, every
// other byte as before, and libmdb reading every row as expected.
QString verify(const QString &path, const QByteArray &before, qint64 pageOffset, const QByteArray &newPage,
               const TableData &expected, std::optional<TableData> *reread)
{
    const QByteArray after = readAll(path);
    if (after.size() != before.size())
        return QStringLiteral("ファイルの長さが変わりました");
    if (after.mid(pageOffset, newPage.size()) != newPage)
        return QStringLiteral("書いたページが違います");
    if (after.left(pageOffset) != before.left(pageOffset)
        || after.mid(pageOffset + newPage.size()) != before.mid(pageOffset + newPage.size()))
        return QStringLiteral("ほかのページが変わりました");
    ReadResult read = readTable(path, expected.name);
    if (!read.table)
        return read.error;
    if (read.table->rows != expected.rows)
        return QStringLiteral("読み直した行が違います");
    *reread = std::move(read.table);
    return {};
}

} // namespace

QString backupPath(const QString &path)
{
    return path + QStringLiteral(".bak");
}

QString readOnlyReason(const TableData &table, int column)
{
    const auto r = columnRefusal(table, column);
    return r ? r->message : QString();
}

UpdateResult updateTextField(const TableData &table, const TableRow &row, int column, const Field &value)
{
    const QString &path = table.path;
    if (const auto r = columnRefusal(table, column))
        return refuse(*r);

    const QFileInfo info(path);
    if (!info.exists())
        return refuse(UpdateStatus::Missing, QStringLiteral("データベース「%1」が見つかりません。").arg(fileName(path)));
    // The owner's write bit stands for the read-only attribute, also for a superuser.
    if (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner))
        return refuse(UpdateStatus::ReadOnlyFile,
                      QStringLiteral("データベース「%1」は読み取り専用なので変更できません。").arg(fileName(path)));
    const QByteArray before = readAll(path);
    const auto format = jet::detectFormat(before);
    if (!format || !format->editable())
        return refuse(UpdateStatus::NotAccess,
                      QStringLiteral("「%1」は Access (Jet) のデータベースではありません。").arg(fileName(path)));

    // The file as it is now: the row must still be the one the caller saw.
    ReadResult now = readTable(path, table.name);
    if (!now.table)
        return refuse(UpdateStatus::Damaged, now.error);
    const TableData &current = *now.table;
    if (const auto r = columnRefusal(current, column))
        return refuse(*r);
    const jet::ColumnDef &col = current.definition.columns[column];
    const QString changed = QStringLiteral("このレコードはほかで変更されています。読み込み直してから変更してください。");
    if (current.definition.columns.size() != table.definition.columns.size() || col.name != table.definition.columns[column].name)
        return refuse(UpdateStatus::RecordChanged, changed);
    qsizetype rowIndex = -1;
    for (qsizetype i = 0; i < current.rows.size(); ++i)
        if (current.rows[i].location == row.location)
            rowIndex = i;
    if (rowIndex < 0 || current.rows[rowIndex] != row)
        return refuse(UpdateStatus::RecordChanged, changed);

    const int version = format->version;
    QByteArray stored;
    if (value) {
        const auto encoded = jet::encodeText(version, col.compressedUnicode(), *value);
        if (!encoded || jet::decodeText(version, *encoded) != *value)
            return refuse(UpdateStatus::Unencodable,
                          QStringLiteral("「%1」に保存できない文字が含まれています。").arg(col.name));
        if (col.isText()) {
            const bool tooLong = version == 3 ? encoded->size() > col.length : value->size() * 2 > col.length;
            if (tooLong)
                return refuse(UpdateStatus::TooLong,
                              version == 3 ? QStringLiteral("「%1」は %2 バイトまでです。").arg(col.name).arg(col.length)
                                           : QStringLiteral("「%1」は %2 文字までです。").arg(col.name).arg(col.length / 2));
            stored = *encoded;
        } else {
            if (encoded->size() > jet::MaxInlineMemoBytes)
                return refuse(UpdateStatus::LongValue,
                              QStringLiteral("メモ型の列「%1」には、ここでは短い値（%2 バイトまで）しか書けません。")
                                  .arg(col.name)
                                  .arg(jet::MaxInlineMemoBytes));
            stored = jet::inlineMemo(*encoded);
        }
    }

    const QString layout = QStringLiteral("このレコードの保存のされ方には対応していないため、変更できません。");
    const qint64 pageOffset = qint64(row.location.page) * format->pageSize;
    if (pageOffset + format->pageSize > before.size())
        return refuse(UpdateStatus::Damaged, layout);
    const QByteArray page = before.mid(pageOffset, format->pageSize);
    // A row count or row offset that runs past the page is damage, not a layout of its own.
    const QString damaged = QStringLiteral("データベース「%1」のページ %2 が壊れているため変更できません。").arg(fileName(path)).arg(row.location.page);
    const auto dataPage = jet::readDataPage(*format, page, nullptr);
    if (!dataPage)
        return refuse(UpdateStatus::Damaged, damaged);
    if (dataPage->tableDefPage != current.definition.page || row.location.slot >= dataPage->offsets.size())
        return refuse(UpdateStatus::Unsupported, layout);
    if (dataPage->offsets[row.location.slot] & (jet::DataPage::DeletedFlag | jet::DataPage::LookupFlag))
        return refuse(UpdateStatus::Unsupported, layout);
    const QByteArray rowBytes = jet::rowBytes(*format, page, row.location.slot);
    if (rowBytes.isEmpty())
        return refuse(UpdateStatus::Damaged, damaged);
    auto parts = jet::parseRow(version, rowBytes, nullptr);
    if (!parts || col.number >= parts->columnCount || col.varIndex >= parts->varValues.size() || col.isFixed())
        return refuse(UpdateStatus::Unsupported, layout);

    // Our reading of the stored bytes must agree with libmdb's before anything is changed.
    const QByteArray old = parts->varValues[col.varIndex];
    const Field &seen = row.fields[column];
    if (parts->isNull(col.number) != !seen.has_value())
        return refuse(UpdateStatus::Unsupported, layout);
    if (seen) {
        if (col.isMemo()) {
            if (jet::memoStorage(old) != jet::MemoStorage::Inline)
                return refuse(UpdateStatus::LongValue,
                              QStringLiteral("「%1」の今の値は長い値として別の場所に保存されているため、ここでは変更できません。")
                                  .arg(col.name));
            if (jet::decodeText(version, old.mid(12)) != *seen)
                return refuse(UpdateStatus::Unsupported, layout);
        } else if (jet::decodeText(version, old) != *seen) {
            return refuse(UpdateStatus::Unsupported, layout);
        }
    } else if (!old.isEmpty()) {
        return refuse(UpdateStatus::Unsupported, layout);
    }

    parts->varValues[col.varIndex] = stored;
    parts->setNull(col.number, !value.has_value());
    const auto newRow = jet::buildRow(version, *parts);
    if (!newRow)
        return refuse(UpdateStatus::NoRoom, QStringLiteral("この値は長すぎて、このレコードに収まりません。"));
    jet::PageEditError pageError = jet::PageEditError::None;
    const auto newPage = jet::replaceRow(*format, page, row.location.slot, *newRow, &pageError);
    if (!newPage)
        return pageError == jet::PageEditError::NoRoom
                   ? refuse(UpdateStatus::NoRoom,
                            QStringLiteral("この値はレコードのあるページに収まりません。短くしてください。"))
                   : refuse(UpdateStatus::Unsupported, layout);

    TableData expected = current;
    expected.rows[rowIndex].fields[column] = value;
    if (*newPage == page)
        return UpdateResult{UpdateStatus::Written, QString(), std::move(expected)};

    if (!ensureBackup(path, before))
        return refuse(UpdateStatus::BackupFailed,
                      QStringLiteral("控え「%1」を作れないので、変更しませんでした。").arg(fileName(backupPath(path))));
    const bool written = writeAt(path, pageOffset, *newPage);
    if (!written && readAll(path) == before)
        return refuse(UpdateStatus::WriteFailed,
                      QStringLiteral("データベース「%1」に書き込めないので、変更しませんでした。").arg(fileName(path)));
    if (written && afterWriteHook())
        afterWriteHook()(path);
    std::optional<TableData> reread;
    const QString mismatch = written ? verify(path, before, pageOffset, *newPage, expected, &reread)
                                     : QStringLiteral("書き込めません");
    if (mismatch.isEmpty())
        return UpdateResult{UpdateStatus::Written, QString(), std::move(reread)};

    // Put back what the file held before this write; the backup keeps the state of the run's start.
    if (writeAt(path, 0, before, before.size()) && readAll(path) == before)
        return refuse(UpdateStatus::Restored,
                      QStringLiteral("書き込みを確かめたところ違いがあった（%1）ため、変更前の内容に戻しました。").arg(mismatch));
    return refuse(UpdateStatus::RestoreFailed,
                  QStringLiteral("書き込みに失敗し、元に戻すこともできませんでした（%1）。控え「%2」から戻してください。")
                      .arg(mismatch, fileName(backupPath(path))));
}

namespace testing {

void setAfterWriteHook(std::function<void(const QString &)> hook)
{
    afterWriteHook() = std::move(hook);
}

void forgetBackups()
{
    backedUp().clear();
}

} // namespace testing

} // namespace mirelda::notesdb
