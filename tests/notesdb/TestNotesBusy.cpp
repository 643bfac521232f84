// The notes suites on a machine whose every core is busy: three spinning processes for each core
// the suites may run on, as `nproc` counts them, started before the suites and ended after them.
// A read slowed down by the load is still a sound read, and an edit is still checked and kept.
//
// So that this test does not take the whole machine, it first keeps itself, the spinners and the
// suites to two of the cores it may use (MIRELDA_BUSY_CORES=N for N cores, "all" for every one);
// each spinner ends with the test, and after 15 minutes of work at the most.
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QStringList Suites = {"test_jetformat",     "test_noteslookup",  "test_notesupdate",
                            "test_notesoverflow", "test_notesdamaged", "test_form70"};

// Keeps this process, and all it starts, to `wanted` of the cores it may use (0: all); returns
// how many it may use then.
int keepToCores(int wanted)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return 1;
    if (wanted <= 0 || wanted >= CPU_COUNT(&allowed))
        return CPU_COUNT(&allowed);
    cpu_set_t kept;
    CPU_ZERO(&kept);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < wanted; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &kept);
            ++taken;
        }
    if (::sched_setaffinity(0, sizeof kept, &kept) != 0)
        return CPU_COUNT(&allowed);
    return CPU_COUNT(&kept);
}

pid_t startSpinner()
{
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(0);
    const rlimit cpu{900, 901};
    ::setrlimit(RLIMIT_CPU, &cpu);
    for (unsigned long n = 0;; ++n)
        asm volatile("" : "+r"(n));
}

} // namespace

class TestNotesBusy : public QObject {
    Q_OBJECT

    QList<pid_t> spinners;

private slots:
    void initTestCase()
    {
        const QByteArray setting = qgetenv("MIRELDA_BUSY_CORES");
        const int wanted = setting == "all" ? 0 : setting.isEmpty() ? 2 : setting.toInt();
        const int cores = keepToCores(wanted);
        for (int i = 0; i < 3 * cores; ++i) {
            const pid_t pid = startSpinner();
            QVERIFY(pid > 0);
            spinners << pid;
        }
        qInfo("%d cores, %lld spinning processes", cores, qlonglong(spinners.size()));
    }

    void cleanupTestCase()
    {
        for (pid_t pid : spinners)
            ::kill(pid, SIGKILL);
        for (pid_t pid : spinners)
            ::waitpid(pid, nullptr, 0);
        spinners.clear();
    }

    // All six suites at once, among the spinners; each must pass as on an idle machine.
    void notesSuitesPassUnderLoad()
    {
        QTemporaryDir logs;
        QVERIFY(logs.isValid());
        QList<QProcess *> runs;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_QPA_FONTDIR", "/usr/share/fonts");
        for (const QString &suite : Suites) {
            auto *p = new QProcess(this);
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->setStandardOutputFile(logs.filePath(suite + ".log"));
            p->start(QStringLiteral(NOTES_BUILD_DIR "/tests/notesdb/") + suite, {});
            runs << p;
        }
        QStringList failed;
        for (qsizetype i = 0; i < runs.size(); ++i) {
            QProcess *p = runs[i];
            QVERIFY2(p->waitForStarted(-1), qPrintable(Suites[i] + ": " + p->errorString()));
            p->waitForFinished(-1);
            if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
                QFile log(logs.filePath(Suites[i] + ".log"));
                log.open(QIODevice::ReadOnly);
                QStringList lines;
                for (const QByteArray &line : log.readAll().split('\n'))
                    if (line.startsWith("FAIL") || line.contains("Loc:") || line.startsWith("Totals"))
                        lines << QString::fromUtf8(line);
                failed << Suites[i] + ":\n" + lines.join('\n');
            }
            delete p;
        }
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join("\n")));
    }
};

int main(int argc, char **argv)
{
    // The suites take minutes among the spinners, a sanitizer build's the longest: this test
    // and each suite get half an hour a test function.
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "1800000");
    QCoreApplication app(argc, argv);
    TestNotesBusy test;
    return QTest::qExec(&test, argc, argv);
}
#include "TestNotesBusy.moc"
