#include "TestSupport.h"

#include <RecordFile20.h>
#include <platform/Controls.h>
#include <platform/Runtime.h>

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QWidget>

#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <thread>

namespace testsupport {

DataDir::DataDir()
{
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
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool DataDir::exists(const QString& name) const { return QFile::exists(file(name)); }

void DataDir::write(const QString& name, const QByteArray& bytes) const
{
    QFile f(file(name));
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

void DataDir::writeSingles(const QString& name, const std::vector<float>& values) const
{
    QByteArray all;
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
    platform::setBeepHook([] {});
    platform::setMessageHook([this](platform::MessageKind, const QString& text) { messages << text; });
}

Hooks::~Hooks()
{
    platform::setBeepHook(nullptr);
    platform::setMessageHook(nullptr);
}

int Hooks::beeps() const { return platform::beepCount(); }
void Hooks::resetBeeps() { platform::resetBeepCount(); }

int runExpectingEnd(const std::function<void()>& step, int timeoutMs)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0) {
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
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            break;
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs)) {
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

void showActive(QWidget* w)
{
    w->show();
    w->raise();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    (void)QTest::qWaitForWindowActive(w, 2000);
    platform::settle();
}

} // namespace testsupport
