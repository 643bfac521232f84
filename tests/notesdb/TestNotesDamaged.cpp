// Damaged notes databases, as a bad disk or a cut copy leaves them: every read ends by itself in
// a normal table or in one error text, whatever the reader program does, a read that does not
// end is told apart from damage, and the page parsing of the editor refuses what lies outside a
// page.
#include "NotesFixtures.h"

#include "mirelda/notesdb/JetOverflow.h"
#include "mirelda/notesdb/NotesDatabase.h"
#include "mirelda/notesdb/ReaderProtocol.h"

#include <QElapsedTimer>
#include <QFileDevice>
#include <QRegularExpression>
#include <QSet>
#include <QtEndian>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

using namespace mirelda::notesdb;
using namespace notesfixtures;

namespace {

// The texts the notes layer gives when the reader crashed, hung, failed or spoke nonsense;
// a file refused by the checks of the reader gives another.
bool caughtByTheNet(const QString &error)
{
    return error.contains(QStringLiteral("読み取り"));
}

// The warning speaks the user's language: apart from the file's name, "Access" and the
// table's own column names, no word of Latin letters.
QString latinWordIn(const QString &error, const QString &fileName)
{
    QString text = error;
    text.remove(fileName);
    for (const char *allowed : {"Access", "Mirelda", "Touban", "Namae", "Tokucyo"})
        text.remove(QLatin1String(allowed));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("[A-Za-z]{2,}")).match(text);
    return m.hasMatch() ? m.captured() : QString();
}

int pageSizeOf(const QByteArray &file)
{
    return jet::detectFormat(file)->pageSize;
}

QString tableOf(const QString &fixtureName)
{
    return fixtureName.startsWith(QStringLiteral("jet3-index")) ? QStringLiteral("Table3")
           : fixtureName.startsWith(QStringLiteral("jet3")) ? QStringLiteral("Table1")
                                                             : QStringLiteral("Sensyu");
}

// One flipped byte in page `page`, among the counts, offsets and pointers at its head.
QByteArray flipped(QByteArray file, int page)
{
    const int at = page * pageSizeOf(file) + 8 + (page * 13) % 64;
    file[at] = char(quint8(file[at]) ^ 0xFF);
    return file;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct Outcome {
    QString name;
    bool read = false;
    int rows = 0;
    QString error;
    ReadFault fault = ReadFault::None;
};

// Reads every file in parallel, as the reads are processes of their own anyway.
QList<Outcome> readAll(const QList<QPair<QString, QString>> &files)
{
    QList<Outcome> out(files.size());
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i; (i = next++) < files.size();) {
            const ReadResult r = readTable(files[i].first, files[i].second);
            out[i] = Outcome{QFileInfo(files[i].first).fileName(), r.table.has_value(),
                             r.table ? int(r.table->rows.size()) : 0, r.error, r.fault};
        }
    };
    std::vector<std::thread> workers;
    for (int k = 0; k < 4; ++k)
        workers.emplace_back(work);
    for (auto &w : workers)
        w.join();
    return out;
}

// A stand-in for the reader program: a shell script that does `body`.
QString fakeReader(const QTemporaryDir &dir, const QString &name, const QByteArray &body)
{
    const QString path = dir.filePath(name + QStringLiteral(".sh"));
    if (!writeFile(path, "#!/bin/sh\n" + body + "\n"))
        return {};
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Lets go, `heldMs` after it stopped, every stand-in reader that wrote its process number to
// `pids` and stopped itself.
class Waker {
public:
    Waker(QString pids, int heldMs) : pids_(std::move(pids)), heldMs_(heldMs), thread_([this] { run(); }) {}
    ~Waker()
    {
        stop_ = true;
        thread_.join();
    }
    int woken() const { return woken_; }

private:
    void run()
    {
        using namespace std::chrono;
        QSet<pid_t> done;
        while (!stop_) {
            std::this_thread::sleep_for(milliseconds(50));
            QFile f(pids_);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &line : f.readAll().split('\n')) {
                const pid_t pid = pid_t(line.trimmed().toInt());
                if (pid <= 0 || done.contains(pid))
                    continue;
                for (int waited = 0; waited < heldMs_ && !stop_; waited += 50)
                    std::this_thread::sleep_for(milliseconds(50));
                ::kill(pid, SIGCONT);
                done.insert(pid);
                ++woken_;
            }
        }
    }
    QString pids_;
    int heldMs_;
    std::atomic<bool> stop_{false};
    std::atomic<int> woken_{0};
    std::thread thread_;
};

// A stand-in that stops itself until a Waker lets it go, then is the real reader.
QByteArray stoppingReader(const QString &pids)
{
    return "echo $$ >> '" + pids.toUtf8() + "'\nkill -STOP $$\nexec '" + readerProgram().toUtf8() + "'";
}

constexpr int ManyRows = 50000;

// sensyu-jet4-large.mdb grown to `rows` rows: its 2,000 rows in scan order, then again and
// again on data pages added at the end of the file and entered in the table's map.
QByteArray manyRows(int rows)
{
    const QByteArray original = bytesOf(fixture("sensyu-jet4-large.mdb"));
    const jet::FileFormat format = *jet::detectFormat(original);
    jet::PageSet pages(format, original);
    constexpr quint32 TableDefPage = 24;
    const auto def = jet::readTableDef(format, TableDefPage, pages.fetch(), nullptr);
    if (!def)
        return {};
    QList<QByteArray> stored;
    for (quint32 p = 0; p < pages.pageCount(); ++p) {
        const QByteArray page = pages.page(p);
        const auto dp = jet::readDataPage(format, page, nullptr);
        if (!dp || dp->tableDefPage != TableDefPage)
            continue;
        for (int slot = 0; slot < dp->offsets.size(); ++slot)
            if (!(dp->offsets[slot] & (jet::DataPage::DeletedFlag | jet::DataPage::LookupFlag)))
                stored << jet::rowBytes(format, page, slot);
    }
    QByteArray page = jet::emptyDataPage(format, TableDefPage);
    auto addPage = [&] {
        const quint32 number = pages.append(page);
        jet::setUsageMapBit(pages, def->ownedPagesMap, number, true);
        page = jet::emptyDataPage(format, TableDefPage);
    };
    int slot = 0;
    for (int i = stored.size(); i < rows; ++i) {
        const QByteArray &row = stored[i % stored.size()];
        auto grown = jet::appendRow(format, page, row, 0, &slot);
        if (!grown) {
            addPage();
            grown = jet::appendRow(format, page, row, 0, &slot);
        }
        page = *grown;
    }
    addPage();
    QByteArray out = original;
    out.resize(pages.size());
    for (auto it = pages.changed().cbegin(); it != pages.changed().cend(); ++it)
        out.replace(qsizetype(it.key()) * format.pageSize, format.pageSize, it.value());
    // The stored row count, as the engine keeps it.
    qToLittleEndian<quint32>(quint32(rows), out.data() + TableDefPage * format.pageSize + 16);
    return out;
}

// A reader of this process that has `path` open, or 0.
pid_t readerWithOpen(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QString self = QString::number(::getpid());
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs)) {
        const pid_t pid = pid_t(entry.toInt());
        if (pid <= 0)
            continue;
        QFile stat(proc.filePath(entry + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() < 2 || rest[0] == "Z" || rest[1] != self.toUtf8())
            continue;
        const QDir fds(proc.filePath(entry + QStringLiteral("/fd")));
        for (const QString &fd : fds.entryList(QDir::Files | QDir::System))
            if (QFileInfo(fds.filePath(fd)).symLinkTarget() == target)
                return pid;
    }
    return 0;
}

} // namespace

class TestNotesDamaged : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        VERIFY_NOTES_FIXTURES();
        // The reader of this very build: a sanitizer build's tests start its sanitizer reader.
        const QString build = QFileInfo(QStringLiteral(NOTES_BUILD_DIR)).canonicalFilePath();
        QVERIFY2(readerProgram().startsWith(build + u'/'), qPrintable(readerProgram()));
    }
    void cleanup()
    {
        testing::setReaderProgram(QString());
        testing::setBackStopMs(-1);
        testing::setReaderCpuSeconds(0);
    }

    void damagedFixtures_data()
    {
        addDamagedFixtureRows();
    }

    // These crashed, froze or silently lost a note; the reader's checks now refuse them before
    // libmdb errs, in words the user can act on.
    void damagedFixtures()
    {
        QFETCH(QString, file);
        QTemporaryDir dir;
        const QString path = copyOf(dir, file, "TOKUCYO9707.MDB");
        QVERIFY(!path.isEmpty());
        NotesDatabase db(path);
        QVERIFY(!db.refresh());
        QCOMPARE(db.fault(), ReadFault::Damaged);
        QVERIFY2(db.error().contains("「TOKUCYO9707.MDB」が壊れている"), qPrintable(db.error()));
        QVERIFY2(!caughtByTheNet(db.error()), qPrintable(db.error()));
        QVERIFY2(latinWordIn(db.error(), "TOKUCYO9707.MDB").isEmpty(), qPrintable(db.error()));
        QCOMPARE(db.rowCount(), 0);
        QVERIFY(!db.seek(4100));
    }

    void damagedCopies_data()
    {
        QTest::addColumn<QString>("fixtureName");
        QTest::addColumn<QString>("damage");
        for (const char *f : {"sensyu-jet4-six.mdb", "jet3-sample.mdb"}) {
            QTest::addRow("%s, a byte flipped in each page", f) << f << "flip";
            QTest::addRow("%s, cut at each page", f) << f << "cut";
        }
    }

    // Every copy ends by itself in a normal read or in one Japanese text naming the file; none
    // needs the net of the reader process (a crash or a stopped read would show there).
    void damagedCopies()
    {
        QFETCH(QString, fixtureName);
        QFETCH(QString, damage);
        QTemporaryDir dir;
        const QByteArray original = bytesOf(fixture(fixtureName));
        const int pages = int(original.size() / pageSizeOf(original));
        QList<QPair<QString, QString>> files;
        for (int p = damage == "cut" ? 1 : 0; p < pages; ++p) {
            const QString path = dir.filePath(QStringLiteral("%1-%2.mdb").arg(damage).arg(p));
            QVERIFY(writeFile(path, damage == "cut" ? original.left(p * pageSizeOf(original)) : flipped(original, p)));
            files.append({path, tableOf(fixtureName)});
        }
        int normal = 0;
        int refused = 0;
        for (const Outcome &o : readAll(files)) {
            QVERIFY2(o.fault != ReadFault::Unfinished, qPrintable(o.name + ": " + o.error));
            if (o.read) {
                ++normal;
                continue;
            }
            ++refused;
            QVERIFY2(o.error.contains(QStringLiteral("「%1」").arg(o.name)), qPrintable(o.name + ": " + o.error));
            QVERIFY2(!caughtByTheNet(o.error), qPrintable(o.name + ": " + o.error));
            QVERIFY2(latinWordIn(o.error, o.name).isEmpty(), qPrintable(o.name + ": " + o.error));
        }
        qInfo("%d read normally, %d refused", normal, refused);
        QVERIFY(refused > 0);
    }

    void readerFaults_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::newRow("segmentation fault") << QByteArray("kill -SEGV $$");
        QTest::newRow("abort") << QByteArray("kill -ABRT $$");
        // As the reader's own limit ends it: the shell spins until the limit of one second is used.
        QTest::newRow("processor time used up") << QByteArray("ulimit -t 1\nwhile :; do :; done");
        QTest::newRow("exit status") << QByteArray("exit 3");
        QTest::newRow("nonsense") << QByteArray("printf 'Touban,Namae\\n4100,x\\n'");
        QTest::newRow("stream cut short") << QByteArray("printf 'MIRELDA-NOTES-READER 1\\nT1:4'");
        QTest::newRow("endless output") << QByteArray("exec yes MIRELDA");
    }

    // Whatever the reader does, the caller gets the damaged-file text as soon as it ends.
    void readerFaults()
    {
        QFETCH(QByteArray, script);
        QTemporaryDir dir;
        const QString path = copyOf(dir, "sensyu-jet4-six.mdb", "TOKUCYO9707.MDB");
        testing::setReaderProgram(fakeReader(dir, "reader", script));
        testing::setReaderCpuSeconds(1);
        NotesDatabase db(path);
        QVERIFY(!db.refresh());
        QVERIFY2(db.error().contains("「TOKUCYO9707.MDB」が壊れている"), qPrintable(db.error()));
        QVERIFY2(!db.error().contains("輪になって"), qPrintable(db.error()));
        QCOMPARE(db.fault(), ReadFault::Damaged);
        QVERIFY(caughtByTheNet(db.error()));
        QVERIFY2(latinWordIn(db.error(), "TOKUCYO9707.MDB").isEmpty(), qPrintable(db.error()));
        QCOMPARE(db.rowCount(), 0);
        // The real reader takes over again.
        testing::setReaderProgram(QString());
        QVERIFY2(db.refresh(), qPrintable(db.error()));
        QCOMPARE(db.rowCount(), 6);
    }

    void readerEndedFromOutside_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::newRow("SIGKILL, as the out-of-memory killer sends it") << QByteArray("kill -KILL $$");
        QTest::newRow("SIGTERM") << QByteArray("kill -TERM $$");
        QTest::newRow("SIGINT") << QByteArray("kill -INT $$");
        QTest::newRow("SIGHUP") << QByteArray("kill -HUP $$");
        QTest::newRow("SIGXCPU sent, the limit far from used") << QByteArray("kill -XCPU $$");
        // Started ahead as the spare, it is gone for reading when the request comes: the
        // request's write finds no reader, which must not end the caller.
        QTest::newRow("input closed before the request") << QByteArray("exec 0<&-; sleep 1; kill -KILL $$");
    }

    // A reader another program ended says so, not that the file is damaged, and is not
    // remembered: the next lookup starts a reader again.
    void readerEndedFromOutside()
    {
        QFETCH(QByteArray, script);
        QTemporaryDir dir;
        const QString path = copyOf(dir, "sensyu-jet4-six.mdb", "TOKUCYO9707.MDB");
        testing::setReaderProgram(fakeReader(dir, "reader", script));
        NotesDatabase db(path);
        for (int round = 0; round < 2; ++round) {
            const int sent = testing::requestsSent();
            QVERIFY(!db.refresh());
            QCOMPARE(testing::requestsSent(), sent + 1);
            QCOMPARE(db.fault(), ReadFault::Interrupted);
            QVERIFY2(db.error().contains("「TOKUCYO9707.MDB」の読み取りが外から中断されました"), qPrintable(db.error()));
            QVERIFY2(db.error().contains("壊れているとは限りません"), qPrintable(db.error()));
            QVERIFY2(db.error().contains("もう一度試して"), qPrintable(db.error()));
            QVERIFY2(!db.error().contains("が壊れているため"), qPrintable(db.error()));
            // The next reader is started ahead meanwhile, as between two lookups.
            QTest::qWait(300);
        }
    }

    // The real reader killed while it reads a file: interrupted, and the next lookup gives the
    // table. The file is large enough that the reader is caught with it open.
    void realReaderKilledMidRead_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGKILL") << int(SIGKILL);
        QTest::newRow("SIGTERM") << int(SIGTERM);
    }

    void realReaderKilledMidRead()
    {
        QFETCH(int, signal);
        QTemporaryDir dir;
        const QString path = dir.filePath("TOKUCYO9707.MDB");
        QVERIFY(writeFile(path, manyRows(ManyRows)));
        NotesDatabase db(path);
        bool caught = false;
        for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
            std::atomic<bool> done{false};
            std::atomic<bool> killed{false};
            std::thread killer([&] {
                while (!done && !killed)
                    if (const pid_t pid = readerWithOpen(path); pid > 0 && ::kill(pid, SIGSTOP) == 0) {
                        // Held still, it is sure to be mid-read when the signal comes.
                        if (readerWithOpen(path) == pid) {
                            ::kill(pid, signal);
                            killed = true;
                        }
                        ::kill(pid, SIGCONT);
                    }
            });
            const bool read = db.refresh();
            done = true;
            killer.join();
            if (!killed) {
                QVERIFY2(read, qPrintable(db.error()));
                continue;
            }
            caught = true;
            QVERIFY(!read);
            QCOMPARE(db.fault(), ReadFault::Interrupted);
            QVERIFY2(db.error().contains("読み取りが外から中断されました"), qPrintable(db.error()));
        }
        QVERIFY(caught);
        QVERIFY2(db.refresh(), qPrintable(db.error()));
        QCOMPARE(db.rowCount(), ManyRows);
    }

    // A sound file far larger than the fixtures is read whole, also in a sanitizer build, well
    // within the limit of processor time its size gives.
    void largeFileIsRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("TOKUCYO9707.MDB");
        const QByteArray bytes = manyRows(ManyRows);
        QVERIFY(writeFile(path, bytes));
        NotesDatabase db(path);
        QVERIFY2(db.refresh(), qPrintable(db.error()));
        QCOMPARE(db.rowCount(), ManyRows);
        const ReadResult small = readTable(fixture("sensyu-jet4-large.mdb"), "Sensyu");
        QVERIFY(small.table);
        // Every row is one of the fixture's, in the order they were copied.
        for (int i = 0; i < ManyRows; i += 997) {
            const TableRow row = db.table()->rows[i];
            QCOMPARE(row.fields, small.table->rows[i % small.table->rows.size()].fields);
        }
        QVERIFY(db.seek(3500));
        QCOMPARE(db.field("Tokucyo"), Field(LongNote));
        qInfo("%d rows, %lld bytes, limit %d s", ManyRows, qint64(bytes.size()), readerCpuSeconds(bytes.size()));
    }

    // A reader that never ends is stopped by the clock, and the user is told that the read did
    // not finish, not that the file is damaged.
    void sleepingReaderEndsAtTheBackStop()
    {
        QTemporaryDir dir;
        const QString path = copyOf(dir, "sensyu-jet4-six.mdb", "TOKUCYO9707.MDB");
        testing::setReaderProgram(fakeReader(dir, "reader", "exec sleep 600"));
        constexpr int BackStop = 1500;
        testing::setBackStopMs(BackStop);
        NotesDatabase db(path);
        QElapsedTimer t;
        t.start();
        QVERIFY(!db.refresh());
        QVERIFY2(t.elapsed() >= BackStop, qPrintable(QString::number(t.elapsed()) + db.error()));
        QCOMPARE(db.fault(), ReadFault::Unfinished);
        QVERIFY2(db.error().contains("「TOKUCYO9707.MDB」の読み取りが時間内に終わらない"), qPrintable(db.error()));
        QVERIFY2(!db.error().contains("が壊れているため"), qPrintable(db.error()));
        QVERIFY(db.error().contains("Mirelda を起動し直して"));
        QCOMPARE(db.rowCount(), 0);
        // Until the file changes, the same answer comes at once, without a reader.
        const int sent = testing::requestsSent();
        QVERIFY(!db.refresh());
        QCOMPARE(db.fault(), ReadFault::Unfinished);
        QCOMPARE(testing::requestsSent(), sent);
    }

    // A reader held still by the system for longer than a read ever needs goes on when it is let
    // go, and its table is taken as read.
    void stoppedReaderGivesTheTable()
    {
        QTemporaryDir dir;
        const QString path = copyOf(dir, "sensyu-jet4-six.mdb", "TOKUCYO9707.MDB");
        const QString pids = dir.filePath("pids");
        testing::setReaderProgram(fakeReader(dir, "reader", stoppingReader(pids)));
        NotesDatabase db(path);
        bool read = false;
        {
            Waker waker(pids, 6000);
            read = db.refresh();
            QCOMPARE(waker.woken(), 1);
        }
        QVERIFY2(read, qPrintable(db.error()));
        QCOMPARE(db.rowCount(), 6);
        QVERIFY(db.seek(4600));
        QCOMPARE(db.field("Namae"), Field(QStringLiteral("加藤　六")));
    }

    // The check after a write waits for its read, however long it is held up: a correct write
    // stays. A read before the write that does not finish writes nothing.
    void checkAfterAWriteWaitsForItsRead()
    {
        QTemporaryDir dir;
        const QString path = copyOf(dir, "sensyu-jet4-six.mdb", "TOKUCYO9707.MDB");
        const QString pids = dir.filePath("pids");
        const QString stopping = fakeReader(dir, "reader", stoppingReader(pids));
        const ReadResult before = readTable(path, "Sensyu");
        QVERIFY(before.table);
        testing::forgetBackups();
        UpdateResult r;
        {
            Waker waker(pids, 3000);
            // Right after the write, a reader held for longer than the back-stop does the check.
            mirelda::notesdb::testing::setAfterWriteHook([&](const QString &) {
                testing::setReaderProgram(stopping);
                testing::setBackStopMs(1000);
            });
            r = updateTextField(*before.table, before.table->rows[0], 2, Field(QStringLiteral("Ｍ Ｈ")));
            mirelda::notesdb::testing::setAfterWriteHook({});
            QCOMPARE(waker.woken(), 1);
        }
        QVERIFY2(r.ok(), qPrintable(r.message));
        QVERIFY(r.table);
        QCOMPARE(r.table->rows[0].fields[2], Field(QStringLiteral("Ｍ Ｈ")));
        testing::setReaderProgram(QString());
        testing::setBackStopMs(-1);
        const ReadResult after = readTable(path, "Sensyu");
        QVERIFY(after.table);
        QCOMPARE(after.table->rows[0].fields[2], Field(QStringLiteral("Ｍ Ｈ")));

        // The read before the write stopped by the back-stop: refused, the file as it was.
        const QByteArray bytes = bytesOf(path);
        testing::setReaderProgram(fakeReader(dir, "sleeper", "exec sleep 600"));
        testing::setBackStopMs(500);
        const UpdateResult refused = updateTextField(*after.table, after.table->rows[0], 2, Field(QStringLiteral("Ｓ")));
        QCOMPARE(refused.status, UpdateStatus::Unfinished);
        QVERIFY2(refused.message.contains("時間内に終わらない"), qPrintable(refused.message));
        QCOMPARE(bytesOf(path), bytes);
    }

    // A damaged file is remembered by its state: the next read of the same file answers at once
    // without a reader; a changed or replaced file is read afresh.
    void damagedFileIsRememberedUntilItChanges()
    {
        QTemporaryDir dir;
        const QString path = copyOf(dir, "damaged/silent-jet4-memo-zeroed.mdb", "TOKUCYO9707.MDB");
        NotesDatabase db(path);
        int sent = testing::requestsSent();
        QVERIFY(!db.refresh());
        QCOMPARE(db.fault(), ReadFault::Damaged);
        QCOMPARE(testing::requestsSent(), sent + 1);
        const QString first = db.error();
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!db.refresh());
            QCOMPARE(db.error(), first);
            QCOMPARE(testing::requestsSent(), sent + 1);
        }
        // Threads share what was found.
        std::thread other([&] { QCOMPARE(readTable(path, "Sensyu").error, first); });
        other.join();
        QCOMPARE(testing::requestsSent(), sent + 1);

        // The same bytes written again: the file changed, so it is read again.
        const QByteArray bytes = bytesOf(path);
        QVERIFY(writeFile(path, bytes));
        QVERIFY(!db.refresh());
        QCOMPARE(testing::requestsSent(), sent + 2);
        QCOMPARE(db.error(), first);
        // Another file in its place.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::copy(fixture("sensyu-jet4-memo.mdb"), path));
        QVERIFY2(db.refresh(), qPrintable(db.error()));
        QCOMPARE(testing::requestsSent(), sent + 3);
        QVERIFY(db.seek(4156));
        QCOMPARE(db.field("Tokucyo"), Field(LongNote));
        // A sound file is read afresh every time.
        QVERIFY(db.refresh());
        QCOMPARE(testing::requestsSent(), sent + 4);
    }

    void damageWhileTheFileChanges_data()
    {
        QTest::addColumn<bool>("everyRead");
        QTest::newRow("changed during one read") << false;
        QTest::newRow("changed during every read") << true;
    }

    // A program that takes no lock (Access itself) writes the file while it is read: what the
    // read found broken is not told as damage. The file is read again and gives its table, or,
    // where it changes under every read, is told as in use; neither is remembered.
    void damageWhileTheFileChanges()
    {
        QFETCH(bool, everyRead);
        QTemporaryDir dir;
        const QString path = copyOf(dir, "damaged/silent-jet4-memo-zeroed.mdb", "TOKUCYO9707.MDB");
        // Once the real reader has read, the file is written: a page more every time, or the
        // sound file over it the first time only.
        const QByteArray change = everyRead ? "truncate -s +4096 '" + QFile::encodeName(path) + "'"
                                            : "if mkdir '" + QFile::encodeName(dir.filePath("once")) + "' 2>/dev/null; then cat '"
                                                  + QFile::encodeName(fixture("sensyu-jet4-memo.mdb")) + "' > '"
                                                  + QFile::encodeName(path) + "'; fi";
        testing::setReaderProgram(fakeReader(dir, "reader", "'" + QFile::encodeName(readerProgram()) + "'\nstatus=$?\n"
                                                                + change + "\nexit $status"));
        NotesDatabase db(path);
        const int sent = testing::requestsSent();
        const bool read = db.refresh();
        QVERIFY2(db.fault() != ReadFault::Damaged, qPrintable(db.error()));
        QVERIFY2(!db.error().contains("壊れ"), qPrintable(db.error()));
        if (everyRead) {
            QVERIFY(!read);
            QVERIFY2(db.error().contains("「TOKUCYO9707.MDB」はほかのプログラムが使用中"), qPrintable(db.error()));
            // Read again a few times, not for ever.
            const int reads = testing::requestsSent() - sent;
            QVERIFY2(reads >= 2 && reads <= 10, qPrintable(QString::number(reads)));
            QVERIFY(!db.refresh());
            QCOMPARE(testing::requestsSent(), sent + 2 * reads);
        } else {
            QVERIFY2(read, qPrintable(db.error()));
            QCOMPARE(testing::requestsSent(), sent + 2);
            QVERIFY(db.seek(4156));
            QCOMPARE(db.field("Tokucyo"), Field(LongNote));
        }
    }

    void longValuesOfTheTable_data()
    {
        QTest::addColumn<int>("damage");
        QTest::addColumn<QString>("detail");
        QTest::newRow("page zeroed") << 0 << "中身（ページ 29 の行 0）がなくなっています";
        QTest::newRow("chain names itself") << 1 << "ページ 29 の行 0 に戻って輪になっています";
        QTest::newRow("page past the end of the file") << 2 << "ファイルの終わりより先のページ 300 を指しています";
        QTest::newRow("row not on its page") << 3 << "中身（ページ 29 の行 4）がなくなっています";
        QTest::newRow("shorter than its length") << 4 << "600 バイトのはずのところ、500 バイトで途切れています";
        QTest::newRow("place not recorded") << 5 << "置き場所が記録されていません";
        QTest::newRow("row marked deleted") << 6 << "中身（ページ 29 の行 0）は削除済みの行です";
        QTest::newRow("row an overflow pointer") << 7 << "中身（ページ 29 の行 0）は値を収めた行ではありません";
    }

    // The memo of racer 4156 (page 27, slot 9) lies on long-value page 29, row 0; every way of
    // losing it gives the warning, naming the note's column and row, never an empty or cut note.
    void longValuesOfTheTable()
    {
        QFETCH(int, damage);
        QFETCH(QString, detail);
        constexpr qsizetype Memo = 114254; // the 12 bytes that say where the note of 4156 lies
        constexpr qsizetype LongValueRow = 29 * 4096 + 0xE0C;
        QByteArray file = bytesOf(fixture("sensyu-jet4-memo.mdb"));
        auto put32 = [&](qsizetype at, quint32 v) { qToLittleEndian<quint32>(v, file.data() + at); };
        QCOMPARE(qFromLittleEndian<quint32>(file.constData() + Memo), 0x400001F4u);
        QCOMPARE(qFromLittleEndian<quint32>(file.constData() + Memo + 4), 0x1D00u);
        switch (damage) {
        case 0: file.replace(29 * 4096, 4096, QByteArray(4096, '\0')); break;
        case 1:
            put32(Memo, 0x000001F4);
            put32(LongValueRow, 0x1D00);
            break;
        case 2: put32(Memo + 4, 300u << 8); break;
        case 3: put32(Memo + 4, (29u << 8) | 4); break;
        case 4: put32(Memo, 0x40000258); break;
        case 5: put32(Memo + 4, 0); break;
        case 6: file[29 * 4096 + 15] = char(quint8(file[29 * 4096 + 15]) | 0x80); break;
        case 7: file[29 * 4096 + 15] = char(quint8(file[29 * 4096 + 15]) | 0x40); break;
        }
        QTemporaryDir dir;
        const QString path = dir.filePath("TOKUCYO9707.MDB");
        QVERIFY(writeFile(path, file));
        const ReadResult r = readTable(path, "Sensyu");
        QVERIFY(!r.table);
        QCOMPARE(r.fault, ReadFault::Damaged);
        QVERIFY2(r.error.contains("「TOKUCYO9707.MDB」が壊れている"), qPrintable(r.error));
        QVERIFY2(r.error.contains("列「Tokucyo」のページ 27 の行 9 にある長い値"), qPrintable(r.error));
        QVERIFY2(r.error.contains(detail), qPrintable(r.error));
        QVERIFY2(latinWordIn(r.error, "TOKUCYO9707.MDB").isEmpty(), qPrintable(r.error));
    }

    void missingReader()
    {
        QTemporaryDir dir;
        testing::setReaderProgram(dir.filePath("no-such-reader"));
        NotesDatabase db(copyOf(dir, "sensyu-jet4-six.mdb"));
        QVERIFY(!db.refresh());
        QVERIFY2(db.error().contains("mirelda-notes-reader"), qPrintable(db.error()));
    }

    // The stream back from the reader holds the table as read; every part of it is checked.
    void framesCarryTheTable()
    {
        const ReadResult read = readTable(fixture("sensyu-jet4-memo.mdb"), "Sensyu");
        QVERIFY2(read.table, qPrintable(read.error));
        const QByteArray stream = encodeFrames(read);
        const auto back = decodeFrames(stream);
        QVERIFY(back && back->table);
        const TableData &a = *read.table;
        const TableData &b = *back->table;
        QCOMPARE(b.rows, a.rows);
        QCOMPARE(b.name, a.name);
        QCOMPARE(b.format.version, 4);
        QCOMPARE(b.format.pageSize, 4096);
        QCOMPARE(b.definition.page, a.definition.page);
        // The editor finds the pages with room through the table's maps.
        QVERIFY(a.definition.ownedPagesMap != 0);
        QCOMPARE(b.definition.ownedPagesMap, a.definition.ownedPagesMap);
        QCOMPARE(b.definition.freePagesMap, a.definition.freePagesMap);
        QCOMPARE(b.definition.rowCount, 12);
        QCOMPARE(b.definition.columns.size(), 3);
        for (qsizetype i = 0; i < a.definition.columns.size(); ++i) {
            const jet::ColumnDef &x = a.definition.columns[i];
            const jet::ColumnDef &y = b.definition.columns[i];
            QCOMPARE(y.name, x.name);
            QVERIFY(y.type == x.type && y.number == x.number && y.varIndex == x.varIndex && y.fixedOffset == x.fixedOffset
                    && y.length == x.length && y.flags == x.flags && y.extFlags == x.extFlags && y.indexed == x.indexed);
        }
        // NULL and the empty text stay apart, and the long note comes whole.
        QVERIFY(b.rows.size() == 12);
        bool sawLong = false;
        for (const TableRow &row : b.rows)
            sawLong = sawLong || row.fields[2] == Field(LongNote);
        QVERIFY(sawLong);
        // No part of a stream is taken for the whole.
        for (qsizetype n = 0; n < stream.size(); ++n)
            QVERIFY2(!decodeFrames(stream.left(n)), qPrintable(QString::number(n)));
    }

    // The rows keep every field as given, NULL apart from the empty text, however they came
    // into the table: whole, field by field, or changed afterwards.
    void rowsKeepEachField()
    {
        const QList<TableRow> given = {
            {{27, 0}, {QString("4001"), QString("青山　一郎"), QString("ＺｍＳ")}},
            {{27, 1}, {QString("4002"), std::nullopt, QString("")}},
            {{28, 5}, {QString("4003")}},
            {{28, 6}, {}},
        };
        const TableRows rows(given);
        QCOMPARE(rows.size(), 4);
        for (qsizetype i = 0; i < given.size(); ++i) {
            QCOMPARE(rows[i], given[i]);
            QCOMPARE(rows.fieldCount(i), given[i].fields.size());
        }
        QVERIFY(!rows.field(1, 1).has_value());
        QCOMPARE(rows.field(1, 2), Field(QString("")));
        QVERIFY(!rows.field(2, 1).has_value()); // beyond the row's fields
        QVERIFY(!rows.field(9, 0).has_value());

        TableRows byField;
        for (const TableRow &row : given) {
            QVERIFY(byField.beginRow(row.location));
            for (const Field &f : row.fields)
                QVERIFY(f ? byField.appendUtf8Field(f->toUtf8()) : byField.appendField(f));
        }
        QCOMPARE(byField, rows);
        // A text that is not UTF-8 leaves nothing behind.
        QVERIFY(!byField.appendUtf8Field("\xff\xfe"));
        QCOMPARE(byField, rows);

        TableRows changed = rows;
        QVERIFY(changed.setField(1, 1, QString("")));
        QVERIFY(!(changed == rows));
        QVERIFY(changed.setField(1, 1, std::nullopt));
        QCOMPARE(changed, rows);
        QVERIFY(!changed.setField(2, 1, QString("x")));
        QVERIFY(changed.setField(0, 2, QString("Ｍ Ｈ")));
        QList<TableRow> edited = given;
        edited[0].fields[2] = QString("Ｍ Ｈ");
        QCOMPARE(changed, TableRows(edited));
        QCOMPARE(changed[0].fields[2], Field(QString("Ｍ Ｈ")));
        QCOMPARE(rows[0].fields[2], Field(QString("ＺｍＳ"))); // the copy it came from is as it was
    }

    void malformedFrames_data()
    {
        QTest::addColumn<QByteArray>("stream");
        const QByteArray good = encodeFrames(readTable(fixture("sensyu-jet4-six.mdb"), "Sensyu"));
        QVERIFY(decodeFrames(good));
        auto changed = [&](const QByteArray &from, const QByteArray &to) {
            QByteArray s = good;
            const qsizetype at = s.indexOf(from);
            return at < 0 ? QByteArray() : s.replace(at, from.size(), to);
        };
        QTest::newRow("another version") << changed("READER 1", "READER 2");
        QTest::newRow("row count off") << changed("E1:6\n", "E1:7\n");
        QTest::newRow("bytes after the end") << good + "\n";
        QTest::newRow("a field too many") << changed("\nE1:6", "~\nE1:6");
        QTest::newRow("a column too many") << changed("1:3\nC", "1:4\nC");
        QTest::newRow("length with a leading zero") << changed("C6:Touban", "C06:Touban");
        QTest::newRow("number with a sign") << changed("R2:271:0", "R2:271:+");
        QTest::newRow("slot out of range") << changed("R2:271:0", "R5:99999");
        QTest::newRow("no head") << changed("\nT", "\nR");
        const QByteArray head = "MIRELDA-NOTES-READER 1\n";
        QTest::newRow("failure without text") << head + "X~\nE1:0\n";
        QTest::newRow("failure, empty text") << head + "X0:\nE1:0\n";
        QTest::newRow("failure, length past the end") << head + "X90:abc\nE1:0\n";
        QTest::newRow("failure, no end") << head + "X3:abc\n";
        QTest::newRow("failure, not UTF-8") << head + "X2:\xff\xfe\nE1:0\n";
        QTest::newRow("row text not UTF-8") << changed("R2:271:04:41", "R2:271:04:\xff\xfe");
        QTest::newRow("row text cut inside a character") << changed("R2:271:04:41", "R2:271:04:\xe5\x90");
        QTest::newRow("empty") << QByteArray("");
    }

    void malformedFrames()
    {
        QFETCH(QByteArray, stream);
        QVERIFY(!stream.isNull());
        QString why;
        QVERIFY(!decodeFrames(stream, &why));
        QVERIFY(!why.isEmpty());
        const auto ok = decodeFrames("MIRELDA-NOTES-READER 1\nX3:abc\nE1:0\n");
        QVERIFY(ok && !ok->table && ok->error == "abc");
    }

    // The editor's own reading of pages, over every page of damaged copies, in this process:
    // whatever it takes from the page stays inside it, every walk ends.
    void pageParsingStaysInsideThePage_data()
    {
        QTest::addColumn<QString>("fixtureName");
        QTest::newRow("Jet 4") << "sensyu-jet4-six.mdb";
        QTest::newRow("Jet 3") << "jet3-index-sample.mdb";
    }

    void pageParsingStaysInsideThePage()
    {
        QFETCH(QString, fixtureName);
        const QByteArray original = bytesOf(fixture(fixtureName));
        const jet::FileFormat format = *jet::detectFormat(original);
        const int size = format.pageSize;
        const int pages = int(original.size() / size);
        int refused = 0;
        for (int damagedPage = 0; damagedPage < pages; ++damagedPage) {
            const QByteArray file = flipped(original, damagedPage);
            const jet::PageFetch fetch = [&](quint32 p) {
                return p < quint32(pages) ? file.mid(qsizetype(p) * size, size) : QByteArray();
            };
            for (int p = 0; p < pages; ++p) {
                const QByteArray page = fetch(quint32(p));
                if (const auto dp = jet::readDataPage(format, page, nullptr)) {
                    QVERIFY(dp->offsets.size() * 2 < size);
                    for (int slot = 0; slot < dp->offsets.size(); ++slot) {
                        const QByteArray row = jet::rowBytes(format, page, slot);
                        QVERIFY(row.size() <= size);
                        if (const auto parts = jet::parseRow(format.version, row, nullptr))
                            QVERIFY(parts->head.size() <= row.size() && parts->nullMask.size() <= row.size());
                        jet::PageEditError error;
                        if (const auto edited = jet::replaceRow(format, page, slot, row, &error))
                            QCOMPARE(edited->size(), page.size());
                    }
                }
                QString why;
                if (!jet::readTableDef(format, quint32(p), fetch, &why))
                    ++refused;
                if (const auto used = jet::usedPages(format, quint32(p), quint32(pages), fetch, &why))
                    for (quint32 u : *used)
                        QVERIFY(u < quint32(pages));
            }
        }
        QVERIFY(refused > 0);
    }

    // Walks that a damaged file could send round in a circle or out of the file end.
    void walksEnd()
    {
        QByteArray file = bytesOf(fixture("sensyu-jet4-six.mdb"));
        const jet::FileFormat format = *jet::detectFormat(file);
        const int size = format.pageSize;
        const quint32 pages = quint32(file.size() / size);
        const jet::PageFetch fetch = [&](quint32 p) {
            return p < pages ? file.mid(qsizetype(p) * size, size) : QByteArray();
        };
        auto put32 = [&](qsizetype at, quint32 v) {
            for (int i = 0; i < 4; ++i)
                file[at + i] = char((v >> (8 * i)) & 0xFF);
        };
        QString why;
        QVERIFY(jet::readTableDef(format, 24, fetch, &why));
        // A definition that continues on itself.
        const QByteArray keep = file;
        put32(24 * size + 4, 24);
        QVERIFY(!jet::readTableDef(format, 24, fetch, &why));
        // A definition longer than its pages.
        file = keep;
        put32(24 * size + 8, quint32(size + 1));
        QVERIFY(!jet::readTableDef(format, 24, fetch, &why));
        // A usage map that names pages past the end.
        file = keep;
        const auto used = jet::usedPages(format, 24, pages, fetch, &why);
        QVERIFY2(used && used->contains(27), qPrintable(why));
        QVERIFY(!jet::usedPages(format, 24, 27, fetch, &why));
        // A usage map pointer to a row that is not there.
        put32(24 * size + 0x37, (quint32(pages - 1) << 8) | 0xFE);
        QVERIFY(!jet::usedPages(format, 24, pages, fetch, &why));
    }

    // The editor on damaged copies: it refuses or writes what it checked, never anything else.
    void updateOnDamagedCopies()
    {
        QTemporaryDir dir;
        const QByteArray original = bytesOf(fixture("sensyu-jet4-six.mdb"));
        const ReadResult good = readTable(fixture("sensyu-jet4-six.mdb"), "Sensyu");
        QVERIFY(good.table);
        const QString path = dir.filePath("TOKUCYO9707.MDB");
        for (int k = 0; k < 12; ++k) {
            // Bytes of the data page's head, of its offsets and of its last row.
            const int at = 27 * 4096 + (k < 8 ? 2 + 2 * k : 4096 - 1 - 3 * (k - 8));
            QByteArray bytes = original;
            bytes[at] = char(quint8(bytes[at]) ^ 0xFF);
            QVERIFY(writeFile(path, bytes));
            TableData table = *good.table;
            table.path = path;
            testing::forgetBackups();
            const UpdateResult r = updateTextField(table, table.rows[0], 2, Field(QStringLiteral("Ｍ")));
            if (!r.ok()) {
                QVERIFY2(!r.message.isEmpty(), qPrintable(QString::number(k)));
                QCOMPARE(bytesOf(path), bytes);
            } else {
                QVERIFY(r.table);
                QCOMPARE(r.table->rows[0].fields[2], Field(QStringLiteral("Ｍ")));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestNotesDamaged)
#include "TestNotesDamaged.moc"
