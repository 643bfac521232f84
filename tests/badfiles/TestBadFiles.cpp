// Every program started and worked on data files that another program or a crash could
// leave, and on a data folder that cannot be made or written. Each run is a fresh program
// in a child process: it must end through its own END (or, for a failing folder, with one
// message naming the file), and leave every file it did not mean to write as it was.
#include "BadFolder.h"

#include <MireldaDriver.h>
#include <SorvaneDriver.h>
#include <TestSupport.h>
#include <mirelda/Form1.h>
#include <mirelda/Keisuu.h>
#include <mirelda/State.h>
#include <RaceDriver.h>
#include <DataDriver.h>
#include <RecordFile20.h>
#include <Tables.h>
#include <data/DispList.h>
#include <data/RacerTable.h>
#include <data/Form2.h>
#include <data/Windows.h>
#include <platform/Runtime.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <linux/magic.h>
#include <sys/socket.h>
#include <sys/statfs.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace badfolder;
using testsupport::ChildReport;

namespace {

// The session a user would have with each program, reporting what it showed.
using Session = std::function<void(const ChildReport&)>;

QString digest(const QMap<QString, QByteArray>& files)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (auto it = files.begin(); it != files.end(); ++it) {
        h.addData(it.key().toUtf8() + '\0');
        h.addData(QByteArray::number(it.value().size()) + '\0' + it.value());
    }
    return QString::fromLatin1(h.result().toHex());
}

// Bytes this process has read through system calls (rchar), 0 where the kernel does not tell.
qint64 bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return 0;
}

// Nanoseconds this thread has run on a processor and waited for one (/proc/self/schedstat).
qint64 scheduledNs()
{
    QFile f(QStringLiteral("/proc/self/schedstat"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.value(0).toLongLong() + fields.value(1).toLongLong();
}

// What the program itself read and how long it ran, the test's own looks at the folder
// left out.
struct SessionCount {
    QElapsedTimer clock;
    qint64 startRead = 0;
    qint64 testRead = 0;
    qint64 startScheduled = 0;
    // Milliseconds the program spent asleep, waiting on neither the processor nor a busy
    // machine: an open that waits for a FIFO's writer piles this up, a slow machine does not.
    qint64 sleptMs() const { return clock.elapsed() - (scheduledNs() - startScheduled) / 1000000; }
};
SessionCount g_count;

QString folderDigest()
{
    const qint64 before = bytesRead();
    const QString d = digest(snapshot(qEnvironmentVariable("MIRELDA_DATA_DIR")));
    g_count.testRead += bytesRead() - before;
    return d;
}

void reportCounts(const ChildReport& report)
{
    report.add(QStringLiteral("rchar=%1").arg(bytesRead() - g_count.startRead - g_count.testRead));
    report.add(QStringLiteral("ms=%1").arg(g_count.clock.elapsed()));
}

// The colour on the screen inside Mirelda's title window, next to its corner.
QString titleOnScreen()
{
    QWidget* title = mirelda::titleForm();
    if (!title || !title->isVisible() || !title->screen())
        return QStringLiteral("none");
    const QImage shot = title->screen()->grabWindow(title->winId(), 4, 4, 1, 1).toImage();
    return shot.isNull() ? QStringLiteral("none") : QColor(shot.pixel(0, 0)).name();
}

void reportMessages(const ChildReport& report)
{
    g_count.clock.start();
    g_count.startRead = bytesRead();
    g_count.testRead = 0;
    g_count.startScheduled = scheduledNs();
    platform::setBeepHook([] {});
    platform::setMessageHook([report](platform::MessageKind, const QString& text) {
        report.add(QStringLiteral("messagems=%1").arg(g_count.clock.elapsed()));
        report.add(QStringLiteral("sleptms=%1").arg(g_count.sleptMs()));
        report.add(QStringLiteral("title=") + titleOnScreen());
        report.add(QStringLiteral("message=") + QString(text).replace(u'\n', u'|'));
    });
}

void mireldaSession(const ChildReport& report)
{
    reportMessages(report);
    mireldadriver::Walk w;
    w.courseKeys = QStringLiteral("1\r-2\r");
    w.timeKeys = QStringLiteral("5\r7\r9\r6\r8\r10");
    w.startKeys = QStringLiteral("15\r16\r17\r18\r19\r20");
    const mireldadriver::Seen seen = mireldadriver::walk(w);
    for (const QString& line : mireldadriver::describe(seen))
        report.add(line);
    if (seen.reachedBoard) {
        reportCounts(report);
        mireldadriver::endOnBoard();
    }
}

void sorvaneSession(const ChildReport& report)
{
    reportMessages(report);
    if (!sorvanedriver::start())
        return;
    report.add(QStringLiteral("list=1"));
    report.add(QStringLiteral("shown=") + sorvanedriver::shownOrders().join(u','));
    report.add(QStringLiteral("folder=") + folderDigest());
    sorvanedriver::enterOrders({{QStringLiteral("2"), QStringLiteral("654321")}});
    report.add(QStringLiteral("saved=1"));
    reportCounts(report);
    sorvanedriver::end();
}

const QStringList RaceTwoWeights{"50", "51", "52.5", "53", "54", "55"};

void raceSession(const ChildReport& report)
{
    reportMessages(report);
    if (!racedriver::start())
        return;
    report.add(QStringLiteral("list=1"));
    using racedriver::Kind;
    for (Kind k : {Kind::Touban, Kind::Taijiyuu, Kind::Start, Kind::FL})
        report.add(QStringLiteral("shown=") + racedriver::shownRace(k, 1).join(u','));
    report.add(QStringLiteral("folder=") + folderDigest());
    racedriver::enterRaces(Kind::Taijiyuu, {{2, RaceTwoWeights}});
    report.add(QStringLiteral("saved=1"));
    reportCounts(report);
    racedriver::end();
}

// Row 3 as data's entry box saves it under the first method: (6 + 6 + 6) x 2.5 / 3 + 16,
// plus 40 x 0.1 + 2, makes a total of 37.
const std::vector<float> RowThree{4999, 6, 6, 6, 40, 37};

// data started as a user starts it, its racer list shown (データ表示); false where it ended first.
bool showDataList(const ChildReport& report)
{
    reportMessages(report);
    datatest::startAt(1);
    if (!data::dispList()->isVisible())
        return false;
    report.add(QStringLiteral("list=1"));
    datatest::click(data::dispList()->Command3);
    return true;
}

void dataSession(const ChildReport& report)
{
    if (!showDataList(report))
        return;
    report.add(QStringLiteral("shown=") + datatest::gridRow(3).join(u','));
    report.add(QStringLiteral("folder=") + folderDigest());
    datatest::openEntryBox();
    testsupport::typeKeys(QStringLiteral("3\r4999\r6\r6\r6\r40\r"));
    datatest::click(data::form2()->Command1);
    report.add(QStringLiteral("saved=1"));
    reportCounts(report);
    datatest::click(data::dispList()->Command1);
}

struct Program {
    QString name;
    Session session;
    QStringList reads;
    QString writes; // the file it means to write
};

const QList<Program>& programs()
{
    static const QStringList cards{"Taijiyuu.Text", "Start.Text", "Touban.Text", "FL.Text"};
    static const QList<Program> all{
        {QStringLiteral("Mirelda"), mireldaSession,
         cards + QStringList{"Nouriyoku.Text", "SN.Text", "KEISUU.Text"}, QStringLiteral("KEISUU.Text")},
        {QStringLiteral("race"), raceSession, cards, QStringLiteral("Taijiyuu.Text")},
        {QStringLiteral("data"), dataSession, {"Nouriyoku.Text"}, QStringLiteral("Nouriyoku.Text")},
        {QStringLiteral("Sorvane"), sorvaneSession, {"SN.Text"}, QStringLiteral("SN.Text")},
    };
    return all;
}

const Program& program(const QString& name)
{
    for (const Program& p : programs())
        if (p.name == name)
            return p;
    Q_UNREACHABLE();
}

int runChild(const Session& session, const ChildReport& report, const std::function<void()>& before = {},
             int timeoutMs = 90000)
{
    return testsupport::runExpectingEnd(
        [&] {
            if (before)
                before();
            session(report);
        },
        timeoutMs);
}

quint32 bitsOf(float v)
{
    quint32 b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// KEISUU.Text after a walk that pressed every Next once: the five coefficients in force
// (a stored 0 gave way to its default, a venue value outside its range to 1), every other
// slot as it was read, and what lay past the 20 records as it was.
void checkKeisuu(const std::optional<QByteArray>& before, const QByteArray& after)
{
    const QByteArray old = before.value_or(QByteArray());
    QCOMPARE(after.size(), std::max<qsizetype>(old.size(), 400));
    QCOMPARE(after.mid(400), old.mid(400));
    const std::vector<quint32> was = recordBits(old, 20), now = recordBits(after, 20);
    for (int slot = 1; slot <= 20; ++slot) {
        quint32 expect = was[size_t(slot - 1)];
        float stored;
        std::memcpy(&stored, &expect, sizeof stored);
        if (stored == 0) {
            switch (slot) {
            case mirelda::TimeSlot: expect = bitsOf(mirelda::DefaultTimeKeisuu); break;
            case mirelda::StartSlot: expect = bitsOf(mirelda::DefaultStartKeisuu); break;
            case mirelda::TaijiyuuSlot: expect = bitsOf(mirelda::DefaultTaijiyuuKeisuu); break;
            case mirelda::BoatSpeedSlot: expect = bitsOf(mirelda::DefaultBoatSpeed); break;
            default: break;
            }
        }
        if (slot == mirelda::BashoSlot)
            expect = bitsOf(mirelda::bashoToStore(stored == 0 ? 1.0f : stored));
        QVERIFY2(now[size_t(slot - 1)] == expect,
                 qPrintable(QStringLiteral("slot %1: %2, expected %3")
                                .arg(slot)
                                .arg(now[size_t(slot - 1)], 8, 16, QChar(u'0'))
                                .arg(expect, 8, 16, QChar(u'0'))));
    }
}

// A card file after race saved race 2 of it: every record as it was read, race 2 the
// new values, and what lay past the 78 records as it was.
void checkCards(const std::optional<QByteArray>& before, const QByteArray& after, const QStringList& raceTwo)
{
    const QByteArray old = before.value_or(QByteArray());
    QCOMPARE(after.size(), std::max<qsizetype>(old.size(), 78 * 20));
    QCOMPARE(after.mid(78 * 20), old.mid(78 * 20));
    const std::vector<quint32> was = recordBits(old, 78), now = recordBits(after, 78);
    for (int r = 1; r <= 78; ++r) {
        quint32 expect = was[size_t(r - 1)];
        if (r >= 7 && r <= 12)
            expect = bitsOf(raceTwo[r - 7].toFloat());
        QVERIFY2(now[size_t(r - 1)] == expect, qPrintable(QStringLiteral("record %1").arg(r)));
    }
}

// The racer file after data's entry box saved row 3: its six fields changed, every other
// byte as it was (a short file grows only as far as the row).
void checkRacers(const std::optional<QByteArray>& before, const QByteArray& after)
{
    QByteArray expect = before.value_or(QByteArray());
    const int first = tables::nouriyokuRecord(3, 1);
    if (expect.size() < (first + 5) * 20)
        expect.append(QByteArray((first + 5) * 20 - expect.size(), '\0'));
    for (int f = 0; f < 6; ++f)
        expect.replace((first - 1 + f) * 20, 20, recordfile::singleRecord(RowThree[size_t(f)]));
    QCOMPARE(after, expect);
}

// SN.Text after Sorvane saved race 2: races 1..13 as they were read, race 2 the new order,
// and what lay past the 13 records as it was.
void checkSn(const std::optional<QByteArray>& before, const QByteArray& after)
{
    const QByteArray old = before.value_or(QByteArray());
    QCOMPARE(after.size(), std::max<qsizetype>(old.size(), 13 * 20));
    QCOMPARE(after.mid(13 * 20), old.mid(13 * 20));
    for (int race = 1; race <= 13; ++race) {
        QByteArray expect = old.mid((race - 1) * 20, 6).leftJustified(6, ' ');
        if (race == 2)
            expect = "654321";
        QCOMPARE(after.mid((race - 1) * 20, 6), expect);
    }
}

bool allFinite(const QString& list)
{
    for (const QString& part : list.split(QRegularExpression(QStringLiteral("[,/]")))) {
        bool ok = false;
        const double v = part.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return false;
    }
    return true;
}

void checkMireldaReport(const ChildReport& report)
{
    QCOMPARE(report.value(QStringLiteral("board")), QStringLiteral("1"));
    static const QRegularExpression whole(QStringLiteral("^\\d+$"));
    const QStringList scores = report.value(QStringLiteral("scores")).split(u',');
    QCOMPARE(scores.size(), 6);
    for (const QString& s : scores)
        QVERIFY2(whole.match(s).hasMatch(), qPrintable(s));
    const QStringList boardScores = report.value(QStringLiteral("boardscores")).split(u' ');
    QCOMPARE(boardScores.size(), 6);
    for (const QString& s : boardScores)
        QVERIFY2(whole.match(s).hasMatch(), qPrintable(s));
    for (const QString& b : report.value(QStringLiteral("bases")).split(u','))
        QVERIFY2(b.isEmpty() || QRegularExpression(QStringLiteral("^-?\\d+$")).match(b).hasMatch(), qPrintable(b));
    QCOMPARE(report.value(QStringLiteral("steps")), QStringLiteral("130"));
    for (const QString& p : report.value(QStringLiteral("pauses")).split(u',')) {
        const double ms = p.toDouble();
        QVERIFY2(ms >= 0 && ms <= 49, qPrintable(p));
    }
    QVERIFY2(allFinite(report.value(QStringLiteral("ends"))), qPrintable(report.value(QStringLiteral("ends"))));
}

// Drops root's right to write anywhere, so that a read-only folder is read-only for the
// child too. False where that cannot be had.
bool actAsPlainUser()
{
    if (::geteuid() != 0)
        return true;
    return ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

// The hook of a child that must save as a plain user: a child that cannot become one ends
// with 98 before it starts.
void plainUserOrEnd()
{
    if (!actAsPlainUser())
        ::_exit(98);
}

} // namespace

class TestBadFiles : public QObject {
    Q_OBJECT
private slots:
    void soundFolder_data();
    void soundFolder();
    void spoiltFile_data();
    void spoiltFile();
    void failingFolder_data();
    void failingFolder();
    void specialFile_data();
    void specialFile();
    void linkedFile_data();
    void linkedFile();
    void otherOwner_data();
    void otherOwner();
    void bigFile_data();
    void bigFile();
    void leftover_data();
    void leftover();
    void sizeLimit_data();
    void sizeLimit();
    void keptAttributes_data();
    void keptAttributes();
    void writeProtected_data();
    void writeProtected();
    void fullDisk_data();
    void fullDisk();
    void twoSavers_data();
    void twoSavers();
    void politeSignal_data();
    void politeSignal();
    void heldLock_data();
    void heldLock();
    void renameRefused_data();
    void renameRefused();
    void keptFlags_data();
    void keptFlags();
    void startUnderSizeLimit_data();
    void startUnderSizeLimit();
};

void TestBadFiles::soundFolder_data()
{
    QTest::addColumn<QString>("prog");
    for (const Program& p : programs())
        QTest::newRow(qPrintable(p.name)) << p.name;
}

namespace {

std::optional<QByteArray> fileIn(const QMap<QString, QByteArray>& files, const QString& name)
{
    return files.contains(name) ? std::optional<QByteArray>(files[name]) : std::nullopt;
}

// What a session left: it ended through END with no message, every file it reads and does
// not write is as it was (a missing one was created empty), no other file came or went,
// what it showed before saving wrote nothing, and its own file holds what it saved.
void checkSession(const Program& p, const QMap<QString, QByteArray>& before, const ChildReport& report, int code,
                  const QStringList& removed = {})
{
    QVERIFY2(code == 0, qPrintable(QStringLiteral("ended with %1 (-2 crashed, -4 hung, -1 never ended): ").arg(code)
                                   + report.lines().join(u'\n')));
    QVERIFY2(report.value(QStringLiteral("message")).isEmpty(), qPrintable(report.value(QStringLiteral("message"))));
    const auto after = snapshot(qEnvironmentVariable("MIRELDA_DATA_DIR"));

    auto expectedNames = before;
    for (const QString& name : p.reads)
        expectedNames.insert(name, {});
    for (const QString& name : removed)
        expectedNames.remove(name);
    QCOMPARE(after.keys(), expectedNames.keys());
    for (const QString& name : after.keys())
        if (name != p.writes)
            QVERIFY2(after[name] == before.value(name), qPrintable(name));

    const std::optional<QByteArray> old = fileIn(before, p.writes);
    const QByteArray now = after[p.writes];
    if (p.name == QLatin1String("Mirelda")) {
        checkMireldaReport(report);
        checkKeisuu(old, now);
        return;
    }
    QCOMPARE(report.value(QStringLiteral("saved")), QStringLiteral("1"));
    // Before the save the folder was as it started, its missing files made empty.
    auto shown = before;
    for (const QString& name : p.reads)
        if (!shown.contains(name))
            shown.insert(name, QByteArray());
    QCOMPARE(report.value(QStringLiteral("folder")), digest(shown));
    if (p.name == QLatin1String("Sorvane"))
        checkSn(old, now);
    else if (p.name == QLatin1String("race"))
        checkCards(old, now, RaceTwoWeights);
    else
        checkRacers(old, now);
}

// The program ended with one message that gives a file and the reason; `lines` gets the
// message's lines, the file's path in lines[1].
void checkFileMessage(const ChildReport& report, int code, QStringList& lines)
{
    QVERIFY2(code == 1, qPrintable(QStringLiteral("ended with %1: ").arg(code) + report.lines().join(u'\n')));
    QStringList messages;
    for (const QString& l : report.lines())
        if (l.startsWith(QLatin1String("message=")))
            messages << l.mid(8);
    QCOMPARE(messages.size(), 1);
    lines = messages.first().split(u'|');
    QVERIFY2(lines.size() >= 3, qPrintable(messages.first()));
    QVERIFY2(!lines[2].trimmed().isEmpty(), "the reason");
}

bool makeSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (fd < 0 || name.size() >= qsizetype(sizeof addr.sun_path))
        return false;
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    const bool made = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return made;
}

struct stat statOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// BADFILES_SHARD=k/n keeps every n-th case of a table from the k-th on, so that CTest can
// run the cases in several processes at once.
class Shard {
public:
    Shard()
    {
        const QStringList shard = qEnvironmentVariable("BADFILES_SHARD", QStringLiteral("0/1")).split(u'/');
        m_part = shard.value(0).toInt();
        m_parts = std::max(1, shard.value(1).toInt());
    }
    bool keeps() { return m_index++ % m_parts == m_part; }

private:
    int m_part = 0, m_parts = 1, m_index = 0;
};

// A FIFO, a socket or a link to a device in the place of the file at `path`. Gives what
// went wrong, empty when made; `skip` is set where the machine lets no device node be made.
QString makeSpecial(const QString& kind, const QString& path, const QString& elsewhere, bool& skip)
{
    QFile::remove(path);
    const QByteArray name = QFile::encodeName(path);
    bool made = false;
    skip = false;
    if (kind == QLatin1String("FIFO")) {
        made = ::mkfifo(name.constData(), 0666) == 0;
    } else if (kind == QLatin1String("link to /dev/zero")) {
        made = ::symlink("/dev/zero", name.constData()) == 0;
    } else if (kind == QLatin1String("link to a device node")) {
        // A copy of /dev/null: harmless to open, and destroyed by a save that replaced it.
        const QByteArray node = QFile::encodeName(elsewhere + QStringLiteral("/null"));
        if (::mknod(node.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
            skip = true;
            return QStringLiteral("cannot make a device node here: ") + QString::fromLocal8Bit(std::strerror(errno));
        }
        made = ::symlink(node.constData(), name.constData()) == 0;
    } else {
        made = makeSocket(path);
    }
    return made ? QString() : kind + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// race's save of one card table, straight away.
void saveOnly(const ChildReport& report)
{
    reportMessages(report);
    tables::CardTable t;
    t.at(2, 3) = 15;
    tables::writeCardTable(tables::StartFile, t);
    report.add(QStringLiteral("saved=1"));
}

// The title window's back colour, &H00FFFF84& as the screen shows it.
const QString TitleBack = QStringLiteral("#84ffff");

// data's sort of the racer list, straight after the list is shown.
void dataSortSession(const ChildReport& report)
{
    if (!showDataList(report))
        return;
    report.add(QStringLiteral("folder=") + folderDigest());
    datatest::click(data::dispList()->Command5);
    report.add(QStringLiteral("saved=1"));
    datatest::click(data::dispList()->Command1);
}

const Program& dataSort()
{
    static const Program p{QStringLiteral("data sort"), dataSortSession, {"Nouriyoku.Text"},
                           QStringLiteral("Nouriyoku.Text")};
    return p;
}

const Program& programOrSort(const QString& name)
{
    return name == dataSort().name ? dataSort() : program(name);
}

// The racer file with rows 1 and 2 the wrong way round: data's sort puts the sound file
// back.
QByteArray unsortedRacers()
{
    QByteArray b = soundBytes(QStringLiteral("Nouriyoku.Text"));
    const int row = tables::NouriyokuFields * recordfile::RecordSize;
    const QByteArray first = b.left(row);
    b.replace(0, row, b.mid(row, row));
    b.replace(row, row, first);
    return b;
}

// Coefficients with the time slot empty, so that Mirelda's walk stores its default.
QByteArray keisuuToStore()
{
    QByteArray b = soundBytes(QStringLiteral("KEISUU.Text"));
    b.replace(0, recordfile::RecordSize, recordfile::singleRecord(0));
    return b;
}

// The sound folder, with the file the program writes set up so that its session has to
// write it.
void writeFolderToSave(const testsupport::DataDir& dir, const Program& p)
{
    writeSoundFolder(dir.path());
    if (p.name == dataSort().name)
        dir.write(p.writes, unsortedRacers());
    else if (p.name == QLatin1String("Mirelda"))
        dir.write(p.writes, keisuuToStore());
}

// A session ended through END with no message, and the file the program writes holds what
// it saved.
void checkSaved(const Program& p, const QMap<QString, QByteArray>& before, const ChildReport& report, int code)
{
    if (p.name != dataSort().name) {
        checkSession(p, before, report, code);
        return;
    }
    QVERIFY2(code == 0, qPrintable(QStringLiteral("ended with %1: ").arg(code) + report.lines().join(u'\n')));
    QVERIFY2(report.value(QStringLiteral("message")).isEmpty(), qPrintable(report.value(QStringLiteral("message"))));
    QCOMPARE(report.value(QStringLiteral("saved")), QStringLiteral("1"));
    auto expect = before;
    expect[p.writes] = soundBytes(p.writes);
    QCOMPARE(snapshot(qEnvironmentVariable("MIRELDA_DATA_DIR")), expect);
}

// The one message for the file the program writes, with the reason, and the folder as it
// was (files it reads made empty where they were missing): no temporary file beside it.
void checkRefused(const Program& p, const QMap<QString, QByteArray>& before, const ChildReport& report, int code,
                  int err)
{
    QStringList lines;
    checkFileMessage(report, code, lines);
    if (QTest::currentTestFailed())
        return;
    const QString folder = qEnvironmentVariable("MIRELDA_DATA_DIR");
    QCOMPARE(lines[1], folder + u'/' + p.writes);
    QCOMPARE(lines[2], QString::fromLocal8Bit(std::strerror(err)));
    auto expect = before;
    for (const QString& name : p.reads)
        if (!expect.contains(name))
            expect.insert(name, QByteArray());
    QCOMPARE(snapshot(folder), expect);
}

// A file system of its own over a folder, while this lives; unmounted on every way out.
class Mounted {
public:
    // Empty where the machine lets no file system be mounted here, with the reason in `why`.
    static std::unique_ptr<Mounted> tmpfs(const QString& dir, const QByteArray& options, QString& why)
    {
        if (::geteuid() != 0) {
            why = QStringLiteral("only root may mount a file system");
            return {};
        }
        const QByteArray at = QFile::encodeName(dir);
        if (::mount("tmpfs", at.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
            why = QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
            return {};
        }
        return std::unique_ptr<Mounted>(new Mounted(at));
    }
    // The file `from` mounted over the file `over`, as `mount --bind` does.
    static std::unique_ptr<Mounted> bind(const QString& from, const QString& over, QString& why)
    {
        if (::geteuid() != 0) {
            why = QStringLiteral("only root may mount a file over another");
            return {};
        }
        const QByteArray at = QFile::encodeName(over);
        if (::mount(QFile::encodeName(from).constData(), at.constData(), nullptr, MS_BIND, nullptr) != 0) {
            why = QStringLiteral("cannot mount a file over another: ") + QString::fromLocal8Bit(std::strerror(errno));
            return {};
        }
        return std::unique_ptr<Mounted>(new Mounted(at));
    }
    ~Mounted()
    {
        if (::umount2(m_at.constData(), 0) != 0)
            ::umount2(m_at.constData(), MNT_DETACH);
    }
    Mounted(const Mounted&) = delete;
    Mounted& operator=(const Mounted&) = delete;

private:
    explicit Mounted(QByteArray at) : m_at(std::move(at)) {}
    QByteArray m_at;
};

// The folder as the program's save needs it, and `setUp` done in it: in the data folder, or
// where its file system will not take it, in a tmpfs of its own mounted over the folder, the
// machine willing (`onTmpfs`). Empty when done, else what stood in the way.
QString folderToSaveWith(const testsupport::DataDir& dir, const Program& p, std::unique_ptr<Mounted>& mount,
                         const std::function<QString(bool onTmpfs)>& setUp)
{
    writeFolderToSave(dir, p);
    const QString why = setUp(false);
    if (why.isEmpty())
        return {};
    QString cannot;
    mount = Mounted::tmpfs(dir.path(), "size=1m,mode=0700", cannot);
    if (!mount)
        return QStringLiteral("the data folder's file system will not take %1, and %2").arg(why, cannot);
    writeFolderToSave(dir, p);
    if (const QString still = setUp(true); !still.isEmpty())
        return QStringLiteral("neither the data folder's file system nor a tmpfs will take ") + still;
    return {};
}

// The inode flags of a file or folder, as lsattr shows them; nullopt where they cannot be read.
std::optional<int> inodeFlagsOf(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int flags = 0;
    const bool got = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (fd >= 0)
        ::close(fd);
    return got ? std::optional<int>(flags) : std::nullopt;
}

// Sets the inode flags, as chattr = does; empty when done, else why the file system would not.
QString setInodeFlags(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int now = 0;
    const bool set = fd >= 0 && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &now) == 0;
    const int err = errno;
    if (fd >= 0)
        ::close(fd);
    if (!set)
        return QStringLiteral("inode flags %1: %2").arg(flags, 0, 16).arg(QString::fromLocal8Bit(std::strerror(err)));
    if (now != flags)
        return QStringLiteral("inode flags %1 set, %2 kept").arg(flags, 0, 16).arg(now, 0, 16);
    return {};
}

// A folder made append-only (chattr +a) while this lives, so that what is made in it stays
// till the end; the flag is taken off again on every way out.
class AppendOnly {
public:
    static std::unique_ptr<AppendOnly> make(const QString& dir, QString& why)
    {
        const auto was = inodeFlagsOf(dir);
        if (!was) {
            why = QStringLiteral("inode flags: ") + QString::fromLocal8Bit(std::strerror(errno));
            return {};
        }
        if (const QString cannot = setInodeFlags(dir, *was | FS_APPEND_FL); !cannot.isEmpty()) {
            setInodeFlags(dir, *was); // whatever was set after all
            why = cannot;
            return {};
        }
        return std::unique_ptr<AppendOnly>(new AppendOnly(dir, *was));
    }
    ~AppendOnly() { setInodeFlags(m_dir, m_was); }
    AppendOnly(const AppendOnly&) = delete;
    AppendOnly& operator=(const AppendOnly&) = delete;

private:
    AppendOnly(QString dir, int was) : m_dir(std::move(dir)), m_was(was) {}
    QString m_dir;
    int m_was;
};

// Makes empty files in `dir` until its file system has no node left for another.
bool useEveryNode(const QString& dir)
{
    for (int i = 0; i < 100000; ++i) {
        const int fd = ::open(QFile::encodeName(dir + QStringLiteral("/node-%1").arg(i)).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return errno == ENOSPC;
        ::close(fd);
    }
    return false;
}

// Fills the file system that holds `dir` to the last byte.
bool fill(const QString& dir)
{
    QFile f(dir + QStringLiteral("/filler"));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray page(4096, 'f');
    while (f.write(page) == page.size() && f.flush()) {
    }
    f.close();
    if (!f.open(QIODevice::Append | QIODevice::Unbuffered))
        return false;
    while (f.write("f", 1) == 1) {
    }
    return true;
}

// An access ACL as the kernel stores it: the owner and `uid` may read and write, nobody
// else anything.
QByteArray aclOwnerAnd(uid_t uid)
{
    QByteArray acl;
    auto u16 = [&](quint16 v) { acl.append(char(v & 0xff)).append(char(v >> 8)); };
    auto u32 = [&](quint32 v) { u16(quint16(v & 0xffff)); u16(quint16(v >> 16)); };
    u32(2); // version
    const quint32 none = 0xffffffffu;
    const struct { quint16 tag, perm; quint32 id; } entries[] = {
        {0x01, 6, none}, {0x02, 6, quint32(uid)}, {0x04, 0, none}, {0x10, 6, none}, {0x20, 0, none}};
    for (const auto& e : entries) {
        u16(e.tag);
        u16(e.perm);
        u32(e.id);
    }
    return acl;
}

// A file's extended attributes and their values.
QMap<QByteArray, QByteArray> attributesOf(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    QMap<QByteArray, QByteArray> all;
    QByteArray list(65536, '\0');
    const ssize_t n = ::listxattr(name.constData(), list.data(), size_t(list.size()));
    for (const QByteArray& a : list.left(std::max<ssize_t>(n, 0)).split('\0')) {
        if (a.isEmpty())
            continue;
        QByteArray value(65536, '\0');
        const ssize_t got = ::getxattr(name.constData(), a.constData(), value.data(), size_t(value.size()));
        all.insert(a, value.left(std::max<ssize_t>(got, 0)));
    }
    return all;
}

// Runs `work` in a child process that a message ends with code 1 and END with its code.
pid_t startChild(const std::function<int()>& work)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The signals that end a program take their default action, as in the programs.
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            std::signal(sig, SIG_DFL);
        platform::setMessageHook([](platform::MessageKind, const QString& text) {
            std::fprintf(stderr, "%s\n", qPrintable(QString(text).replace(u'\n', u' ')));
        });
        platform::setEndHook([](int code) { ::_exit(code); });
        ::_exit(work());
    }
    return pid;
}

// The status a child ended with; it is killed if it is still running after `ms`.
int reap(pid_t pid, int ms)
{
    int status = 0;
    for (int waited = 0; ::waitpid(pid, &status, WNOHANG) == 0; waited += 2) {
        if (waited >= ms) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        ::usleep(2000);
    }
    return status;
}

// A card table whose every record differs from the other copy's.
tables::CardTable cardsOf(int copy)
{
    tables::CardTable t;
    for (int race = 1; race <= tables::Races; ++race)
        for (int boat = 1; boat <= tables::Boats; ++boat)
            t.at(race, boat) = float(copy * 1000 + tables::cardRecord(race, boat));
    return t;
}

// Which copy's table the records hold whole: 1 or 2, 0 for a mixture.
int wholeCopy(const QByteArray& file, int records, const std::function<float(int copy, int record)>& value)
{
    const std::vector<quint32> bits = recordBits(file, records);
    for (int copy = 1; copy <= 2; ++copy) {
        bool all = true;
        for (int r = 1; r <= records && all; ++r)
            all = bits[size_t(r - 1)] == bitsOf(value(copy, r));
        if (all)
            return copy;
    }
    return 0;
}

} // namespace

// The same sessions on a sound folder.
void TestBadFiles::soundFolder()
{
    QFETCH(QString, prog);
    testsupport::DataDir dir;
    writeSoundFolder(dir.path());
    const auto before = snapshot(dir.path());
    ChildReport report;
    const int code = runChild(program(prog).session, report);
    checkSession(program(prog), before, report, code);
    if (prog == QLatin1String("Mirelda")) {
        QCOMPARE(report.value(QStringLiteral("entrybox")), QStringLiteral("0"));
        QCOMPARE(report.value(QStringLiteral("lanes")), QStringLiteral("213456"));
    } else if (prog == QLatin1String("Sorvane")) {
        QCOMPARE(report.value(QStringLiteral("shown")).split(u',').mid(0, 3),
                 (QStringList{"213456", "進入固定", "未決定"}));
    } else if (prog == QLatin1String("data")) {
        QCOMPARE(report.value(QStringLiteral("shown")), QStringLiteral("4003,5.5,6.25,4,30,37.5"));
    }
}

void TestBadFiles::spoiltFile_data()
{
    QTest::addColumn<QString>("prog");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("shape");
    Shard shard;
    auto add = [&](const QString& prog, const QString& file, Shape s, const QString& what) {
        if (shard.keeps())
            QTest::newRow(qPrintable(prog + u' ' + what + u' ' + shapeName(s))) << prog << file << int(s);
    };
    for (const Program& p : programs())
        for (const FileInfo& f : files())
            if (p.reads.contains(QLatin1String(f.name)))
                for (Shape s : shapesFor(f))
                    add(p.name, QString::fromLatin1(f.name), s, QString::fromLatin1(f.name));
    for (const Program& p : programs())
        add(p.name, QString(), Shape::Random, QStringLiteral("every file"));
}

void TestBadFiles::spoiltFile()
{
    QFETCH(QString, prog);
    QFETCH(QString, file);
    QFETCH(int, shape);
    testsupport::DataDir dir;
    writeSoundFolder(dir.path());
    for (const FileInfo& f : files()) {
        if (!file.isEmpty() && file != QLatin1String(f.name))
            continue;
        const std::optional<QByteArray> bytes = spoilt(f, Shape(shape));
        if (bytes)
            dir.write(QLatin1String(f.name), *bytes);
        else
            QFile::remove(dir.file(QLatin1String(f.name)));
    }
    const auto before = snapshot(dir.path());
    ChildReport report;
    const int code = runChild(program(prog).session, report);
    checkSession(program(prog), before, report, code);
}

void TestBadFiles::failingFolder_data()
{
    QTest::addColumn<QString>("prog");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("names"); // the file the message must name, relative to the folder
    for (const Program& p : programs()) {
        const QString own = p.writes;
        QTest::newRow(qPrintable(p.name + " folder cannot be made")) << p.name << "under a file" << "";
        QTest::newRow(qPrintable(p.name + " read-only empty folder")) << p.name << "read-only empty" << "*";
        QTest::newRow(qPrintable(p.name + " read-only folder")) << p.name << "read-only" << own;
        QTest::newRow(qPrintable(p.name + " its file is a folder")) << p.name << "file is a folder" << own;
        QTest::newRow(qPrintable(p.name + " write fails halfway")) << p.name << "write fails" << own;
        // Mirelda writes back the coefficients it read: nothing changes, nothing is written.
        if (p.name != QLatin1String("Mirelda"))
            QTest::newRow(qPrintable(p.name + " write in place fails halfway")) << p.name << "in place fails" << own;
    }
}

// One clear message naming the file and the reason, the program ended, and every file as
// it was before: nothing half-written, no temporary file left behind.
void TestBadFiles::failingFolder()
{
    QFETCH(QString, prog);
    QFETCH(QString, failure);
    QFETCH(QString, names);
    testsupport::DataDir dir;
    QTemporaryDir elsewhere;
    QString folder = dir.path();
    std::function<void()> before;
    if (failure == QLatin1String("under a file")) {
        dir.write(QStringLiteral("plain"), "not a folder");
        folder = dir.file(QStringLiteral("plain")) + QStringLiteral("/data");
        qputenv("MIRELDA_DATA_DIR", folder.toLocal8Bit());
    } else if (failure.startsWith(QLatin1String("read-only"))) {
        if (failure == QLatin1String("read-only"))
            writeSoundFolder(folder);
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                  | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                  | QFileDevice::ExeOther));
        before = plainUserOrEnd;
    } else if (failure == QLatin1String("file is a folder")) {
        writeSoundFolder(folder);
        QFile::remove(dir.file(names));
        QVERIFY(QDir(folder).mkdir(names));
    } else if (failure == QLatin1String("write fails")) {
        writeSoundFolder(folder);
        // Mirelda's start-up writes back what it read, which writes nothing: an empty
        // coefficient gives its walk something to store.
        if (prog == QLatin1String("Mirelda"))
            dir.write(names, keisuuToStore());
        // No file may grow past a size inside the bytes the save changes (Mirelda's first
        // coefficient, race 2, row 3, race 2's order), so a write of them would stop part way.
        const rlim_t middle = prog == QLatin1String("Mirelda") ? 2
                              : prog == QLatin1String("race")  ? 180
                              : prog == QLatin1String("data")  ? 340
                                                               : 23;
        before = [middle] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{middle, RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        };
    } else if (failure == QLatin1String("in place fails")) {
        writeSoundFolder(folder);
        // A link makes the save write in place; the size limit falls inside the records it
        // changes (race 2, row 3, race 2's order), so an unchecked write would stop halfway.
        const QString target = elsewhere.filePath(names);
        QVERIFY(QFile::rename(dir.file(names), target));
        QVERIFY(QFile::link(target, dir.file(names)));
        const rlim_t middle = prog == QLatin1String("race") ? 180 : prog == QLatin1String("data") ? 340 : 23;
        before = [middle] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{middle, RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        };
    }
    const auto filesBefore = snapshot(folder);

    ChildReport report;
    const int code = runChild(program(prog).session, report, before);
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7700));
    QStringList lines;
    checkFileMessage(report, code, lines);
    if (QTest::currentTestFailed())
        return;
    const QString path = lines[1];
    if (names.isEmpty())
        QCOMPARE(path, folder);
    else if (names == QLatin1String("*"))
        QVERIFY2(QFileInfo(path).absolutePath() == QFileInfo(folder).absoluteFilePath(), qPrintable(path));
    else
        QCOMPARE(path, folder + u'/' + names);
    QCOMPARE(snapshot(folder), filesBefore);
}

void TestBadFiles::specialFile_data()
{
    Shard shard;
    QTest::addColumn<QString>("prog");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    for (const Program& p : programs())
        for (const char* kind : {"FIFO", "link to /dev/zero", "link to a device node", "socket"})
            if (shard.keeps())
                QTest::newRow(qPrintable(p.name + u' ' + p.writes + u' ' + QLatin1String(kind)))
                    << p.name << p.writes << QString::fromLatin1(kind);
    // Mirelda's first read, which its title window must be on the screen for.
    if (shard.keeps())
        QTest::newRow("Mirelda Nouriyoku.Text FIFO") << "Mirelda" << "Nouriyoku.Text" << "FIFO";
    // A save with no read before it: refused before the node is opened for writing.
    for (const char* kind : {"FIFO", "link to /dev/zero", "link to a device node", "socket"})
        if (shard.keeps())
            QTest::newRow(qPrintable(QStringLiteral("a save alone, Start.Text ") + QLatin1String(kind)))
                << QString() << "Start.Text" << QString::fromLatin1(kind);
}

// Anything but a regular file in a data file's place: refused at once with the message that
// names it, the program ended, and the node and every file as they were.
void TestBadFiles::specialFile()
{
    QFETCH(QString, prog);
    QFETCH(QString, file);
    QFETCH(QString, kind);
    testsupport::DataDir dir;
    QTemporaryDir elsewhere;
    writeSoundFolder(dir.path());
    const QString path = dir.file(file);
    bool skip = false;
    if (const QString error = makeSpecial(kind, path, elsewhere.path(), skip); skip)
        QSKIP(qPrintable(error));
    else if (!error.isEmpty())
        QFAIL(qPrintable(error));
    const auto before = snapshot(dir.path());
    const QByteArray node = entryState(path);

    ChildReport report;
    const int code = runChild(prog.isEmpty() ? Session(saveOnly) : program(prog).session, report, {}, 30000);
    QStringList lines;
    checkFileMessage(report, code, lines);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(lines[1], path);
    const QString what = kind == QLatin1String("FIFO") ? QStringLiteral("a FIFO")
                       : kind == QLatin1String("socket") ? QStringLiteral("a socket")
                                                          : QStringLiteral("a device");
    QCOMPARE(lines[2], QStringLiteral("Not a regular file (%1)").arg(what));
    const int slept = report.value(QStringLiteral("sleptms")).toInt();
    QVERIFY2(slept < 1000, qPrintable(QStringLiteral("message after %1 ms, %2 ms of them asleep")
                                          .arg(report.value(QStringLiteral("messagems")))
                                          .arg(slept)));
    QCOMPARE(entryState(path), node);
    QCOMPARE(snapshot(dir.path()), before);
    if (prog == QLatin1String("Mirelda"))
        QCOMPARE(report.value(QStringLiteral("title")), TitleBack);
}

void TestBadFiles::linkedFile_data()
{
    Shard shard;
    QTest::addColumn<QString>("prog");
    QTest::addColumn<bool>("symbolic");
    for (const Program& p : programs()) {
        if (shard.keeps())
            QTest::newRow(qPrintable(p.name + " symbolic link")) << p.name << true;
        if (shard.keeps())
            QTest::newRow(qPrintable(p.name + " hard link")) << p.name << false;
    }
}

// A data file shared with another folder through a link: the save lands in the one file
// both names reach, and the link stays a link. Through a symbolic link the file it names
// is replaced in its own folder (nothing left beside it), with the same owner and mode.
void TestBadFiles::linkedFile()
{
    QFETCH(QString, prog);
    QFETCH(bool, symbolic);
    const Program& p = program(prog);
    testsupport::DataDir dir;
    QTemporaryDir other;
    writeSoundFolder(dir.path());
    const QString path = dir.file(p.writes);
    const QString shared = other.filePath(p.writes);
    if (symbolic) {
        QVERIFY(QFile::rename(path, shared));
        QVERIFY(QFile::link(shared, path));
    } else {
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(shared).constData()) == 0);
    }
    const QByteArray linkBefore = entryState(path);
    const struct stat was = statOf(shared);
    const auto before = snapshot(dir.path());
    // Held open, the shared file's node cannot be freed and its number given to a new file.
    QFile held(shared);
    QVERIFY(held.open(QIODevice::ReadOnly));

    ChildReport report;
    const int code = runChild(p.session, report);
    checkSession(p, before, report, code);
    const QByteArray now = snapshot(dir.path())[p.writes];
    struct stat st {};
    QVERIFY(::fstat(held.handle(), &st) == 0);
    // data's entry box writes one row into a file that holds more: that is written in place.
    if (symbolic && now != before[p.writes] && p.name != QLatin1String("data")) {
        QCOMPARE(QFile::symLinkTarget(path), shared);
        QCOMPARE(st.st_nlink, nlink_t(0));
        QVERIFY(statOf(path).st_ino != st.st_ino);
        QCOMPARE(held.readAll(), before[p.writes]);
        QCOMPARE(statOf(shared).st_mode, was.st_mode);
        QCOMPARE(statOf(shared).st_uid, was.st_uid);
    } else {
        // A hard link, a row, or nothing to write: the same node, written in place.
        QCOMPARE(entryState(path), linkBefore);
        QCOMPARE(st.st_nlink, nlink_t(symbolic ? 1 : 2));
        QCOMPARE(statOf(path).st_ino, st.st_ino);
        QCOMPARE(held.readAll(), now);
    }
    QCOMPARE(QDir(other.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{p.writes});
}

void TestBadFiles::otherOwner_data()
{
    Shard shard;
    QTest::addColumn<QString>("prog");
    QTest::addColumn<int>("folderMode");
    for (const Program& p : programs()) {
        if (shard.keeps())
            QTest::newRow(qPrintable(p.name + " folder without create rights")) << p.name << 0755;
        if (shard.keeps())
            QTest::newRow(qPrintable(p.name + " folder open to all")) << p.name << 0777;
    }
}

// Files of mode 666 that belong to another user: the save succeeds, and owner and mode stay.
void TestBadFiles::otherOwner()
{
    QFETCH(QString, prog);
    QFETCH(int, folderMode);
    if (::geteuid() != 0)
        QSKIP("the files can be given to another user only by root");
    const Program& p = program(prog);
    testsupport::DataDir dir;
    writeSoundFolder(dir.path());
    for (const FileInfo& f : files())
        QVERIFY(::chmod(QFile::encodeName(dir.file(QLatin1String(f.name))).constData(), 0666) == 0);
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), mode_t(folderMode)) == 0);
    const auto before = snapshot(dir.path());

    ChildReport report;
    const int code = runChild(p.session, report, plainUserOrEnd);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    if (code == 98 - 100)
        QSKIP("the child could not become another user");
    checkSession(p, before, report, code);
    const struct stat st = statOf(dir.file(p.writes));
    QCOMPARE(st.st_uid, uid_t(0));
    QCOMPARE(st.st_mode & 07777, mode_t(0666));
}

void TestBadFiles::bigFile_data()
{
    Shard shard;
    QTest::addColumn<QString>("prog");
    QTest::addColumn<qint64>("past");
    for (const Program& p : programs()) {
        if (shard.keeps())
            QTest::newRow(qPrintable(p.name + " 96 MiB past the tables")) << p.name << (qint64(96) << 20);
        if (shard.keeps())
            QTest::newRow(qPrintable(p.name + " 1 GiB past the tables")) << p.name << (qint64(1) << 30);
    }
}

// Every file the program reads holding a long hole past its table: the session (its keys
// typed at a user's pace, each Enter a read or a save) reads what it reads from a small
// file and no more, saves right, and leaves the hole a hole.
void TestBadFiles::bigFile()
{
    QFETCH(QString, prog);
    QFETCH(qint64, past);
    const Program& p = program(prog);
    struct Run {
        qint64 read = 0, ms = 0, grown = 0;
    };
    auto run = [&](qint64 extra, Run& r) {
        testsupport::DataDir dir;
        writeSoundFolder(dir.path());
        QMap<QString, blkcnt_t> blocks;
        for (const QString& name : p.reads) {
            const QByteArray path = QFile::encodeName(dir.file(name));
            QVERIFY(::truncate(path.constData(), off_t(soundBytes(name).size() + extra)) == 0);
            blocks[name] = statOf(dir.file(name)).st_blocks;
        }
        const auto before = snapshot(dir.path());
        ChildReport report;
        const int code = runChild(p.session, report);
        checkSession(p, before, report, code);
        r.read = report.value(QStringLiteral("rchar")).toLongLong();
        r.ms = report.value(QStringLiteral("ms")).toLongLong();
        for (const QString& name : p.reads) {
            const struct stat st = statOf(dir.file(name));
            QCOMPARE(qint64(st.st_size), qint64(soundBytes(name).size() + extra));
            r.grown = std::max<qint64>(r.grown, qint64(st.st_blocks - blocks[name]) * 512);
        }
    };
    Run small, big;
    run(1024, small);
    if (QTest::currentTestFailed())
        return;
    run(past, big);
    if (QTest::currentTestFailed())
        return;
    qInfo("%s: with 1 KiB past the tables read %lld bytes in %lld ms; with %lld bytes past them read %lld bytes "
          "in %lld ms, the files grew on the disk by %lld bytes at most",
          qPrintable(prog), small.read, small.ms, past, big.read, big.ms, big.grown);
    QVERIFY(big.read > 0);
    QVERIFY2(big.read - small.read < 64 * 1024, qPrintable(QString::number(big.read - small.read)));
    QVERIFY2(big.grown <= 4096, qPrintable(QString::number(big.grown)));
}

void TestBadFiles::leftover_data()
{
    Shard shard;
    QTest::addColumn<QString>("prog");
    for (const Program& p : programs())
        if (shard.keeps())
            QTest::newRow(qPrintable(p.name)) << p.name;
}

// What a save killed before its rename left beside the file goes at the next save of that
// file; names that only look alike stay.
void TestBadFiles::leftover()
{
    QFETCH(QString, prog);
    const Program& p = program(prog);
    testsupport::DataDir dir;
    writeSoundFolder(dir.path());
    const QString stray = u'.' + p.writes + QStringLiteral(".saving-Ab12Cd");
    const QString otherFile = p.writes == QLatin1String("SN.Text") ? QStringLiteral("FL.Text") : QStringLiteral("SN.Text");
    dir.write(stray, soundBytes(p.writes));
    for (const QString& alike : {p.writes + QStringLiteral(".Ab12Cd"), u'.' + p.writes + QStringLiteral(".saving-Ab12C"),
                                 u'.' + p.writes + QStringLiteral(".saving-Ab12Cde"),
                                 u'.' + p.writes + QStringLiteral(".saving-Ab-2Cd"), p.writes + QStringLiteral(".saving-Ab12Cd"),
                                 u'.' + otherFile + QStringLiteral(".saving-Ab12Cd")})
        dir.write(alike, "kept");
    const auto before = snapshot(dir.path());

    ChildReport report;
    const int code = runChild(p.session, report);
    checkSession(p, before, report, code, {stray});
}

void TestBadFiles::sizeLimit_data()
{
    QTest::addColumn<QString>("prog");
    QTest::addColumn<bool>("missing"); // the file the program writes
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("refused");
    QTest::newRow("Mirelda KEISUU.Text new") << "Mirelda" << true << 300 << true;
    // Its start-up writes back what it read: nothing to write, nothing in the way.
    QTest::newRow("Mirelda KEISUU.Text as it is") << "Mirelda" << false << 300 << false;
    QTest::newRow("race Taijiyuu.Text new") << "race" << true << 1024 << true;
    // The limit inside race 2's records, the bytes the save changes.
    QTest::newRow("race Taijiyuu.Text existing") << "race" << false << 180 << true;
    QTest::newRow("Sorvane SN.Text new") << "Sorvane" << true << 200 << true;
    QTest::newRow("Sorvane SN.Text existing") << "Sorvane" << false << 23 << true;
    QTest::newRow("data Nouriyoku.Text new") << "data" << true << 300 << true;
    // Below the file's size, above every byte the whole-table save changes: written in place.
    QTest::newRow("race Taijiyuu.Text existing, changes under the limit") << "race" << false << 1024 << false;
    QTest::newRow("Sorvane SN.Text existing, changes under the limit") << "Sorvane" << false << 200 << false;
}

// A size limit on the files the program may write, below what its save needs: the one
// message, the file as it was, no temporary file left, rather than a program killed. A limit
// below the file that the bytes the save changes stay under keeps none of it from being saved.
void TestBadFiles::sizeLimit()
{
    QFETCH(QString, prog);
    QFETCH(bool, missing);
    QFETCH(int, limit);
    QFETCH(bool, refused);
    const Program& p = program(prog);
    testsupport::DataDir dir;
    writeSoundFolder(dir.path());
    if (missing)
        QFile::remove(dir.file(p.writes));
    const auto before = snapshot(dir.path());
    ChildReport report;
    const int code = runChild(p.session, report, [limit] {
        const rlimit l{rlim_t(limit), RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &l);
    });
    if (refused)
        checkRefused(p, before, report, code, EFBIG);
    else
        checkSession(p, before, report, code);
}

namespace {

enum class Kept { Acl, UserAttribute };

// Gives the file the attribute; empty when done, else why the file system would not.
QString setAttribute(const QString& path, Kept kind)
{
    const QByteArray name = QFile::encodeName(path);
    const QByteArray attr = kind == Kept::Acl ? QByteArray("system.posix_acl_access") : QByteArray("user.mirelda.note");
    const QByteArray value = kind == Kept::Acl ? aclOwnerAnd(65534) : QByteArray("kept across saves");
    if (::setxattr(name.constData(), attr.constData(), value.constData(), size_t(value.size()), 0) == 0)
        return {};
    return QString::fromLatin1(attr) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

void TestBadFiles::keptAttributes_data()
{
    Shard shard;
    QTest::addColumn<QString>("prog");
    QTest::addColumn<int>("kind");
    for (const QString& prog : {QStringLiteral("Mirelda"), QStringLiteral("race"), QStringLiteral("Sorvane"),
                                dataSort().name}) {
        if (shard.keeps())
            QTest::newRow(qPrintable(prog + QStringLiteral(" ACL"))) << prog << int(Kept::Acl);
        if (shard.keeps())
            QTest::newRow(qPrintable(prog + QStringLiteral(" user attribute"))) << prog << int(Kept::UserAttribute);
    }
}

// A file of mode 600 that an ACL opens to one more user, or one that carries an extended
// attribute: after root's save owner, group, mode and attributes are as before, and the
// user of the ACL can still save.
void TestBadFiles::keptAttributes()
{
    QFETCH(QString, prog);
    QFETCH(int, kind);
    const Program& p = programOrSort(prog);
    testsupport::DataDir dir;
    std::unique_ptr<Mounted> mount;
    const QString path = dir.file(p.writes);
    const QString why = folderToSaveWith(dir, p, mount, [&](bool) {
        if (::chmod(QFile::encodeName(path).constData(), 0600) != 0)
            return QStringLiteral("mode 600: ") + QString::fromLocal8Bit(std::strerror(errno));
        return setAttribute(path, Kept(kind));
    });
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    const struct stat was = statOf(path);
    const auto attributes = attributesOf(path);
    QVERIFY(!attributes.isEmpty());
    const auto before = snapshot(dir.path());

    ChildReport report;
    const int code = runChild(p.session, report);
    checkSaved(p, before, report, code);
    if (QTest::currentTestFailed())
        return;
    const struct stat now = statOf(path);
    QCOMPARE(now.st_uid, was.st_uid);
    QCOMPARE(now.st_gid, was.st_gid);
    QCOMPARE(now.st_mode, was.st_mode);
    QCOMPARE(attributesOf(path), attributes);
    if (Kept(kind) != Kept::Acl || ::geteuid() != 0)
        return;

    // The user the ACL names saves next, in a folder that only root may add files to.
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    writeFolderToSave(dir, p);
    ChildReport second;
    const int secondCode = runChild(p.session, second, plainUserOrEnd);
    QVERIFY2(secondCode == 0, qPrintable(QStringLiteral("ended with %1: ").arg(secondCode) + second.lines().join(u'\n')));
    QVERIFY2(second.value(QStringLiteral("message")).isEmpty(), qPrintable(second.value(QStringLiteral("message"))));
    QCOMPARE(statOf(path).st_mode, was.st_mode);
    QCOMPARE(attributesOf(path), attributes);
}

void TestBadFiles::writeProtected_data()
{
    QTest::addColumn<QString>("prog");
    for (const QString& prog : {QStringLiteral("Mirelda"), QStringLiteral("race"), QStringLiteral("Sorvane"),
                                dataSort().name})
        QTest::newRow(qPrintable(prog)) << prog;
}

// The user's own file of mode 444 in a folder the user may write: the save that would
// change it ends with the message, whichever way it would have written, and the file stays.
void TestBadFiles::writeProtected()
{
    QFETCH(QString, prog);
    if (::geteuid() != 0)
        QSKIP("the files can be given to another user only by root");
    const Program& p = programOrSort(prog);
    testsupport::DataDir dir;
    writeFolderToSave(dir, p);
    const QStringList names = QDir(dir.path()).entryList(QDir::Files) << QStringLiteral(".");
    for (const QString& name : names)
        QVERIFY(::chown(QFile::encodeName(dir.file(name)).constData(), 65534, 65534) == 0);
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(dir.file(p.writes)).constData(), 0444) == 0);
    const auto before = snapshot(dir.path());

    ChildReport report;
    const int code = runChild(p.session, report, plainUserOrEnd);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    checkRefused(p, before, report, code, EACCES);
    QCOMPARE(statOf(dir.file(p.writes)).st_mode & 07777, mode_t(0444));
}

void TestBadFiles::fullDisk_data()
{
    QTest::addColumn<QString>("prog");
    QTest::addColumn<QString>("grows"); // the program whose save then needs more room
    Shard shard;
    const QStringList same{QStringLiteral("Mirelda"), QStringLiteral("race"), QStringLiteral("Sorvane"), dataSort().name};
    const QStringList grow{QStringLiteral("Mirelda"), QStringLiteral("race"), QStringLiteral("Sorvane"),
                           QStringLiteral("data")};
    for (int i = 0; i < same.size(); ++i)
        if (shard.keeps())
            QTest::newRow(qPrintable(grow[i])) << same[i] << grow[i];
}

// A file system full to the last byte: Mirelda starts (it changes no value), a save that
// keeps its file's size goes through, and one that needs more room ends with the message
// and leaves the file as it was.
void TestBadFiles::fullDisk()
{
    QFETCH(QString, prog);
    QFETCH(QString, grows);
    const Program& p = programOrSort(prog);
    testsupport::DataDir dir;
    QString why;
    const auto mount = Mounted::tmpfs(dir.path(), "size=64k,mode=0700", why);
    if (!mount)
        QSKIP(qPrintable(why));
    writeSoundFolder(dir.path());
    if (p.name == dataSort().name)
        dir.write(p.writes, unsortedRacers());
    QVERIFY(fill(dir.path()));
    auto before = snapshot(dir.path());
    ChildReport report;
    int code = runChild(p.session, report);
    checkSaved(p, before, report, code);
    if (QTest::currentTestFailed())
        return;

    const Program& g = program(grows);
    QVERIFY(QFile::remove(dir.file(QStringLiteral("filler"))));
    // Missing, so that its records need a block of their own: a short file grows in place
    // within the block it has.
    QVERIFY(QFile::remove(dir.file(g.writes)));
    QVERIFY(fill(dir.path()));
    before = snapshot(dir.path());
    ChildReport grown;
    code = runChild(g.session, grown);
    checkRefused(g, before, grown, code, ENOSPC);
}

namespace {

// A table two copies save, each its own values in every record: what a copy's save does
// and the bytes of the records it leaves.
struct SavedTable {
    int records;
    std::function<void(int copy)> save;
    std::function<QByteArray(int copy)> image;
};

SavedTable savedTable(const QString& file)
{
    auto singles = [](int records, int scale) {
        return [records, scale](int copy) {
            QByteArray b;
            for (int r = 1; r <= records; ++r)
                b += recordfile::singleRecord(float(copy * scale + r));
            return b;
        };
    };
    if (file == QLatin1String("Touban.Text"))
        return {78, [](int copy) { tables::writeCardTable(tables::ToubanFile, cardsOf(copy)); }, singles(78, 1000)};
    if (file == QLatin1String("KEISUU.Text"))
        return {20,
                [](int copy) {
                    tables::KeisuuTable t;
                    for (int slot = 1; slot <= tables::KeisuuSlots; ++slot)
                        t.v[size_t(slot)] = float(copy * 1000 + slot);
                    tables::writeKeisuu(tables::KeisuuFile, t);
                },
                singles(20, 1000)};
    if (file == QLatin1String("Nouriyoku.Text"))
        return {490,
                [](int copy) {
                    tables::NouriyokuTable t;
                    for (int row = 1; row <= tables::NouriyokuRows; ++row)
                        for (int f = 1; f <= tables::NouriyokuFields; ++f)
                            t.at(row, f) = float(copy * 10000 + tables::nouriyokuRecord(row, f));
                    data::WriteTable(t);
                },
                singles(490, 10000)};
    const char* orders[] = {"", "123456", "654321"};
    return {13,
            [orders](int copy) {
                tables::SnTable t;
                for (int race = 1; race <= tables::Races; ++race)
                    t.v[size_t(race)] = orders[copy];
                tables::writeSnTable(tables::SNFile, t);
            },
            [orders](int copy) {
                QByteArray b;
                for (int race = 1; race <= tables::Races; ++race)
                    b += QByteArray(orders[copy]) + QByteArray(14, '\0');
                return b;
            }};
}

} // namespace

void TestBadFiles::twoSavers_data()
{
    Shard shard;
    QTest::addColumn<QString>("file");
    for (const char* file : {"Touban.Text", "KEISUU.Text", "Nouriyoku.Text", "SN.Text"})
        if (shard.keeps())
            QTest::newRow(file) << QString::fromLatin1(file);
}

// Two copies of a program saving the same file over and over at the same time: neither
// sees a message, every save leaves one copy's table whole, and no temporary file stays.
void TestBadFiles::twoSavers()
{
    QFETCH(QString, file);
    constexpr int Rounds = 20, Saves = 25;
    testsupport::DataDir dir;
    const SavedTable table = savedTable(file);
    int won[3] = {0, 0, 0};
    for (int round = 0; round < Rounds; ++round) {
        dir.write(file, soundBytes(file));
        int go[2];
        QVERIFY(::pipe(go) == 0);
        pid_t copies[2];
        for (int copy = 1; copy <= 2; ++copy)
            copies[copy - 1] = startChild([&, copy] {
                ::close(go[1]);
                char c;
                if (::read(go[0], &c, 1) != 0)
                    return 2;
                for (int i = 0; i < Saves; ++i)
                    table.save(copy);
                return 0;
            });
        ::close(go[0]);
        ::close(go[1]); // both start now
        int status[2];
        for (int copy = 0; copy < 2; ++copy)
            status[copy] = reap(copies[copy], 60000);
        for (int copy = 0; copy < 2; ++copy)
            QVERIFY2(WIFEXITED(status[copy]) && WEXITSTATUS(status[copy]) == 0,
                     qPrintable(QStringLiteral("round %1, copy %2: status %3").arg(round).arg(copy + 1).arg(status[copy])));
        const QByteArray after = dir.bytes(file);
        const int whole = after == table.image(1) ? 1 : after == table.image(2) ? 2 : 0;
        QVERIFY2(whole != 0, qPrintable(QStringLiteral("round %1: not one copy's table whole").arg(round)));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{file});
        ++won[whole];
    }
    qInfo("%s: %d rounds of two copies saving %d times each: no message, every table whole; the first copy's "
          "table last %d times, the second's %d times",
          qPrintable(file), Rounds, Saves, won[1], won[2]);
}

void TestBadFiles::politeSignal_data()
{
    Shard shard;
    QTest::addColumn<int>("sig");
    QTest::addColumn<bool>("hardLink"); // else the file holds bytes past the table
    QTest::addColumn<int>("rounds");
    auto add = [&](const char* name, int sig, bool hardLink, int rounds) {
        if (shard.keeps())
            QTest::newRow(name) << sig << hardLink << rounds;
    };
    add("SIGTERM, bytes past the table", SIGTERM, false, 600);
    add("SIGINT, bytes past the table", SIGINT, false, 300);
    add("SIGHUP, a hard link", SIGHUP, true, 300);
    add("SIGTERM, a hard link", SIGTERM, true, 300);
}

// The whole racer table written in place over and over (the file holds bytes past it, or
// has a second name), on a tmpfs, where a write of several pages is cut between pages most
// readily, and a signal that ends a program politely (SIGTERM as a log-out sends it,
// SIGINT, SIGHUP) at a random moment: the program ends by the signal, and the file always
// holds one table whole, never a mixture.
void TestBadFiles::politeSignal()
{
    QFETCH(int, sig);
    QFETCH(bool, hardLink);
    QFETCH(int, rounds);
    testsupport::DataDir dir;
    std::unique_ptr<QTemporaryDir> shm;
    std::unique_ptr<Mounted> mount;
    struct statfs fs {};
    if (::statfs("/dev/shm", &fs) == 0 && fs.f_type == TMPFS_MAGIC) {
        shm = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/badfiles-XXXXXX"));
        QVERIFY(shm->isValid());
        qputenv("MIRELDA_DATA_DIR", QFile::encodeName(shm->path()));
    } else {
        QString why;
        mount = Mounted::tmpfs(dir.path(), "size=1m,mode=0700", why);
        if (!mount)
            QSKIP(qPrintable(QStringLiteral("/dev/shm is no tmpfs, and ") + why));
    }
    const QString folder = qEnvironmentVariable("MIRELDA_DATA_DIR");
    const QString name = QStringLiteral("Nouriyoku.Text");
    const int records = tables::NouriyokuRows * tables::NouriyokuFields;
    auto value = [](int copy, int record) { return float(copy * 10000 + record); };
    auto table = [&](int copy) {
        tables::NouriyokuTable t;
        for (int row = 1; row <= tables::NouriyokuRows; ++row)
            for (int f = 1; f <= tables::NouriyokuFields; ++f)
                t.at(row, f) = value(copy, tables::nouriyokuRecord(row, f));
        return t;
    };
    const QByteArray past = hardLink ? QByteArray() : QByteArray("written by another program");
    QByteArray start;
    for (int r = 1; r <= records; ++r)
        start += recordfile::singleRecord(value(1, r));
    QFile file(folder + u'/' + name);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(start + past) == start.size() + past.size());
    file.close();
    if (hardLink)
        QVERIFY(::link(QFile::encodeName(file.fileName()).constData(),
                       QFile::encodeName(file.fileName() + QStringLiteral(".shared")).constData())
                == 0);
    QRandomGenerator rng(23);
    int ended = 0, held[3] = {0, 0, 0};
    for (int round = 0; round < rounds; ++round) {
        int ready[2];
        QVERIFY(::pipe(ready) == 0);
        const pid_t pid = startChild([&] {
            ::close(ready[0]);
            const tables::NouriyokuTable one = table(1), two = table(2);
            for (int i = 0;; ++i) {
                data::WriteTable(i % 2 ? one : two);
                if (i == 0) {
                    (void)!::write(ready[1], "r", 1);
                    ::close(ready[1]);
                }
            }
            return 0;
        });
        ::close(ready[1]);
        char c;
        QVERIFY(::read(ready[0], &c, 1) == 1);
        ::close(ready[0]);
        ::usleep(rng.bounded(3000));
        ::kill(pid, sig);
        const int status = reap(pid, 60000);
        if (WIFSIGNALED(status) && WTERMSIG(status) == sig)
            ++ended;
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray after = file.readAll();
        file.close();
        const int whole = wholeCopy(after, records, value);
        ++held[whole];
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == sig,
                 qPrintable(QStringLiteral("round %1: status %2").arg(round).arg(status)));
        QVERIFY2(whole != 0, qPrintable(QStringLiteral("round %1: a mixture of both tables").arg(round)));
        QCOMPARE(after.mid(records * 20), past);
    }
    qInfo("%d times %s during whole-table writes in place on a tmpfs: %d ended the program, the file held the "
          "first table %d times, the second %d times, a mixture %d times",
          rounds, strsignal(sig), ended, held[1], held[2], held[0]);
}

void TestBadFiles::heldLock_data()
{
    QTest::addColumn<bool>("released");
    QTest::newRow("released meanwhile") << true;
    QTest::newRow("never released") << false;
}

// A save of a file that another save holds: it waits, and saves once the other is done; a
// save that is never done makes it give up after a while with the message that another
// program is using the file, the file as it was.
void TestBadFiles::heldLock()
{
    QFETCH(bool, released);
    testsupport::DataDir dir;
    const QString name = QStringLiteral("Touban.Text");
    dir.write(name, soundBytes(name));
    const SavedTable table = savedTable(name);
    QFile held(dir.file(name));
    QVERIFY(held.open(QIODevice::ReadOnly));
    QVERIFY(::flock(held.handle(), LOCK_EX) == 0);
    int done[2];
    QVERIFY(::pipe(done) == 0);
    const pid_t pid = startChild([&] {
        ::close(done[0]);
        ::dup2(done[1], 2); // the message
        table.save(1);
        return 0;
    });
    ::close(done[1]);
    bool waited = true;
    if (released) {
        ::usleep(200000);
        int early = 0;
        waited = ::waitpid(pid, &early, WNOHANG) == 0;
        ::flock(held.handle(), LOCK_UN);
    }
    const int status = waited ? reap(pid, 60000) : 0;
    QVERIFY2(waited, "the save went on while another one held the file");
    QByteArray message(4096, '\0');
    message.truncate(std::max<ssize_t>(::read(done[0], message.data(), size_t(message.size())), 0));
    ::close(done[0]);
    QVERIFY2(WIFEXITED(status), qPrintable(QString::number(status)));
    if (released) {
        QVERIFY2(WEXITSTATUS(status) == 0, message.constData());
        QCOMPARE(dir.bytes(name), table.image(1));
    } else {
        QCOMPARE(WEXITSTATUS(status), 1);
        QVERIFY2(message.contains(QFile::encodeName(dir.file(name)))
                     && message.contains("In use by another program (" + QByteArray(std::strerror(EWOULDBLOCK)) + ')'),
                 message.constData());
        QCOMPARE(dir.bytes(name), soundBytes(name));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{name});
}

void TestBadFiles::renameRefused_data()
{
    Shard shard;
    QTest::addColumn<QString>("prog");
    QTest::addColumn<QString>("way");
    // The programs that write a whole table, and data's sort, which does too.
    const QStringList whole{QStringLiteral("Mirelda"), QStringLiteral("race"), QStringLiteral("Sorvane"), dataSort().name};
    for (const char* way : {"file mounted over its name", "append-only folder", "link to a 250-character name"})
        for (const QString& prog : whole)
            if (shard.keeps())
                QTest::newRow(qPrintable(prog + u' ' + QLatin1String(way))) << prog << QString::fromLatin1(way);
    // A short file, so that every save, data's row among them, needs more room than it has.
    for (const char* prog : {"Mirelda", "race", "Sorvane", "data"})
        if (shard.keeps())
            QTest::newRow(qPrintable(QLatin1String(prog) + QStringLiteral(" no node left, a growing save")))
                << QString::fromLatin1(prog) << QStringLiteral("no node left");
}

// A file that cannot be replaced by a new one, though it can be written: another file
// mounted over its name, a folder where a file once made stays (append-only), a link to a
// name too long for a temporary file beside it, a file system with blocks but no node
// left. The save writes the file itself, and no temporary file stays anywhere.
void TestBadFiles::renameRefused()
{
    QFETCH(QString, prog);
    QFETCH(QString, way);
    const Program& p = programOrSort(prog);
    testsupport::DataDir dir;
    QTemporaryDir elsewhere;
    std::unique_ptr<Mounted> mount;
    std::unique_ptr<AppendOnly> appendOnly;
    QString why;
    if (way == QLatin1String("no node left")) {
        mount = Mounted::tmpfs(dir.path(), "size=1m,nr_inodes=64,mode=0700", why);
        if (!mount)
            QSKIP(qPrintable(why));
    }
    writeFolderToSave(dir, p);
    const QString path = dir.file(p.writes);
    QString target; // where the bytes of the file lie, outside the folder
    if (way == QLatin1String("file mounted over its name")) {
        target = elsewhere.filePath(QStringLiteral("T"));
        QVERIFY(QFile::copy(path, target));
        mount = Mounted::bind(target, path, why);
        if (!mount)
            QSKIP(qPrintable(why));
    } else if (way == QLatin1String("append-only folder")) {
        why = folderToSaveWith(dir, p, mount, [&](bool) {
            QString cannot;
            appendOnly = AppendOnly::make(dir.path(), cannot);
            return cannot;
        });
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
    } else if (way == QLatin1String("link to a 250-character name")) {
        target = elsewhere.filePath(QString(250, u'T'));
        QVERIFY(QFile::rename(path, target));
        QVERIFY(QFile::link(target, path));
    } else {
        dir.write(p.writes, *spoilt(fileInfo(p.writes), Shape::Short));
        QVERIFY(useEveryNode(dir.path()));
    }
    const QByteArray entry = entryState(path);
    const auto before = snapshot(dir.path());

    ChildReport report;
    const int code = runChild(p.session, report);
    checkSaved(p, before, report, code);
    QCOMPARE(entryState(path), entry);
    if (!target.isEmpty())
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{QFileInfo(target).fileName()});
}

void TestBadFiles::keptFlags_data()
{
    Shard shard;
    QTest::addColumn<QString>("prog");
    for (const QString& prog : {QStringLiteral("Mirelda"), QStringLiteral("race"), QStringLiteral("Sorvane"),
                                dataSort().name})
        if (shard.keeps())
            QTest::newRow(qPrintable(prog)) << prog;
}

// A file with inode flags set (chattr +S +d +A: written at once, left out of dumps, no
// access time): the save keeps them.
void TestBadFiles::keptFlags()
{
    QFETCH(QString, prog);
    const Program& p = programOrSort(prog);
    testsupport::DataDir dir;
    std::unique_ptr<Mounted> mount;
    const QString path = dir.file(p.writes);
    const QString why = folderToSaveWith(dir, p, mount, [&](bool onTmpfs) {
        const auto was = inodeFlagsOf(path);
        // A tmpfs keeps the last two only.
        const int wanted = onTmpfs ? FS_NODUMP_FL | FS_NOATIME_FL : FS_SYNC_FL | FS_NODUMP_FL | FS_NOATIME_FL;
        return was ? setInodeFlags(path, *was | wanted) : QStringLiteral("inode flags");
    });
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    const auto flags = inodeFlagsOf(path);
    QVERIFY(flags);
    const auto before = snapshot(dir.path());

    ChildReport report;
    const int code = runChild(p.session, report);
    checkSaved(p, before, report, code);
    QCOMPARE(inodeFlagsOf(path).value_or(-1), *flags);
}

void TestBadFiles::startUnderSizeLimit_data()
{
    Shard shard;
    QTest::addColumn<QString>("prog");
    QTest::addColumn<QString>("binary");
    const std::pair<const char*, const char*> all[] = {
        {"Mirelda", MIRELDA_PROGRAM}, {"race", RACE_PROGRAM}, {"data", DATA_PROGRAM}, {"Sorvane", SORVANE_PROGRAM}};
    for (const auto& [prog, binary] : all)
        if (shard.keeps())
            QTest::newRow(prog) << QString::fromLatin1(prog) << QString::fromLocal8Bit(binary);
}

namespace {

struct Started {
    int status = 0; // as waitpid gives it; -1 when it had to be killed
    QByteArray out;
};

// The program itself, started as a shell starts it (SIGXFSZ at its default), on the data
// folder, without XDG_RUNTIME_DIR (Qt warns of that as it starts), its standard error
// appended to `log`, and under a limit on the size of the files it may write (none for 0).
// It ends once its first window is up and idle, saying "idle" on its standard output.
Started startProgram(const QString& binary, const QString& log, rlim_t limit)
{
    // All made before the fork: the child of a process with threads may only call what a
    // signal handler may.
    std::vector<QByteArray> env;
    for (char** e = environ; *e; ++e)
        if (!QByteArray(*e).startsWith("XDG_RUNTIME_DIR=") && !QByteArray(*e).startsWith("MIRELDA_PROBE_IDLE="))
            env.emplace_back(*e);
    env.emplace_back("MIRELDA_PROBE_IDLE=1");
    std::vector<char*> envp;
    for (QByteArray& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    QByteArray program = QFile::encodeName(binary);
    char* argv[] = {program.data(), nullptr};
    const rlimit size{limit ? limit : RLIM_INFINITY, RLIM_INFINITY};
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigset_t none;
    sigemptyset(&none);

    Started started;
    const int err = ::open(QFile::encodeName(log).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    int out[2];
    if (err < 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        started.status = -1;
        return started;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::sigaction(SIGXFSZ, &byDefault, nullptr);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (::dup2(out[1], 1) < 0 || ::dup2(err, 2) < 0 || ::setrlimit(RLIMIT_FSIZE, &size) != 0)
            ::_exit(126);
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err);
    started.status = reap(pid, 180000); // a hang, not a slow machine
    QByteArray chunk(4096, '\0');
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = ::read(out[0], chunk.data(), size_t(chunk.size()))) > 0;)
        started.out += chunk.left(n);
    ::close(out[0]);
    return started;
}

QString describeStatus(int status)
{
    if (status == -1)
        return QStringLiteral("killed: it did not end");
    if (WIFSIGNALED(status))
        return QStringLiteral("ended by signal %1 (%2)").arg(WTERMSIG(status)).arg(QLatin1String(strsignal(WTERMSIG(status))));
    return QStringLiteral("exit code %1").arg(WEXITSTATUS(status));
}

} // namespace

// A program started under a limit on the size of the files it may write, its standard
// error appended to a log already past that size: what it writes there as it starts fails,
// and it starts all the same.
void TestBadFiles::startUnderSizeLimit()
{
    QFETCH(QString, prog);
    QFETCH(QString, binary);
    testsupport::DataDir dir;
    writeSoundFolder(dir.path());
    const auto before = snapshot(dir.path());
    QTemporaryDir logs;

    // Without a limit: the program writes to its standard error as it starts.
    const QString free = logs.filePath(QStringLiteral("free.log"));
    const Started control = startProgram(binary, free, 0);
    QVERIFY2(WIFEXITED(control.status) && WEXITSTATUS(control.status) == 0, qPrintable(describeStatus(control.status)));
    QVERIFY2(control.out.startsWith("idle "), control.out.constData());
    if (QFileInfo(free).size() == 0)
        QSKIP("the program writes nothing to its standard error as it starts on this machine");

    const QString log = logs.filePath(QStringLiteral("long.log"));
    const QByteArray old(3000, 'l');
    QFile f(log);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
    f.close();
    const Started limited = startProgram(binary, log, 1024);
    QVERIFY2(WIFEXITED(limited.status) && WEXITSTATUS(limited.status) == 0, qPrintable(describeStatus(limited.status)));
    QVERIFY2(limited.out.startsWith("idle "), limited.out.constData());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), old);
    QCOMPARE(snapshot(dir.path()), before);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::initApplication(app, QStringLiteral("test"));
    TestBadFiles t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestBadFiles.moc"
