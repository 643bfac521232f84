// Changing one field of one record in place, checked with libmdb, mdb-export and the bytes.
#include "NotesFixtures.h"

#include "mirelda/notesdb/InPlaceUpdater.h"
#include "mirelda/notesdb/JetFormat.h"
#include "mirelda/notesdb/NotesDatabase.h"

#include <QElapsedTimer>
#include <QTimer>
#include <TestSupport.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mirelda::notesdb;
using namespace notesfixtures;

Q_DECLARE_METATYPE(mirelda::notesdb::UpdateStatus)

namespace {

const QString NullText = QStringLiteral("<NULL>");

Field fieldFrom(const QString &text)
{
    return text == NullText ? Field() : Field(text);
}


int rowAt(const TableData &t, quint32 page, int slot)
{
    for (qsizetype i = 0; i < t.rows.size(); ++i)
        if (t.rows[i].location == RowLocation{page, quint16(slot)})
            return int(i);
    return -1;
}

// A second writer: this test program again, started with the file, the first row and the
// number of rows to edit, every second row from there.
const char *const WriterVariable = "NOTES_TEST_WRITER";

// The writer's work: each row's note changed once, every edit reported written printed as
// "Touban<TAB>note".
int runWriter(const QByteArray &job)
{
    const QList<QByteArray> parts = job.split('\n');
    if (parts.size() != 3)
        return 2;
    NotesDatabase db(QString::fromUtf8(parts[0]));
    if (!db.refresh())
        return 3;
    // The other writer's edits hold the lock longer on a busy machine.
    testing::setLockWaitMs(testsupport::roomFor(LockWaitMs));
    const int first = parts[1].toInt();
    const int count = parts[2].toInt();
    const int note = db.columnIndex("Tokucyo");
    QTextStream out(stdout);
    for (int k = 0; k < count; ++k) {
        const int row = first + 2 * k;
        const QString value = QStringLiteral("書き手%1の%2回目").arg(first).arg(k);
        const UpdateResult r = db.update(row, note, value);
        if (r.ok())
            out << *db.value(row, db.columnIndex("Touban")) << '\t' << value << Qt::endl;
        else
            out << "refused\t" << r.message << Qt::endl;
    }
    return 0;
}

// Runs `call`, which may wait for another program's lock, counting the program's timer ticks
// meanwhile (the windows paint) and the time it took.
template <typename Call>
auto timedWithTicks(Call call, qint64 *took, int *ticks)
{
    *ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [ticks] { ++*ticks; });
    tick.start(100);
    QElapsedTimer clock;
    clock.start();
    auto result = call();
    *took = clock.elapsed();
    return result;
}

// A writer that lengthens notes back to back: this test program again, started with the file.
const char *const LengthenerVariable = "NOTES_TEST_LENGTHENER";

// Twenty characters more on one racer after another, spread over the pages, so that rows move
// to other pages, until the standard input ends; each edit printed as "written" or
// "refused<TAB>message".
int runLengthener(const QByteArray &path)
{
    NotesDatabase db(QString::fromUtf8(path));
    if (!db.refresh())
        return 3;
    const int note = db.columnIndex("Tokucyo");
    QTextStream out(stdout);
    for (int k = 0; k < db.rowCount(); ++k) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (::poll(&in, 1, 0) != 0)
            break;
        // 7 and the 2,000 rows have no common divisor: each row once.
        const int row = int((qint64(k) * 7) % db.rowCount());
        const QString longer = db.value(row, note).value_or(QString()) + QString(" Ｓ").repeated(10);
        const UpdateResult r = db.update(row, note, longer);
        if (r.ok())
            out << "written" << Qt::endl;
        else
            out << "refused\t" << r.message << Qt::endl;
    }
    return 0;
}

} // namespace

class TestNotesUpdate : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // A fresh copy of `file` and the table read from it.
    TableData open(const QString &file, const QString &table, QString *path)
    {
        *path = copyOf(dir_, file);
        QFile::remove(backupPath(*path));
        testing::forgetBackups();
        const ReadResult r = readTable(*path, table);
        return r.table.value_or(TableData());
    }

private slots:
    void initTestCase()
    {
        VERIFY_NOTES_FIXTURES();
        QVERIFY(dir_.isValid());
    }

    void cleanup()
    {
        testing::setAfterWriteHook({});
        testing::setLockWaitMs(-1);
    }

    void updateOneField_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<UpdateStatus>("status");
        const auto W = UpdateStatus::Written;
        const QString j4 = "sensyu-jet4.mdb", txt = "sensyu-jet4-text.mdb", memo = "sensyu-jet4-memo.mdb",
                      large = "sensyu-jet4-large.mdb", j3 = "jet3-index-sample.mdb";
        QTest::newRow("name shorter") << j4 << "Sensyu" << 27 << 0 << "Namae" << "柳瀬　光" << W;
        QTest::newRow("name longer") << j4 << "Sensyu" << 27 << 1 << "Namae" << "浜岡　健吾之助" << W;
        QTest::newRow("name to empty") << j4 << "Sensyu" << 27 << 3 << "Namae" << "" << W;
        QTest::newRow("name from NULL") << j4 << "Sensyu" << 27 << 6 << "Namae" << "新田　一" << W;
        QTest::newRow("note shorter than 250 chars") << j4 << "Sensyu" << 27 << 9 << "Tokucyo" << "Ｓ" << W;
        QTest::newRow("note to 255 chars") << j4 << "Sensyu" << 27 << 9 << "Tokucyo" << LongNote + QString(5, u'初') << W;
        QTest::newRow("note longer") << j4 << "Sensyu" << 27 << 0 << "Tokucyo" << "ＺｍＳ Ｚｍ ＺＭ Ｓ Ｍ Ｈ Ｆ２ 初" << W;
        QTest::newRow("note to empty") << j4 << "Sensyu" << 27 << 5 << "Tokucyo" << "" << W;
        QTest::newRow("note from empty") << j4 << "Sensyu" << 27 << 8 << "Tokucyo" << "Ｓ 初" << W;
        QTest::newRow("note to NULL") << j4 << "Sensyu" << 27 << 10 << "Tokucyo" << NullText << W;
        QTest::newRow("latin note, compressed") << j4 << "Sensyu" << 27 << 12 << "Tokucyo" << "memo abc" << W;
        QTest::newRow("second racer of one number") << j4 << "Sensyu" << 27 << 11 << "Tokucyo" << "Ｈ" << W;
        QTest::newRow("key column") << j4 << "Sensyu" << 27 << 0 << "Touban" << "4013" << UpdateStatus::IndexedColumn;
        QTest::newRow("name of 51 chars") << j4 << "Sensyu" << 27 << 0 << "Namae" << QString(51, u'あ') << UpdateStatus::TooLong;
        QTest::newRow("note of 256 chars") << j4 << "Sensyu" << 27 << 9 << "Tokucyo" << LongNote + QString(6, u'初') << UpdateStatus::TooLong;
        QTest::newRow("text key: name") << txt << "Sensyu" << 27 << 2 << "Namae" << "三雲　拓" << W;
        QTest::newRow("text key: note longer") << txt << "Sensyu" << 27 << 3 << "Tokucyo" << "Ｍ Ｈ ペラ 展示Ａ" << W;
        QTest::newRow("text key: key column") << txt << "Sensyu" << 27 << 0 << "Touban" << "4013" << UpdateStatus::IndexedColumn;
        QTest::newRow("memo: name") << memo << "Sensyu" << 27 << 7 << "Namae" << "高畑　勇" << W;
        QTest::newRow("memo: note shorter") << memo << "Sensyu" << 27 << 2 << "Tokucyo" << "Ｓ" << W;
        QTest::newRow("memo: note longer, inline") << memo << "Sensyu" << 27 << 3 << "Tokucyo" << "Ｍ Ｈ ペラ 展示Ａ ＺｍＳ" << W;
        QTest::newRow("memo: note to empty") << memo << "Sensyu" << 27 << 0 << "Tokucyo" << "" << W;
        QTest::newRow("memo: note from empty") << memo << "Sensyu" << 27 << 8 << "Tokucyo" << "初" << W;
        QTest::newRow("memo: note on a long-value page") << memo << "Sensyu" << 27 << 9 << "Tokucyo" << "Ｓ" << UpdateStatus::LongValue;
        QTest::newRow("memo: note too long to keep inline") << memo << "Sensyu" << 27 << 0 << "Tokucyo" << QString(33, u'初') << UpdateStatus::LongValue;
        QTest::newRow("large: full page takes shorter") << large << "Sensyu" << 27 << 1 << "Tokucyo" << "初" << W;
        QTest::newRow("large: page with the deleted row") << large << "Sensyu" << 38 << 0 << "Tokucyo" << "Ｓ Ｆ２ 初" << W;
        QTest::newRow("large: NULL name") << large << "Sensyu" << 31 << 14 << "Namae" << "森　一" << W;
        QTest::newRow("large: last row") << large << "Sensyu" << 49 << 82 << "Tokucyo" << "ＺＭ" << W;
        QTest::newRow("jet3: same length") << j3 << "Table3" << 26 << 1 << "data" << "BAR11" << W;
        QTest::newRow("jet3: shorter") << j3 << "Table3" << 26 << 0 << "data" << "b" << W;
        QTest::newRow("jet3: longer") << j3 << "Table3" << 26 << 3 << "data" << "bar13 and more" << W;
        QTest::newRow("jet3: to empty") << j3 << "Table3" << 26 << 2 << "data" << "" << W;
        QTest::newRow("jet3: japanese") << j3 << "Table3" << 26 << 1 << "data" << "日本語のメモ" << W;
        QTest::newRow("jet3: 50 bytes") << j3 << "Table3" << 26 << 0 << "data" << QString(25, u'初') << W;
        QTest::newRow("jet3: 51 bytes") << j3 << "Table3" << 26 << 0 << "data" << "x" + QString(25, u'初') << UpdateStatus::TooLong;
        QTest::newRow("jet3: not in code page 932") << j3 << "Table3" << 26 << 0 << "data" << "한" << UpdateStatus::Unencodable;
        QTest::newRow("jet3: key column") << j3 << "Table3" << 26 << 0 << "id" << "5" << UpdateStatus::IndexedColumn;
        QTest::newRow("jet3: Table2") << j3 << "Table2" << 22 << 2 << "data" << "foo2!" << W;
        QTest::newRow("jet3: indexed text column") << "jet3-sample.mdb" << "Table1" << 31 << 0 << "B" << "c" << UpdateStatus::IndexedColumn;
        QTest::newRow("jet3: number column") << "jet3-sample.mdb" << "Table1" << 31 << 0 << "C" << "5" << UpdateStatus::NotText;
    }

    void updateOneField()
    {
        QFETCH(QString, file);
        QFETCH(QString, table);
        QFETCH(int, page);
        QFETCH(int, slot);
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(UpdateStatus, status);
        QString path;
        const TableData before = open(file, table, &path);
        QVERIFY(!before.rows.isEmpty());
        const int row = rowAt(before, quint32(page), slot);
        const int col = before.columnIndex(column);
        QVERIFY(row >= 0 && col >= 0);
        const QByteArray original = bytesOf(path);
        const QList<QStringList> exportBefore = mdbExport(path, table);
        QVERIFY(!exportBefore.isEmpty());

        const UpdateResult result = updateTextField(before, before.rows[row], col, fieldFrom(value));
        QCOMPARE(result.status, status);
        if (status != UpdateStatus::Written) {
            QVERIFY(!result.message.isEmpty());
            QCOMPARE(bytesOf(path), original);
            QVERIFY(!QFile::exists(backupPath(path)));
            return;
        }
        QVERIFY(result.message.isEmpty());

        // libmdb: exactly that field changed.
        TableData expected = before;
        expected.rows.setField(row, col, fieldFrom(value));
        const ReadResult after = readTable(path, table);
        QVERIFY2(after.table, qPrintable(after.error));
        QCOMPARE(after.table->rows, expected.rows);
        QCOMPARE(result.table->rows, expected.rows);

        // mdb-export, which shows NULL as an empty field.
        const QList<QStringList> exportAfter = mdbExport(path, table);
        QCOMPARE(exportAfter.size(), exportBefore.size());
        const int exportCol = int(exportBefore[0].indexOf(column));
        QVERIFY(exportCol >= 0);
        for (int i = 0; i < exportBefore.size(); ++i) {
            if (i != row + 1) {
                QCOMPARE(exportAfter[i], exportBefore[i]);
                continue;
            }
            QStringList changed = exportBefore[i];
            changed[exportCol] = value == NullText ? QString() : value;
            QCOMPARE(exportAfter[i], changed);
        }

        // Bytes: other pages untouched, other rows of the page (deleted ones too) unchanged.
        const QByteArray now = bytesOf(path);
        const int ps = before.format.pageSize;
        QCOMPARE(now.size(), original.size());
        QCOMPARE(now.left(page * ps), original.left(page * ps));
        QCOMPARE(now.mid((page + 1) * ps), original.mid((page + 1) * ps));
        const QByteArray oldPage = original.mid(page * ps, ps), newPage = now.mid(page * ps, ps);
        const auto oldDp = jet::readDataPage(before.format, oldPage, nullptr);
        const auto newDp = jet::readDataPage(before.format, newPage, nullptr);
        QCOMPARE(newDp->offsets.size(), oldDp->offsets.size());
        int deleted = 0;
        for (int i = 0; i < oldDp->offsets.size(); ++i) {
            QCOMPARE(newDp->offsets[i] & 0xE000, oldDp->offsets[i] & 0xE000);
            deleted += (oldDp->offsets[i] & jet::DataPage::DeletedFlag) ? 1 : 0;
            if (i != slot)
                QCOMPARE(jet::rowBytes(before.format, newPage, i), jet::rowBytes(before.format, oldPage, i));
        }
        const int changeInSize = int(jet::rowBytes(before.format, newPage, slot).size())
                                 - int(jet::rowBytes(before.format, oldPage, slot).size());
        QCOMPARE(newDp->freeSpace, oldDp->freeSpace - changeInSize);
        if (file != "jet3-index-sample.mdb" && (page == 27 || page == 38) && !file.contains("large"))
            QCOMPARE(deleted, 1);
        if (file.contains("large") && page == 38)
            QCOMPARE(deleted, 1);

        // The first write of a run left the file as it was beside it.
        QCOMPARE(bytesOf(backupPath(path)), original);
    }

    // Compressed storage where the column asks for it and every character fits in a byte.
    void latinNoteStoredCompressed()
    {
        QString path;
        const TableData t = open("sensyu-jet4.mdb", "Sensyu", &path);
        QVERIFY(updateTextField(t, t.rows[rowAt(t, 27, 12)], 2, QString("memo abc")).ok());
        const QByteArray row = jet::rowBytes(t.format, bytesOf(path).mid(27 * 4096, 4096), 12);
        QVERIFY(row.contains(QByteArray("\xFF\xFEmemo abc")));
    }

    void deletedRowIsRefused()
    {
        QString path;
        const TableData t = open("sensyu-jet4.mdb", "Sensyu", &path);
        TableRow deleted{RowLocation{27, 4}, {QString("3456"), QString("森下　和臣"), QString("Ｓ Ｆ２")}};
        const QByteArray original = bytesOf(path);
        const UpdateResult r = updateTextField(t, deleted, 1, QString("x"));
        QCOMPARE(r.status, UpdateStatus::RecordChanged);
        QCOMPARE(bytesOf(path), original);
    }

    // A row read before another change of the file is not written over.
    void staleRowIsRefused()
    {
        QString path;
        const TableData stale = open("sensyu-jet4.mdb", "Sensyu", &path);
        const int row = rowAt(stale, 27, 2);
        QVERIFY(updateTextField(stale, stale.rows[row], 1, QString("三雲　拓")).ok());
        const QByteArray afterFirst = bytesOf(path);
        const UpdateResult r = updateTextField(stale, stale.rows[row], 2, QString("Ｓ"));
        QCOMPARE(r.status, UpdateStatus::RecordChanged);
        QVERIFY(!r.message.isEmpty());
        QCOMPARE(bytesOf(path), afterFirst);
    }

    void fileProblemsAreRefused_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<UpdateStatus>("status");
        QTest::newRow("read-only file") << "readonly" << UpdateStatus::ReadOnlyFile;
        QTest::newRow("no longer an Access file") << "text" << UpdateStatus::NotAccess;
        QTest::newRow("catalog damaged since reading") << "zero2" << UpdateStatus::Damaged;
        QTest::newRow("file removed since reading") << "removed" << UpdateStatus::Missing;
    }

    void fileProblemsAreRefused()
    {
        QFETCH(QString, problem);
        QFETCH(UpdateStatus, status);
        QString path;
        const TableData t = open("sensyu-jet4.mdb", "Sensyu", &path);
        if (problem == "readonly") {
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        } else if (problem == "removed") {
            QVERIFY(QFile::remove(path));
        } else {
            QByteArray bytes = bytesOf(path);
            if (problem == "text")
                bytes = "not a database at all\n";
            else
                bytes.replace(2 * 4096, 4096, QByteArray(4096, '\0'));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        const QByteArray original = bytesOf(path);
        const UpdateResult r = updateTextField(t, t.rows[0], 1, QString("x"));
        QCOMPARE(r.status, status);
        QVERIFY(!r.message.isEmpty());
        QCOMPARE(bytesOf(path), original);
        QVERIFY(!QFile::exists(backupPath(path)));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    void failedCheckRestores_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("undone");
        // A byte this write did not change: the write is taken back around it.
        QTest::newRow("another page changed") << "otherPage" << true;
        QTest::newRow("file cut short") << "cut" << true;
        // A byte this write changed, since changed again: nothing is put back over it.
        QTest::newRow("another row on the page changed") << "otherRow" << false;
        QTest::newRow("written row damaged") << "ownRow" << false;
    }

    // A fault slipped in after the write: the check finds it. The bytes this write changed go
    // back to what they were, and only they; where one of them was changed again since, nothing
    // is put back, and the user is told what to check.
    void failedCheckRestores()
    {
        QFETCH(QString, fault);
        QFETCH(bool, undone);
        QString path;
        const TableData t = open("sensyu-jet4.mdb", "Sensyu", &path);
        const QByteArray original = bytesOf(path);
        auto damage = [fault](QByteArray bytes) {
            if (fault == "cut")
                return bytes.left(bytes.size() - 4096);
            const qint64 at = fault == "otherPage" ? 26 * 4096 + 100 : fault == "ownRow" ? 4096 * 28 - 30 : 0xF8A + 27 * 4096;
            bytes[at] = char(bytes[at] ^ 0x5A);
            return bytes;
        };
        QByteArray damaged;
        testing::setAfterWriteHook([&](const QString &p) {
            damaged = damage(bytesOf(p));
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(damaged), damaged.size());
        });
        const UpdateResult r = updateTextField(t, t.rows[rowAt(t, 27, 0)], 1, QString("柳瀬　光"));
        testing::setAfterWriteHook({});
        QCOMPARE(r.status, undone ? UpdateStatus::Restored : UpdateStatus::RestoreFailed);
        QVERIFY(!r.message.isEmpty());
        if (undone) {
            QCOMPARE(bytesOf(path), damage(original));
        } else {
            QCOMPARE(bytesOf(path), damaged);
            QVERIFY2(r.message.contains("元に戻していません"), qPrintable(r.message));
            QVERIFY2(r.message.contains("「sensyu-jet4.mdb」の列「Namae」の値を確かめて"), qPrintable(r.message));
        }
        QCOMPARE(bytesOf(backupPath(path)), original);
    }

    // A failure later in the run goes back to the last good state, not to the run's start.
    void failedSecondWriteKeepsTheFirst()
    {
        QString path;
        NotesDatabase db(copyOf(dir_, "sensyu-jet4.mdb", "TOKUCYO9707.MDB"));
        path = db.path();
        QFile::remove(backupPath(path));
        testing::forgetBackups();
        const QByteArray original = bytesOf(path);
        QVERIFY(db.refresh());
        QVERIFY(db.update(0, 1, QString("柳瀬　光")).ok());
        const QByteArray afterFirst = bytesOf(path);
        testing::setAfterWriteHook([](const QString &p) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(26 * 4096 + 100);
            f.write("x");
        });
        QCOMPARE(db.update(1, 2, QString("Ｓ")).status, UpdateStatus::Restored);
        testing::setAfterWriteHook({});
        // The byte written by another after the second write stays; the first write too.
        QByteArray expected = afterFirst;
        expected[26 * 4096 + 100] = 'x';
        QCOMPARE(bytesOf(path), expected);
        QCOMPARE(bytesOf(backupPath(path)), original);
        QCOMPARE(db.value(0, 1), Field(QString("柳瀬　光")));
        QCOMPARE(db.value(1, 2), Field(QString("ＺＭ Ｓ 初")));
    }

    void oneBackupPerRun()
    {
        QString path;
        TableData t = open("sensyu-jet4.mdb", "Sensyu", &path);
        const QByteArray original = bytesOf(path);
        UpdateResult r = updateTextField(t, t.rows[0], 1, QString("一"));
        QVERIFY(r.ok());
        t = *r.table;
        r = updateTextField(t, t.rows[1], 1, QString("二"));
        QVERIFY(r.ok());
        QCOMPARE(bytesOf(backupPath(path)), original);
        const QByteArray afterTwo = bytesOf(path);
        testing::forgetBackups();
        t = *r.table;
        QVERIFY(updateTextField(t, t.rows[2], 1, QString("三")).ok());
        QCOMPARE(bytesOf(backupPath(path)), afterTwo);
    }

    void sameValueWritesNothing()
    {
        QString path;
        const TableData t = open("sensyu-jet4.mdb", "Sensyu", &path);
        const QByteArray original = bytesOf(path);
        QVERIFY(updateTextField(t, t.rows[0], 1, t.rows[0].fields[1]).ok());
        QCOMPARE(bytesOf(path), original);
        QVERIFY(!QFile::exists(backupPath(path)));
    }

    // Two writer processes edit different rows of one file at once: each edit that one of them
    // was told is written is in the file at the end, as mdb-export reads it.
    void twoWritersKeepEachOthersEdits()
    {
        const QString path = copyOf(dir_, "sensyu-jet4-large.mdb", "TOKUCYO9707.MDB");
        QFile::remove(backupPath(path));
        constexpr int Edits = 10;
        QList<QProcess *> writers;
        for (int first = 0; first < 2; ++first) {
            auto *w = new QProcess(this);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(WriterVariable, QStringLiteral("%1\n%2\n%3").arg(path).arg(first).arg(Edits));
            w->setProcessEnvironment(env);
            w->start(QCoreApplication::applicationFilePath(), {});
            writers << w;
        }
        QMap<QString, QString> written;
        QStringList refused;
        for (QProcess *w : writers) {
            QVERIFY(w->waitForFinished(-1));
            QCOMPARE(w->exitCode(), 0);
            const QStringList lines = QString::fromUtf8(w->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
            QCOMPARE(lines.size(), Edits);
            for (const QString &line : lines) {
                const QStringList f = line.split(u'\t');
                QCOMPARE(f.size(), 2);
                if (f[0] == "refused")
                    refused << f[1];
                else
                    written.insert(f[0], f[1]);
            }
            delete w;
        }
        const QList<QStringList> exported = mdbExport(path, "Sensyu");
        QCOMPARE(exported.size(), 2001);
        QStringList lost;
        for (const QStringList &row : exported)
            if (written.contains(row.value(0)) && row.value(2) != written.value(row.value(0)))
                lost << row.value(0);
        QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("%1 of %2 edits told as written are gone: %3")
                                                .arg(lost.size()).arg(written.size()).arg(lost.join(u' '))));
        // Neither waited in vain: each edit was written.
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(u'\n')));
        QCOMPARE(written.size(), 2 * Edits);
    }

    // While another program holds part of the file locked, an edit waits for it, then refuses,
    // the file as it was.
    void lockedFileIsNotWritten()
    {
        QString path;
        const TableData t = open("sensyu-jet4.mdb", "Sensyu", &path);
        const QByteArray original = bytesOf(path);
        // A lock as another program takes it: one byte, held by the process.
        LockHolder holder(path, false);
        QVERIFY(holder.holds());
        constexpr int Wait = 1500;
        testing::setLockWaitMs(Wait);
        // The program's events go on while it waits: the windows paint.
        int ticks = 0;
        qint64 waited = 0;
        const UpdateResult r = timedWithTicks([&] { return updateTextField(t, t.rows[rowAt(t, 27, 0)], 1, QString("柳瀬　光")); },
                                              &waited, &ticks);
        holder.release();
        QCOMPARE(r.status, UpdateStatus::InUse);
        QVERIFY2(waited >= Wait, qPrintable(QString::number(waited)));
        QVERIFY2(ticks >= 2, qPrintable(QString::number(ticks)));
        QVERIFY2(r.message.contains("「sensyu-jet4.mdb」はほかのプログラムが使用中"), qPrintable(r.message));
        QVERIFY2(r.message.contains("何も書き込んでいません"), qPrintable(r.message));
        QCOMPARE(bytesOf(path), original);
        QVERIFY(!QFile::exists(backupPath(path)));
        // Once the other program lets go, the same edit is written.
        const UpdateResult later = updateTextField(t, t.rows[rowAt(t, 27, 0)], 1, QString("柳瀬　光"));
        testing::setLockWaitMs(-1);
        QVERIFY2(later.ok(), qPrintable(later.message));
    }

    // One process lengthens notes back to back, rows moving to other pages, while this one reads
    // the table again and again: every read gives the whole table, or says that the file is in
    // use; none calls the sound file damaged.
    void readsDuringEditsNeverFindDamage()
    {
        const QString path = copyOf(dir_, "sensyu-jet4-large.mdb", "TOKUCYO9707.MDB");
        QFile::remove(backupPath(path));
        testing::forgetBackups();
        const ReadResult first = readTable(path, "Sensyu");
        QVERIFY2(first.table, qPrintable(first.error));
        const auto numbersOf = [](const TableData &t) {
            QStringList numbers;
            for (qsizetype i = 0; i < t.rows.size(); ++i)
                numbers << t.rows.field(i, t.columnIndex("Touban")).value_or(QString());
            numbers.sort();
            return numbers;
        };
        const QStringList numbers = numbersOf(*first.table);
        QCOMPARE(numbers.size(), 2000);

        QProcess writer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(LengthenerVariable, path);
        writer.setProcessEnvironment(env);
        writer.start(QCoreApplication::applicationFilePath(), {});
        // The reads start once the first edit is written.
        QVERIFY(writer.waitForReadyRead(-1));
        // Reads back to back, as the window makes them; a sanitizer build reads ten times
        // slower, and makes fewer.
#if defined(__SANITIZE_ADDRESS__)
        constexpr int Reads = 30;
#else
        constexpr int Reads = 250;
#endif
        int tables = 0;
        int inUse = 0;
        QStringList wrong;
        for (int i = 0; i < Reads; ++i) {
            const ReadResult r = readTable(path, "Sensyu");
            if (r.table && numbersOf(*r.table) == numbers)
                ++tables;
            else if (r.table)
                wrong << QStringLiteral("%1 rows, not the racers of the file").arg(r.table->rows.size());
            else if (r.fault != ReadFault::Damaged && r.error.contains("「TOKUCYO9707.MDB」はほかのプログラムが使用中"))
                ++inUse;
            else
                wrong << r.error;
        }
        writer.closeWriteChannel();
        QVERIFY(writer.waitForFinished(-1));
        QCOMPARE(writer.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(writer.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        const qsizetype written = lines.count("written");
        qInfo("%d reads gave the table, %d the in-use message, %lld otherwise; %lld edits written meanwhile", tables,
              inUse, qlonglong(wrong.size()), qlonglong(written));
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 of %2 reads: %3").arg(wrong.size()).arg(Reads).arg(wrong.value(0))));
        // The reads met the edits: the writer went on all through them.
        QVERIFY2(written >= Reads / 5, qPrintable(QString::number(written)));
        // Only the one racer whose note would pass the column's 255 characters is refused.
        for (const QString &line : lines)
            QVERIFY2(line == "written" || line.endsWith("」は 255 文字までです。"), qPrintable(line));
        const ReadResult last = readTable(path, "Sensyu");
        QVERIFY2(last.table, qPrintable(last.error));
        QCOMPARE(numbersOf(*last.table), numbers);
    }

    void readWhileLockedIsInUse_data()
    {
        QTest::addColumn<bool>("wholeFile");
        QTest::newRow("the edit's lock") << true;
        QTest::newRow("one byte, as another program") << false;
    }

    // While another program holds a write lock past the wait, a read tells that the file is in
    // use, not that it is damaged, and the windows paint meanwhile; this is not remembered: the
    // read after the lock is let go gives the table.
    void readWhileLockedIsInUse()
    {
        QFETCH(bool, wholeFile);
        QString path;
        const TableData t = open("sensyu-jet4.mdb", "Sensyu", &path);
        QVERIFY(!t.rows.isEmpty());
        LockHolder holder(path, wholeFile);
        QVERIFY(holder.holds());
        constexpr int Wait = 1500;
        testing::setLockWaitMs(Wait);
        NotesDatabase db(path);
        int ticks = 0;
        qint64 waited = 0;
        const bool read = timedWithTicks([&] { return db.refresh(); }, &waited, &ticks);
        QVERIFY2(!read, "read while another program held the file");
        QVERIFY(db.fault() != ReadFault::Damaged);
        QVERIFY2(db.error().contains("「sensyu-jet4.mdb」はほかのプログラムが使用中"), qPrintable(db.error()));
        QVERIFY2(db.error().contains("何も失われていません"), qPrintable(db.error()));
        QVERIFY2(!db.error().contains("壊れ"), qPrintable(db.error()));
        QVERIFY2(waited >= Wait, qPrintable(QString::number(waited)));
        QVERIFY2(ticks >= 2, qPrintable(QString::number(ticks)));
        QCOMPARE(db.rowCount(), 0);
        holder.release();
        QVERIFY2(db.refresh(), qPrintable(db.error()));
        QCOMPARE(db.rowCount(), int(t.rows.size()));
        QCOMPARE(db.table()->rows, t.rows);
    }

    void readOnlyColumns()
    {
        NotesDatabase db(fixture("sensyu-jet4-memo.mdb"));
        QVERIFY(db.refresh());
        QVERIFY(db.readOnlyReason(db.columnIndex("Touban")).contains("Touban"));
        QVERIFY(db.readOnlyReason(db.columnIndex("Namae")).isEmpty());
        QVERIFY(db.readOnlyReason(db.columnIndex("Tokucyo")).isEmpty());
        NotesDatabase text(fixture("sensyu-jet4-text.mdb"));
        QVERIFY(text.refresh());
        QVERIFY(text.readOnlyReason(0).contains("索引"));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(WriterVariable))
        return runWriter(qgetenv(WriterVariable));
    if (qEnvironmentVariableIsSet(LengthenerVariable))
        return runLengthener(qgetenv(LengthenerVariable));
    TestNotesUpdate test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "TestNotesUpdate.moc"
