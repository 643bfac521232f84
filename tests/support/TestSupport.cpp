/*
 * Shared helpers for the program tests. DataDir points MIRELDA_DATA_DIR at a temporary folder and
 * restores the variable afterwards; Hooks replaces the platform's beep and message handlers;
 * runExpectingEnd forks so that a program end can be observed from outside. busyFactor, roomFor
 * and IdleClock scale time limits by the current load average, so that a wait fails on a hang and
 * not on a loaded machine. ChildReport passes lines from a child through a shared file.
 * showActive, typeKeys and click each run the queued steps with platform::settle after acting.
 */
#include "TestSupport.h"

#include <RecordFile20.h>
#include <platform/Controls.h>
#include <platform/Runtime.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <thread>

namespace testsupport {

DataDir::DataDir()
{
    // Both whether the variable was set and its value are kept, so that the destructor either
    // restores it or removes it.
    m_hadOld = qEnvironmentVariableIsSet("MIRELDA_DATA_DIR");
    m_old = qgetenv("MIRELDA_DATA_DIR");
    qputenv("MIRELDA_DATA_DIR", m_dir.path().toLocal8Bit());
}

DataDir::~DataDir()
{
    if (m_hadOld)
        qputenv("MIRELDA_DATA_DIR", m_old);
    else
        qunsetenv("MIRELDA_DATA_DIR");
}

QByteArray DataDir::bytes(const QString& name) const
{
    QFile f(file(name));
    // A file that cannot be opened gives empty bytes, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool DataDir::exists(const QString& name) const { return QFile::exists(file(name)); }

void DataDir::write(const QString& name, const QByteArray& bytes) const
{
    QFile f(file(name));
    // A file that cannot be opened is not written, and nothing is reported.
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

void DataDir::writeSingles(const QString& name, const std::vector<float>& values) const
{
    QByteArray all;
    // Records are joined in order, so values[0] becomes record 1.
    for (float v : values)
        all += recordfile::singleRecord(v);
    write(name, all);
}

float DataDir::single(const QString& name, int record) const
{
    return recordfile::singleAt(bytes(name), record);
}

Hooks::Hooks()
{
    platform::resetBeepCount();
    install();
}

void Hooks::install()
{
    // The beep hook does nothing, so no sound is made; beeps() reads the platform's own count.
    platform::setBeepHook([] {});
    platform::setMessageHook([this](platform::MessageKind, const QString& text) {
        messages << text;
        if (onMessage)
            onMessage(text);
        // A local event loop stands in for a modal message. A timer polls it every 10 ms, and it
        // quits when closeWhen holds, or after messageMs when closeWhen is not set, or at
        // longestMessageMs regardless.
        QEventLoop loop;
        QElapsedTimer up;
        up.start();
        QTimer look;
        look.setInterval(10);
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            const bool closes = closeWhen ? closeWhen() : up.elapsed() >= messageMs;
            if (closes || up.elapsed() >= longestMessageMs) {
                // Adds 1 only when the longest limit closed the message without its condition
                // holding.
                overdue += !closes;
                loop.quit();
            }
        });
        look.start();
        loop.exec();
    });
}

Hooks::~Hooks()
{
    platform::setBeepHook(nullptr);
    platform::setMessageHook(nullptr);
}

int childPrograms(const QByteArray& name, int signal, bool ended)
{
    int found = 0;
    // The command name in /proc/<pid>/stat is wrapped in parentheses, so matching on "(name)"
    // avoids hits in other fields.
    const QByteArray shown = '(' + name + ')';
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The fields start two characters after the last ')': the state first, then the parent
        // pid. Splitting there copes with names that contain spaces or parentheses.
        const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // "Z": ended, waiting to be waited for.
        if (line.contains(shown) && (ended || after.value(0) != "Z")
            && after.value(1).toLongLong() == QCoreApplication::applicationPid())
            found += signal == 0 || ::kill(pid.toInt(), signal) == 0;
    }
    return found;
}

std::function<bool()> onceChildrenEnded(const QByteArray& name, int graceMs)
{
    // Shared by every call of the returned function, so that the grace period spans polls.
    auto gone = std::make_shared<QElapsedTimer>();
    return [name, graceMs, gone] {
        if (childPrograms(name, 0, true) > 0) {
            // Any child still present, even one not yet waited for, restarts the grace period.
            gone->invalidate();
            return false;
        }
        if (!gone->isValid())
            gone->start();
        return gone->elapsed() >= graceMs;
    };
}

int Hooks::beeps() const { return platform::beepCount(); }
void Hooks::resetBeeps() { platform::resetBeepCount(); }

double busyFactor()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Falls back to one processor when the affinity cannot be read.
    const int cpus = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
    double load[1] = {0};
    // With no load average available, the machine is treated as idle.
    if (::getloadavg(load, 1) != 1)
        return 1.0;
    // For example, a load of 6 on 4 allowed processors gives 1.5, and a load of 2 gives 1.
    return std::max(1.0, load[0] / std::max(cpus, 1));
}

// For example, roomFor(1000) with a factor of 1.5 gives 1500. The product is capped at INT_MAX
// before the conversion.
int roomFor(int ms) { return int(std::min(double(ms) * busyFactor(), double(std::numeric_limits<int>::max()))); }

namespace {

qint64 monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

IdleClock::IdleClock() : m_last(monotonicMs()) {}

qint64 IdleClock::elapsedMs()
{
    // The load is read a few times a second at most: a wait polls far more often.
    if (const qint64 now = monotonicMs(); now - m_last >= 200) {
        // For example, 400 ms of wall time at a factor of 2 adds 200 ms.
        m_counted += qint64(double(now - m_last) / busyFactor());
        m_last = now;
    }
    return m_counted;
}

int runExpectingEnd(const std::function<void()>& step, int timeoutMs)
{
    // Flushing before fork keeps buffered output from being written twice, once by each process.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // In the child, an end exits at once with 100 plus the program's code, so the parent can
        // tell it from 99. For example, End(3) exits with 103, and the parent returns 3.
        platform::setEndHook([](int code) {
            std::fflush(stdout);
            ::_exit(100 + code);
        });
        step();
        platform::settle();
        ::_exit(99); // came back: the program did not end
    }
    if (pid < 0)
        return -3;
    int status = 0;
    IdleClock clock;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            break;
        // The timeout runs on the IdleClock, so a loaded machine gets more wall time before the
        // child is killed.
        if (clock.elapsedMs() > timeoutMs) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -4;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!WIFEXITED(status))
        return -2;
    const int code = WEXITSTATUS(status);
    if (code == 99)
        return -1;
    return code - 100;
}

QMap<QString, QByteArray> folderFiles(const QString& dir)
{
    QMap<QString, QByteArray> all;
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& n : names) {
        QFile f(dir + u'/' + n);
        // A file that cannot be read is kept with a marker instead of being left out, so the list
        // of names stays complete.
        all.insert(n, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
    }
    return all;
}

ChildReport::ChildReport() : m_dir(std::make_shared<QTemporaryDir>())
{
    // A child that drops its privileges must still be able to write here.
    QFile::setPermissions(m_dir->path(), QFileDevice::Permissions(0x7777));
}

QString ChildReport::path() const { return m_dir->path() + QStringLiteral("/report.txt"); }

void ChildReport::add(const QString& line) const
{
    // A child may run under a file size limit meant for the program's own files.
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // The soft limit is raised to the hard limit only for this append; the old limit is put back
    // afterwards.
    const rlimit open{limit.rlim_max, limit.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &open);
    QFile f(path());
    if (f.open(QIODevice::Append))
        f.write(line.toUtf8() + '\n');
    f.close();
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

QStringList ChildReport::lines() const
{
    QFile f(path());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList l = QString::fromUtf8(f.readAll()).split(u'\n');
    // The newline after the last line would otherwise leave an empty last entry.
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

QString ChildReport::value(const QString& key) const
{
    const QString prefix = key + u'=';
    QString v;
    // Later lines overwrite earlier ones, so the last matching line wins; a key that is absent
    // gives an empty string.
    for (const QString& l : lines())
        if (l.startsWith(prefix))
            v = l.mid(prefix.size());
    return v;
}

void showActive(QWidget* w)
{
    w->show();
    w->raise();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    (void)QTest::qWaitForWindowActive(w, 2000);
    platform::settle();
}

void typeKeys(const QString& keys)
{
    for (QChar c : keys) {
        // The focus is looked up before each key, since a key may move it. Typing stops when
        // nothing has the focus.
        QWidget* f = QApplication::focusWidget();
        if (!f)
            return;
        if (c == u'\r')
            QTest::keyClick(f, Qt::Key_Return);
        else
            QTest::keyClick(f, char(c.unicode()));
        platform::settle();
    }
}

void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton);
    platform::settle();
}

} // namespace testsupport
