// The board's two PRINT buttons against a real print system: a scheduler of the test's own,
// in a temporary folder, whose queues write PDF files there. A queue that prints, one that
// refuses jobs, a stopped one, one whose jobs are aborted at once or only after some
// seconds, one that holds its jobs for a retry, one that takes its time; the printer the
// user chose; a scheduler that keeps no job history, one without printers, none at all, a
// print system that takes the request and never answers, and one that answers slowly; a
// print program that dies or stops. Meanwhile the process holds nothing of the print system
// itself.
#include <TestSupport.h>
#include <Form1.h>
#include <Form3.h>
#include <Form40.h>
#include <Screens.h>
#include <State.h>
#include <platform/Runtime.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace mirelda;

namespace {

Form3* boardForm() { return slotOf<Form3>().get(); }

// A PPD whose pages pass as PDF through one filter into the queue's file.
const char* const PdfPpd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PDFFILE.PPD"
*Manufacturer: "Test"
*Product: "(PDF File)"
*ModelName: "PDF File"
*ShortNickName: "PDF File"
*NickName: "PDF File"
*PSVersion: "(3010.000) 0"
*ColorDevice: True
*DefaultColorSpace: RGB
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 18 577 824"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)PPD";

// A private CUPS scheduler listening on a socket in its own temporary folder.
class Scheduler {
public:
    // Without history the scheduler forgets each job as it ends.
    explicit Scheduler(bool keepsHistory = true) : m_keepsHistory(keepsHistory) {}
    ~Scheduler()
    {
        if (m_cupsd.state() != QProcess::NotRunning) {
            m_cupsd.terminate();
            if (!m_cupsd.waitForFinished(5000))
                m_cupsd.kill();
            m_cupsd.waitForFinished(2000);
        }
    }

    // Empty when it runs, else why not.
    QString start()
    {
        // The administration tools live in sbin, which a user's PATH may leave out.
        for (const char* tool : {"cupsd", "lpadmin", "cupsreject", "cupsdisable", "lpstat", "pdftoppm"}) {
            const QString name = QString::fromLatin1(tool);
            m_tools[name] = QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/bin", "/sbin", "/bin"});
            if (m_tools[name].isEmpty())
                return QStringLiteral("no %1 on this machine").arg(name);
        }
        if (!QFile::exists(QStringLiteral("/usr/lib/cups/filter/pdftopdf")))
            return QStringLiteral("no pdftopdf filter on this machine");
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        // The scheduler hands the jobs to filters that run as another user.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::ExeOther);
        const QDir d(m_dir.path());
        for (const char* sub : {"root", "spool", "spool/tmp", "cache", "state", "log", "out", "bin/backend"})
            d.mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(path("out"), QFileDevice::Permissions(0x7777));
        // The system's filters and helpers, and backends of the test's own: "failing:/S"
        // takes the job, fails after S seconds and says why; "slow:/S" marks its start in
        // out/slow.started and writes the page into out/slow.pdf after S seconds.
        for (const char* sub : {"filter", "cgi-bin", "daemon", "monitor", "notifier", "driver"})
            QFile::link(QStringLiteral("/usr/lib/cups/") + QString::fromLatin1(sub),
                        path("bin") + u'/' + QString::fromLatin1(sub));
        write("bin/backend/failing", "#!/bin/sh\n"
                                     "[ $# -eq 0 ] && { echo 'direct failing \"Unknown\" \"Failing printer\"'; exit 0; }\n"
                                     "cat >/dev/null\n"
                                     "sleep \"${DEVICE_URI#failing:/}\"\n"
                                     "echo 'ERROR: paper jam' >&2\n"
                                     "exit 1\n");
        write("bin/backend/slow", QStringLiteral("#!/bin/sh\n"
                                                 "[ $# -eq 0 ] && { echo 'direct slow \"Unknown\" \"Slow printer\"'; exit 0; }\n"
                                                 ": > '%1/slow.started'\n"
                                                 "cat > '%1/slow.part'\n"
                                                 "sleep \"${DEVICE_URI#slow:/}\"\n"
                                                 "mv '%1/slow.part' '%1/slow.pdf'\n")
                                      .arg(path("out"))
                                      .toUtf8());
        for (const char* backend : {"bin/backend/failing", "bin/backend/slow"})
            QFile::setPermissions(path(backend), QFileDevice::Permissions(0x7755));
        write("cups-files.conf", QStringLiteral("ServerRoot %1/root\nRequestRoot %1/spool\nTempDir %1/spool/tmp\n"
                                                "CacheDir %1/cache\nStateDir %1/state\nErrorLog %1/log/error_log\n"
                                                "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                                                "ServerBin %1/bin\nFileDevice Yes\nSandboxing Relaxed\n")
                                     .arg(m_dir.path())
                                     .toUtf8());
        write("cupsd.conf", QStringLiteral("Listen %1\nLogLevel info\nBrowsing No\nDefaultAuthType None\n%2"
                                           "WebInterface No\n<Location />\n  Order allow,deny\n  Allow all\n"
                                           "</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                           "  </Limit>\n</Policy>\n")
                                .arg(socket(), QLatin1String(m_keepsHistory ? "" : "PreserveJobHistory No\n"))
                                .toUtf8());
        write("pdf.ppd", PdfPpd);
        write("failing.ppd", QByteArray(PdfPpd).replace("0 -\"", "0 /bin/false\""));
        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        m_cupsd.start(m_tools[QStringLiteral("cupsd")], {"-f", "-c", path("cupsd.conf"), "-s", path("cups-files.conf")});
        if (!m_cupsd.waitForStarted(5000))
            return QStringLiteral("cupsd does not start: ") + m_cupsd.errorString();
        QElapsedTimer clock;
        clock.start();
        // lpstat says whether the scheduler runs; it ends well either way.
        while (!tool("lpstat", {"-r"}) || !m_lastOutput.contains(QLatin1String("scheduler is running"))) {
            if (m_cupsd.state() == QProcess::NotRunning || clock.elapsed() > 15000)
                return QStringLiteral("the scheduler does not answer: ") + QString::fromLocal8Bit(m_cupsd.readAll())
                       + log();
            QTest::qWait(100);
        }
        return {};
    }

    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QString socket() const { return path("cups.sock"); }
    QString outFile(const QString& queue) const { return path("out") + u'/' + queue + QStringLiteral(".pdf"); }

    // A queue whose device writes the PDF into the file `device`, through the filters of `ppd`.
    bool addQueue(const QString& queue, const QString& device, const char* ppd = "pdf.ppd", const QStringList& more = {})
    {
        return addQueueOn(queue, QStringLiteral("file://") + device, ppd, more);
    }
    bool addQueueOn(const QString& queue, const QString& uri, const char* ppd = "pdf.ppd", const QStringList& more = {})
    {
        return tool("lpadmin", QStringList{"-p", queue, "-E", "-v", uri, "-P", path(ppd)} + more);
    }
    bool tool(const char* name, const QStringList& args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(m_tools[QString::fromLatin1(name)], QStringList{"-h", socket()} + args);
        const bool ok = p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        m_lastOutput = QString::fromLocal8Bit(p.readAll());
        return ok;
    }
    QString lastOutput() const { return m_lastOutput; }
    QString toolPath(const char* name) const { return m_tools.value(QString::fromLatin1(name)); }
    QString log() const
    {
        QFile f(path("log/error_log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(2000)) : QString();
    }

private:
    void write(const char* name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }

    bool m_keepsHistory;
    QTemporaryDir m_dir;
    QMap<QString, QString> m_tools; // by name, where they are
    QProcess m_cupsd;
    QString m_lastOutput;
};

// The page of a PDF at 96 dots an inch, as a picture.
QImage renderPage(const QString& pdftoppm, const QString& pdf, const QString& folder)
{
    const QString prefix = folder + QStringLiteral("/page");
    QProcess p;
    p.start(pdftoppm, {"-r", "96", "-png", "-singlefile", pdf, prefix});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// Where the window's picture stands on the page: everything not white.
QRect inkOf(const QImage& page)
{
    QRect ink;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixel(x, y) != qRgb(255, 255, 255))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 40 && std::abs(qGreen(a) - qGreen(b)) <= 40
           && std::abs(qBlue(a) - qBlue(b)) <= 40;
}

QStringList shownButtons()
{
    Form3* f = boardForm();
    QStringList shown;
    for (auto* b : {f->Command1, f->Command2, f->Command3, f->Command4, f->Command5, f->Command6, f->Command7,
                    f->Command8, f->Command9, f->Command10, f->Command11})
        if (!b->isHidden())
            shown << b->text();
    return shown;
}

// How the board stood: its buttons, the time display and the first boat.
struct BoardLook {
    QStringList buttons;
    QPoint text5;
    QPoint boat1;
    bool operator==(const BoardLook&) const = default;
};

BoardLook boardLook()
{
    return {shownButtons(), boardForm()->Text5->pos(), boardForm()->Main[0]->pos()};
}

// The print system's libraries (libcups, the TLS library it pulls, Qt's CUPS plugin) that
// this process has mapped.
QStringList printSystemLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("/proc/self/maps unreadable")};
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString name = QFileInfo(QString::fromLocal8Bit(line.mid(line.lastIndexOf(' ') + 1))).fileName();
        if ((name.startsWith(QLatin1String("libcups")) || name.startsWith(QLatin1String("libgnutls")))
            && !found.contains(name))
            found << name;
    }
    return found;
}

// Sends `signal` to the print programs among this process's children; how many there were.
int signalPrintPrograms(int signal)
{
    return testsupport::childPrograms("mirelda-print", signal);
}

// A stand-in for the print system in front of a scheduler: it passes everything on, and
// holds each piece of the scheduler's answers for a while before it passes that on too;
// fallen silent, it passes nothing of them on any more.
class SlowProxy {
public:
    SlowProxy(const QString& path, const QString& scheduler, int holdMs)
    {
        m_listening = m_server.listen(path);
        QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this, scheduler, holdMs] {
            while (QLocalSocket* client = m_server.nextPendingConnection()) {
                auto* upstream = new QLocalSocket(client);
                QObject::connect(client, &QLocalSocket::readyRead, upstream,
                                 [client, upstream] { upstream->write(client->readAll()); });
                QObject::connect(upstream, &QLocalSocket::readyRead, client, [this, client, upstream, holdMs] {
                    const QByteArray answer = upstream->readAll();
                    QTimer::singleShot(holdMs, client, [this, client, answer] {
                        if (!m_silent)
                            client->write(answer);
                    });
                });
                QObject::connect(upstream, &QLocalSocket::disconnected, client, [client, holdMs] {
                    QTimer::singleShot(holdMs + 50, client, [client] { client->disconnectFromServer(); });
                });
                QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
                upstream->connectToServer(scheduler);
                upstream->waitForConnected(5000);
            }
        });
    }
    bool listening() const { return m_listening; }
    QString path() const { return m_server.fullServerName(); }
    void fallSilent() { m_silent = true; }

private:
    QLocalServer m_server;
    bool m_listening = false;
    bool m_silent = false;
};

// A socket that takes no connection: the print system is not running.
class RefusingSocket {
public:
    explicit RefusingSocket(const QString& path) : m_path(path)
    {
        QFile::remove(path);
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(), std::min<size_t>(name.size(), sizeof address.sun_path - 1));
        m_bound = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RefusingSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        QFile::remove(m_path);
    }
    bool bound() const { return m_bound; }

private:
    QString m_path;
    int m_fd = -1;
    bool m_bound = false;
};

} // namespace

class TestPrintSystem : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nothingOfThePrintSystemInTheProcess();
    void printsOnTheDefaultQueue_data();
    void printsOnTheDefaultQueue();
    void failuresAreToldOnTheRestoredBoard_data();
    void failuresAreToldOnTheRestoredBoard();
    void aPrintSystemThatNeverAnswers_data();
    void aPrintSystemThatNeverAnswers();
    void aPrintProgramThatCrashes();
    void printsOnThePrinterTheUserChose_data();
    void printsOnThePrinterTheUserChose();
    void whatStandsInTheWayIsTold_data();
    void whatStandsInTheWayIsTold();
    void aSlowPrintSystemPrints();
    void aSchedulerWithoutHistory_data();
    void aSchedulerWithoutHistory();
    void aPrintProgramLostAfterTheHandOver_data();
    void aPrintProgramLostAfterTheHandOver();
    void aPrintSystemSilentAfterTheHandOver();

private:
    void showBoard();
    void clickPrint(bool small);
    // Until the queue's file has the page and the queue is empty.
    bool printedOn(const QString& queue, Scheduler* on = nullptr);
    // Prints and waits for the one message, which comes on the board as it stood.
    void printForTheMessage(bool small, QString& message);
    // Once the first message has closed, the same board prints once more and tells it again.
    void printAgainForTheSame(bool small);
    void writeFile(const QString& path, const QByteArray& bytes);

    std::unique_ptr<Scheduler> scheduler;
    std::unique_ptr<Scheduler> forgetful; // keeps no job history
    std::unique_ptr<Scheduler> empty;     // has no printer
    QTemporaryDir scratch;                // the user's home and the system's settings folder
    QByteArray home;                      // HOME as the test found it; null when unset
    QString skipReason;
    testsupport::Hooks hooks;
    QImage windowImage;    // what the board gave to print
    QList<QPoint> boatsAt; // the boats' centres then
};

void TestPrintSystem::initTestCase()
{
    scheduler = std::make_unique<Scheduler>();
    skipReason = scheduler->start();
    if (!skipReason.isEmpty()) {
        qWarning("%s", qPrintable(QStringLiteral("print system tests skipped: ") + skipReason));
        return;
    }
    // This process and the print tools it starts talk to the private scheduler only.
    qputenv("CUPS_SERVER", scheduler->socket().toUtf8());
    const QString out = scheduler->path("out");
    QVERIFY2(scheduler->addQueue("good", scheduler->outFile("good")), qPrintable(scheduler->lastOutput()));
    QVERIFY2(scheduler->addQueue("refusing", scheduler->outFile("refusing")), qPrintable(scheduler->lastOutput()));
    QVERIFY(scheduler->tool("cupsreject", {"-r", "closed for the test", "refusing"}));
    QVERIFY2(scheduler->addQueue("stopped", scheduler->outFile("stopped")), qPrintable(scheduler->lastOutput()));
    QVERIFY(scheduler->tool("cupsdisable", {"-r", "out of paper", "stopped"}));
    // Its device cannot be opened: the scheduler stops the job.
    QVERIFY2(scheduler->addQueue("unwritable", scheduler->path("none") + QStringLiteral("/unwritable.pdf")),
             qPrintable(scheduler->lastOutput()));
    // Its filter fails, and a job that fails is aborted.
    QVERIFY2(scheduler->addQueue("failing", scheduler->outFile("failing"), "failing.ppd",
                                 {"-o", "printer-error-policy=abort-job"}),
             qPrintable(scheduler->lastOutput()));
    // Its backend fails at once, and the job is aborted.
    QVERIFY2(scheduler->addQueueOn("jam", "failing:/0", "pdf.ppd", {"-o", "printer-error-policy=abort-job"}),
             qPrintable(scheduler->lastOutput()));
    // Its backend fails only after some seconds, and the job is aborted then.
    QVERIFY2(scheduler->addQueueOn("late", "failing:/6", "pdf.ppd", {"-o", "printer-error-policy=abort-job"}),
             qPrintable(scheduler->lastOutput()));
    // Its backend fails at once, and the scheduler holds the job to try it again later.
    QVERIFY2(scheduler->addQueueOn("retry", "failing:/0", "pdf.ppd", {"-o", "printer-error-policy=retry-job"}),
             qPrintable(scheduler->lastOutput()));
    // Its backend takes a few seconds for each page.
    QVERIFY2(scheduler->addQueueOn("slow", "slow:/2"), qPrintable(scheduler->lastOutput()));

    forgetful = std::make_unique<Scheduler>(false);
    empty = std::make_unique<Scheduler>();
    for (Scheduler* other : {forgetful.get(), empty.get()}) {
        const QString why = other->start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }
    QVERIFY2(forgetful->addQueue("good", forgetful->outFile("good")), qPrintable(forgetful->lastOutput()));
    QVERIFY2(forgetful->addQueueOn("late", "failing:/1", "pdf.ppd", {"-o", "printer-error-policy=abort-job"}),
             qPrintable(forgetful->lastOutput()));
    home = qEnvironmentVariableIsSet("HOME") ? qgetenv("HOME") : QByteArray();
}

void TestPrintSystem::init()
{
    hooks.messages.clear();
    // A user reads the message while the print program ends, and closes it after that.
    hooks.closeWhen = testsupport::onceChildrenEnded("mirelda-print");
    hooks.overdue = 0;
    // Its first part needs no scheduler, and it shows the board itself after the start-up.
    if (QByteArray(QTest::currentTestFunction()) == "nothingOfThePrintSystemInTheProcess")
        return;
    if (!skipReason.isEmpty())
        QSKIP(qPrintable(skipReason));
    showBoard();
}

void TestPrintSystem::showBoard()
{
    slotOf<Form3>().unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state() = State{};
    State& s = state();
    s.RaceNo = 3;
    s.KekkaPlain = {0, 50, 48, 45, 40, 38, 30, 0};
    s.SnList.v[3] = "123456";
    windowImage = QImage();
    boatsAt.clear();
    // The board prints where it always does; the picture it gives is kept for the comparison.
    Form3* f = boardForm();
    const auto print = f->printTarget;
    f->printTarget = [this, f, print](const QImage& image) {
        windowImage = image;
        for (auto* boat : f->Main)
            boatsAt << boat->geometry().center();
        return print(image);
    };
    f->LoadAndShow();
    testsupport::showActive(f);
}

void TestPrintSystem::cleanup()
{
    hooks.onMessage = nullptr;
    if (scheduler)
        qputenv("CUPS_SERVER", scheduler->socket().toUtf8());
    for (const char* variable :
         {"LPDEST", "PRINTER", "CUPS_SERVERROOT", "MIRELDA_PRINT_SILENCE_MS", "MIRELDA_PRINT_FOLLOW_SILENCE_MS",
          "MIRELDA_PRINT_REQUEST_MS"})
        qunsetenv(variable);
    if (home.isNull())
        qunsetenv("HOME");
    else
        qputenv("HOME", home);
    QCOMPARE(hooks.overdue, 0); // every message closed once its print program had ended
}

bool TestPrintSystem::printedOn(const QString& queue, Scheduler* on)
{
    Scheduler* s = on ? on : scheduler.get();
    return QFileInfo(s->outFile(queue)).size() > 0 && s->tool("lpstat", {"-o", queue})
           && s->lastOutput().trimmed().isEmpty();
}

void TestPrintSystem::writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
}

void TestPrintSystem::printForTheMessage(bool small, QString& message)
{
    const qsizetype earlier = hooks.messages.size();
    const BoardLook before = boardLook();
    QList<BoardLook> atMessage;
    hooks.onMessage = [&](const QString&) { atMessage << boardLook(); };
    clickPrint(small);
    // Seen once the message has closed: it stays up while its events run.
    QTRY_VERIFY_WITH_TIMEOUT(hooks.messages.size() > earlier, testsupport::roomFor(30000));
    QTest::qWait(500);
    QCOMPARE(hooks.messages.size(), earlier + 1);
    message = hooks.messages.at(earlier);
    BoardLook restored = before;
    if (small)
        restored.text5 = QPoint(120, 456); // where the small layout always leaves it
    QCOMPARE(atMessage.size(), 1);
    QCOMPARE(atMessage.first(), restored);
    QCOMPARE(boardLook(), restored);
    hooks.onMessage = nullptr;
}

void TestPrintSystem::printAgainForTheSame(bool small)
{
    QCOMPARE(hooks.messages.size(), 1);
    QString again;
    printForTheMessage(small, again);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(again, hooks.messages.first());
}

// Mirelda's start-up loads nothing of the print system, and a print leaves this process
// without it too: the print program does that work.
void TestPrintSystem::nothingOfThePrintSystemInTheProcess()
{
    {
        // As Mirelda's main starts: the title window, which opens the venue screen.
        testsupport::DataDir data;
        Form1 title;
        title.LoadAndShow();
        platform::settle();
        QVERIFY(slotOf<Form40>().loaded() && slotOf<Form40>().get()->isVisible());
        QCOMPARE(printSystemLibraries(), QStringList());
        slotOf<Form40>().unload();
    }
    if (!skipReason.isEmpty())
        QSKIP(qPrintable(skipReason));
    showBoard();
    QCOMPARE(printSystemLibraries(), QStringList());
    QVERIFY(scheduler->tool("lpadmin", {"-d", "good"}));
    QFile::remove(scheduler->outFile("good"));
    clickPrint(false);
    QTRY_VERIFY_WITH_TIMEOUT(printedOn("good"), 15000);
    QCOMPARE(hooks.messages, QStringList());
    QCOMPARE(printSystemLibraries(), QStringList());
}

void TestPrintSystem::clickPrint(bool small)
{
    QElapsedTimer clock;
    clock.start();
    testsupport::click(small ? boardForm()->Command6 : boardForm()->Command5);
    // The board never waits for the print system's verdict.
    QVERIFY2(clock.elapsed() < testsupport::roomFor(2000), qPrintable(QString::number(clock.elapsed())));
}

void TestPrintSystem::printsOnTheDefaultQueue_data()
{
    QTest::addColumn<bool>("small");
    QTest::newRow("PRINT(&P), before the race") << false;
    QTest::newRow("PRINT(小), after the race") << true;
}

// The job prints: the queue's PDF shows the board, and nothing is told.
void TestPrintSystem::printsOnTheDefaultQueue()
{
    QFETCH(bool, small);
    QVERIFY(scheduler->tool("lpadmin", {"-d", "good"}));
    if (small) {
        // Before a race the small layout puts the boats off the page.
        state().BoatSpeed = 50;
        testsupport::click(boardForm()->Command1);
        QTRY_VERIFY_WITH_TIMEOUT(!boardForm()->Timer1->isActive(), 10000);
    }
    const QString pdf = scheduler->outFile("good");
    QFile::remove(pdf);
    clickPrint(small);
    QVERIFY(!windowImage.isNull());
    QTRY_VERIFY_WITH_TIMEOUT(printedOn("good"), 15000);
    QTest::qWait(500); // time for a late verdict, had there been one
    QCOMPARE(hooks.messages, QStringList());

    QTemporaryDir pages;
    const QImage page = renderPage(scheduler->toolPath("pdftoppm"), pdf, pages.path());
    QVERIFY(!page.isNull());
    const QRect ink = inkOf(page);
    QVERIFY(!ink.isEmpty());
    const double scale = double(ink.width()) / windowImage.width();
    QVERIFY2(std::abs(ink.height() - windowImage.height() * scale) < 3,
             qPrintable(QStringLiteral("%1x%2 on the page").arg(ink.width()).arg(ink.height())));
    const QImage shown = windowImage.convertToFormat(QImage::Format_RGB32);
    const QRgb ground = shown.pixel(boatsAt[0] + QPoint(0, 60));
    for (int k = 0; k < 6; ++k) {
        const QPoint at = boatsAt[k];
        QVERIFY(shown.rect().contains(at));
        const QRgb boat = shown.pixel(at);
        const QPoint onPage = ink.topLeft() + QPoint(int(at.x() * scale + 0.5), int(at.y() * scale + 0.5));
        QVERIFY2(near(page.pixel(onPage), boat),
                 qPrintable(QStringLiteral("boat %1: %2 on the page, %3 in the window")
                                .arg(k + 1)
                                .arg(page.pixel(onPage), 0, 16)
                                .arg(boat, 0, 16)));
        if (k == 0)
            QVERIFY(!near(boat, ground)); // the boat shows against the ground
    }
}

void TestPrintSystem::failuresAreToldOnTheRestoredBoard_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<bool>("small");
    QTest::addColumn<QString>("reason"); // the print system's own words, in part
    QTest::addColumn<int>("notBeforeMs"); // the print system fails no sooner than this
    QTest::newRow("refusing queue") << "refusing" << false << "not accepting jobs" << 0;
    QTest::newRow("refusing queue, small layout") << "refusing" << true << "not accepting jobs" << 0;
    QTest::newRow("stopped printer") << "stopped" << false << "out of paper" << 0;
    QTest::newRow("job stopped, small layout") << "unwritable" << true << "processing-stopped" << 0;
    QTest::newRow("job aborted") << "failing" << false << "Filter failed" << 0;
    QTest::newRow("job aborted by the backend") << "jam" << false << "paper jam" << 0;
    QTest::newRow("job aborted after 6 s") << "late" << false << "paper jam" << 6000;
    QTest::newRow("job held for a retry, small layout") << "retry" << true << "paper jam" << 0;
}

// One message, naming the printer and the print system's reason, while the board stands as
// before the print; once it has closed, the board prints and tells it again.
void TestPrintSystem::failuresAreToldOnTheRestoredBoard()
{
    QFETCH(QString, queue);
    QFETCH(bool, small);
    QFETCH(QString, reason);
    QFETCH(int, notBeforeMs);
    QVERIFY(scheduler->tool("lpadmin", {"-d", queue}));
    QElapsedTimer clock;
    clock.start();
    QString message;
    printForTheMessage(small, message);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(clock.elapsed() >= notBeforeMs, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(message.startsWith(QStringLiteral("プリンター「%1」: 印刷できませんでした。").arg(queue)), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    QCOMPARE(QFileInfo(scheduler->outFile(queue)).size(), 0); // no page came out
    // Nothing of it is left waiting to come out later.
    QTRY_VERIFY_WITH_TIMEOUT(scheduler->tool("lpstat", {"-o", queue}) && scheduler->lastOutput().trimmed().isEmpty(),
                             10000);
    printAgainForTheSame(small);
}

void TestPrintSystem::aPrintSystemThatNeverAnswers_data()
{
    QTest::addColumn<QString>("userDefault"); // the printer the user's settings name, if any
    QTest::addColumn<QString>("message");
    QTest::newRow("the default printer asked for")
        << "" << "プリンターが見つかりません。印刷できませんでした。印刷システムが応答しません。";
    QTest::newRow("the default printer named by the user")
        << "good" << "プリンター「good」: 印刷できませんでした。印刷システムが応答しません。";
}

// A print system that takes the connection and the request and never answers: the board
// goes on taking keys meanwhile, and the failure is told within the print's bound.
void TestPrintSystem::aPrintSystemThatNeverAnswers()
{
    QFETCH(QString, userDefault);
    QFETCH(QString, message);
    QLocalServer mute;
    QVERIFY(mute.listen(scheduler->path("mute.sock")));
    QList<QLocalSocket*> held;
    qint64 heard = 0;
    connect(&mute, &QLocalServer::newConnection, this, [&] {
        while (QLocalSocket* c = mute.nextPendingConnection()) {
            held << c;
            connect(c, &QLocalSocket::readyRead, this, [&heard, c] { heard += c->readAll().size(); });
        }
    });
    qputenv("CUPS_SERVER", mute.fullServerName().toUtf8());
    if (!userDefault.isEmpty())
        qputenv("LPDEST", userDefault.toUtf8());
    state().BoatSpeed = 50;

    QElapsedTimer clock;
    clock.start();
    clickPrint(false);
    QTRY_VERIFY_WITH_TIMEOUT(heard > 0, 10000); // a request waits for its answer
    QVERIFY(hooks.messages.isEmpty());
    // Alt+S, "Start(&S)": the race runs and hides the button.
    QVERIFY(!boardForm()->Command1->isHidden());
    QTest::keyClick(boardForm(), Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(boardForm()->Command1->isHidden(), 5000);
    QVERIFY(hooks.messages.isEmpty());

    qint64 took = -1;
    hooks.onMessage = [&](const QString&) { took = clock.elapsed(); };
    QTRY_VERIFY_WITH_TIMEOUT(!hooks.messages.isEmpty(), 20000);
    QTest::qWait(500);
    QCOMPARE(hooks.messages, QStringList{message});
    // Each request of the print program has 4 s; the board gives up on a silent one after 12.
    QVERIFY2(took >= 0 && took < 12000, qPrintable(QString::number(took)));
    // Once it has closed, the same again (the print shows the buttons that the race hid).
    clickPrint(false);
    QTRY_VERIFY_WITH_TIMEOUT(hooks.messages.size() > 1, 20000);
    QTest::qWait(500);
    QCOMPARE(hooks.messages, QStringList(2, message));
    qDeleteAll(held);
}

// The print program dies in the middle of its talk with the print system (as it would where
// the print system's library crashes): the board is not touched, and the print is told as
// not printed.
void TestPrintSystem::aPrintProgramThatCrashes()
{
    QLocalServer mute;
    QVERIFY(mute.listen(scheduler->path("mute2.sock")));
    qint64 heard = 0;
    QList<QLocalSocket*> held;
    connect(&mute, &QLocalServer::newConnection, this, [&] {
        while (QLocalSocket* c = mute.nextPendingConnection()) {
            held << c;
            connect(c, &QLocalSocket::readyRead, this, [&heard, c] { heard += c->readAll().size(); });
        }
    });
    qputenv("CUPS_SERVER", mute.fullServerName().toUtf8());
    const BoardLook before = boardLook();
    clickPrint(false);
    QTRY_VERIFY_WITH_TIMEOUT(heard > 0, 10000);
    const int killed = signalPrintPrograms(SIGSEGV);
    QCOMPARE(killed, 1);
    QTRY_VERIFY_WITH_TIMEOUT(!hooks.messages.isEmpty(), 5000);
    QTest::qWait(300);
    QCOMPARE(hooks.messages, QStringList{"プリンターが見つかりません。印刷できませんでした。印刷のプログラムが途中で終わりました。"});
    QCOMPARE(boardLook(), before);
    qDeleteAll(held);
}

void TestPrintSystem::printsOnThePrinterTheUserChose_data()
{
    QTest::addColumn<QByteArray>("printerVariable"); // PRINTER, if set
    QTest::addColumn<QByteArray>("usersOptions");    // ~/.cups/lpoptions, if any
    QTest::addColumn<QByteArray>("systemsOptions");  // the system's lpoptions, if any
    QTest::newRow("~/.cups/lpoptions") << QByteArray() << QByteArray("Default good\n") << QByteArray();
    QTest::newRow("~/.cups/lpoptions, an instance among other lines")
        << QByteArray() << QByteArray("Dest refusing\n  default\tgood/board sides=one-sided\nDefault refusing\n")
        << QByteArray();
    QTest::newRow("the system's lpoptions") << QByteArray() << QByteArray() << QByteArray("DEFAULT good\n");
    QTest::newRow("the user's lpoptions before the system's")
        << QByteArray() << QByteArray("Default good\n") << QByteArray("Default refusing\n");
    QTest::newRow("PRINTER before lpoptions") << QByteArray("good") << QByteArray("Default refusing\n") << QByteArray();
    QTest::newRow("PRINTER=lp chooses nothing") << QByteArray("lp") << QByteArray("Default good\n") << QByteArray();
}

// The printer the user chose as lp finds it, not the print system's default (which here
// refuses jobs), gets the page, and nothing is told.
void TestPrintSystem::printsOnThePrinterTheUserChose()
{
    QFETCH(QByteArray, printerVariable);
    QFETCH(QByteArray, usersOptions);
    QFETCH(QByteArray, systemsOptions);
    QVERIFY(scheduler->tool("lpadmin", {"-d", "refusing"}));
    const QString userHome = scratch.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u'/', u'_'));
    const QString settings = userHome + QStringLiteral("-etc");
    QVERIFY(QDir().mkpath(userHome) && QDir().mkpath(settings));
    if (!usersOptions.isEmpty())
        writeFile(userHome + QStringLiteral("/.cups/lpoptions"), usersOptions);
    if (!systemsOptions.isEmpty())
        writeFile(settings + QStringLiteral("/lpoptions"), systemsOptions);
    qputenv("HOME", QFile::encodeName(userHome));
    qputenv("CUPS_SERVERROOT", QFile::encodeName(settings));
    if (!printerVariable.isEmpty())
        qputenv("PRINTER", printerVariable);
    QFile::remove(scheduler->outFile("good"));
    clickPrint(false);
    QTRY_VERIFY_WITH_TIMEOUT(printedOn("good") || !hooks.messages.isEmpty(), 20000);
    QTest::qWait(500);
    QCOMPARE(hooks.messages, QStringList());
    QVERIFY(printedOn("good"));
}

void TestPrintSystem::whatStandsInTheWayIsTold_data()
{
    QTest::addColumn<QString>("server"); // "none", "refusing", "empty", or the scheduler's
    QTest::addColumn<QByteArray>("lpdest");
    QTest::addColumn<QByteArray>("usersOptions");
    QTest::addColumn<bool>("small");
    QTest::addColumn<QString>("message");
    QTest::newRow("no scheduler at the socket")
        << "none" << QByteArray() << QByteArray() << true
        << "印刷システムにつながりません（No such file or directory）。印刷できませんでした。";
    QTest::newRow("nobody listening at the socket")
        << "refusing" << QByteArray() << QByteArray() << false
        << "印刷システムにつながりません（Connection refused）。印刷できませんでした。";
    QTest::newRow("nobody listening, the printer named by LPDEST")
        << "refusing" << QByteArray("good") << QByteArray() << false
        << "プリンター「good」: 印刷できませんでした。印刷システムにつながりません（Connection refused）。";
    QTest::newRow("LPDEST naming no queue") << "" << QByteArray("nosuch") << QByteArray() << true
                                            << "プリンター「nosuch」がありません。";
    QTest::newRow("~/.cups/lpoptions naming no queue")
        << "" << QByteArray() << QByteArray("Default gone/mine\n") << false << "プリンター「gone/mine」がありません。";
    QTest::newRow("no printer at all") << "empty" << QByteArray() << QByteArray() << true
                                       << "プリンターが見つかりません。印刷できませんでした。";
}

// Each in its own words, once, on the board as it stood; and so again once it has closed.
void TestPrintSystem::whatStandsInTheWayIsTold()
{
    QFETCH(QString, server);
    QFETCH(QByteArray, lpdest);
    QFETCH(QByteArray, usersOptions);
    QFETCH(bool, small);
    QFETCH(QString, message);
    const RefusingSocket refusing(scheduler->path("refusing.sock"));
    QVERIFY(refusing.bound());
    if (server == QLatin1String("none"))
        qputenv("CUPS_SERVER", scheduler->path("nobody.sock").toUtf8());
    else if (server == QLatin1String("refusing"))
        qputenv("CUPS_SERVER", scheduler->path("refusing.sock").toUtf8());
    else if (server == QLatin1String("empty"))
        qputenv("CUPS_SERVER", empty->socket().toUtf8());
    else
        QVERIFY(scheduler->tool("lpadmin", {"-d", "good"}));
    if (!lpdest.isEmpty())
        qputenv("LPDEST", lpdest);
    const QString userHome = scratch.filePath(QStringLiteral("home-") + QString::number(qHash(message)));
    QVERIFY(QDir().mkpath(userHome));
    if (!usersOptions.isEmpty())
        writeFile(userHome + QStringLiteral("/.cups/lpoptions"), usersOptions);
    qputenv("HOME", QFile::encodeName(userHome));
    QString told;
    printForTheMessage(small, told);
    QCOMPARE(told, message);
    printAgainForTheSame(small);
}

// Every answer of the print system comes 1.5 s late, a job takes several requests and
// their answers, and each answer comes within the bound of its own request: the page
// prints, nothing is told, and no job is left in the queue.
void TestPrintSystem::aSlowPrintSystemPrints()
{
    QVERIFY(scheduler->tool("lpadmin", {"-d", "good"}));
    SlowProxy proxy(scheduler->path("slow.sock"), scheduler->socket(), 1500);
    QVERIFY(proxy.listening());
    qputenv("CUPS_SERVER", proxy.path().toUtf8());
    // The bounds each answer must come within (4 s a request, 12 s of the program's silence),
    // with the room a busy machine needs beside the 1.5 s.
    qputenv("MIRELDA_PRINT_REQUEST_MS", QByteArray::number(testsupport::roomFor(4000)));
    qputenv("MIRELDA_PRINT_SILENCE_MS", QByteArray::number(testsupport::roomFor(12000)));
    QFile::remove(scheduler->outFile("good"));
    clickPrint(false);
    QTRY_VERIFY_WITH_TIMEOUT(printedOn("good") || !hooks.messages.isEmpty(), 90000);
    QCOMPARE(hooks.messages, QStringList());
    QVERIFY(scheduler->tool("lpstat", {"-o"}));
    QCOMPARE(scheduler->lastOutput().trimmed(), QString());
    // The print program's last requests to the stand-in: nothing is told after them either.
    QTRY_COMPARE_WITH_TIMEOUT(signalPrintPrograms(0), 0, 30000);
    QCOMPARE(hooks.messages, QStringList());
}

void TestPrintSystem::aSchedulerWithoutHistory_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("message"); // empty when the page prints
    QTest::newRow("the page prints") << "good" << "";
    QTest::newRow("the backend fails") << "late" << "プリンター「late」: 印刷できませんでした。paper jam";
}

// A scheduler that forgets each job as it ends (PreserveJobHistory No): how the job ended
// is still learnt, and told as before.
void TestPrintSystem::aSchedulerWithoutHistory()
{
    QFETCH(QString, queue);
    QFETCH(QString, message);
    QVERIFY(forgetful->tool("lpadmin", {"-d", queue}));
    qputenv("CUPS_SERVER", forgetful->socket().toUtf8());
    QFile::remove(forgetful->outFile(queue));
    clickPrint(false);
    if (message.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(printedOn(queue, forgetful.get()) || !hooks.messages.isEmpty(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(signalPrintPrograms(0), 0, 10000); // it has told all it had to
        QCOMPARE(hooks.messages, QStringList());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!hooks.messages.isEmpty(), 20000);
        QTest::qWait(500);
        QCOMPARE(hooks.messages, QStringList{message});
        printAgainForTheSame(false);
    }
}

void TestPrintSystem::aPrintProgramLostAfterTheHandOver_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("message");
    QTest::newRow("stopped, resumed while the message is up")
        << int(SIGSTOP) << "プリンター「slow」: 印刷されたかどうか確かめられませんでした。印刷のプログラムが応答しません。";
    QTest::newRow("killed") << int(SIGKILL)
                            << "プリンター「slow」: 印刷されたかどうか確かめられませんでした。印刷のプログラムが途中で終わりました。";
}

// The print system holds the whole page when the print program stops or dies: the page
// comes out, and what is told is that this is not known, not that it did not print. A
// stopped program is ended once it is silent past its bound, before the message: the user
// who resumes it meanwhile changes nothing. Once the message has closed, the same again.
void TestPrintSystem::aPrintProgramLostAfterTheHandOver()
{
    QFETCH(int, signal);
    QFETCH(QString, message);
    constexpr int SilenceMs = 5000;
    qputenv("MIRELDA_PRINT_SILENCE_MS", QByteArray::number(SilenceMs));
    QVERIFY(scheduler->tool("lpadmin", {"-d", "slow"}));
    const QString started = scheduler->path("out") + QStringLiteral("/slow.started");
    for (int print = 1; print <= 2; ++print) {
        QFile::remove(started);
        QFile::remove(scheduler->outFile("slow"));
        clickPrint(false);
        // The backend runs once the scheduler holds the whole page.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started), 20000);
        QCOMPARE(hooks.messages.size(), print - 1);
        QElapsedTimer clock;
        clock.start();
        qint64 took = -1;
        hooks.onMessage = [&](const QString&) {
            took = clock.elapsed();
            if (signal == SIGSTOP)
                signalPrintPrograms(SIGCONT);
        };
        QCOMPARE(signalPrintPrograms(signal), 1);
        QTRY_VERIFY_WITH_TIMEOUT(hooks.messages.size() == print, SilenceMs + 20000);
        QTest::qWait(300);
        hooks.onMessage = nullptr;
        QCOMPARE(hooks.messages, QStringList(print, message));
        if (signal == SIGSTOP) // told once the program was silent past its bound, and ended
            QVERIFY2(took >= 0 && took < SilenceMs + 15000, qPrintable(QString::number(took)));
        QTRY_COMPARE_WITH_TIMEOUT(signalPrintPrograms(0), 0, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(printedOn("slow"), 20000);
    }
}

// The print system falls silent once it holds the whole page, and prints it: what is told
// is that it is not known whether the page printed. Once the message has closed, the same
// again through another stand-in.
void TestPrintSystem::aPrintSystemSilentAfterTheHandOver()
{
    qputenv("MIRELDA_PRINT_FOLLOW_SILENCE_MS", "3000");
    QVERIFY(scheduler->tool("lpadmin", {"-d", "slow"}));
    const QString started = scheduler->path("out") + QStringLiteral("/slow.started");
    for (const char* socket : {"silent.sock", "silent2.sock"}) {
        SlowProxy proxy(scheduler->path(socket), scheduler->socket(), 0);
        QVERIFY(proxy.listening());
        qputenv("CUPS_SERVER", proxy.path().toUtf8());
        const qsizetype earlier = hooks.messages.size();
        QFile::remove(started);
        QFile::remove(scheduler->outFile("slow"));
        clickPrint(false);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started), 20000);
        proxy.fallSilent();
        QCOMPARE(hooks.messages.size(), earlier);
        // Its silence outlasts the follow's bound and one more request's. The program ends by
        // itself after its last word, its last requests bounded too, while the message is up.
        QTRY_VERIFY_WITH_TIMEOUT(hooks.messages.size() > earlier, 60000);
        QTest::qWait(300);
        QCOMPARE(hooks.messages.mid(earlier),
                 QStringList{"プリンター「slow」: 印刷されたかどうか確かめられませんでした。印刷システムが応答しません。"});
        QTRY_VERIFY_WITH_TIMEOUT(printedOn("slow"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(signalPrintPrograms(0), 0, 20000);
        QCOMPARE(hooks.messages.size(), earlier + 1);
    }
}

QTEST_MAIN(TestPrintSystem)
#include "TestPrintSystem.moc"
