// What the tests of every program share: a fresh data folder, the beep and message
// hooks, the end of the program caught in a child process, and file bytes.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace testsupport {

// A temporary data folder, set as MIRELDA_DATA_DIR while the object lives.
class DataDir {
public:
    DataDir();
    ~DataDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.path() + u'/' + name; }
    QByteArray bytes(const QString& name) const;
    bool exists(const QString& name) const;
    void write(const QString& name, const QByteArray& bytes) const;
    // Writes singles as 20-byte records from record 1 on.
    void writeSingles(const QString& name, const std::vector<float>& values) const;
    float single(const QString& name, int record) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
    bool m_hadOld;
};

// Beeps are counted and messages captured instead of shown, from the moment this exists.
// A message stays up as a modal message does: an event loop of its own runs, the program's
// timers, processes and sockets with it, until the message is closed.
class Hooks {
public:
    Hooks();
    ~Hooks();
    int beeps() const;
    void resetBeeps();
    QStringList messages; // every message the program showed
    // Runs as each message comes, while it is up.
    std::function<void(const QString&)> onMessage;
    // Looked at while a message is up, which closes once this holds; without it, it closes
    // after `messageMs`. Either way it closes after `longestMessageMs` at the latest, and
    // counts as overdue then.
    std::function<bool()> closeWhen;
    int messageMs = 30;
    int longestMessageMs = 120000;
    int overdue = 0; // messages that closed only at their latest
    // Puts the hooks in place again, after a test let the real message show.
    void install();
};

// How many times longer work takes now than on an idle machine: the load average of the last
// minute over the processors this process may run on, never below 1.
double busyFactor();
// One of the program's own bounds, `ms` on an idle machine, with the room the machine as busy
// as it is now needs: what a test gives a bound it waits for, so that it catches a hang and
// not a busy machine.
int roomFor(int ms);

// Wall time as an idle machine counts it: each stretch divided by how busy the machine was
// meanwhile. A wait bounded by it ends a hang, not a busy machine.
class IdleClock {
public:
    IdleClock();
    qint64 elapsedMs(); // call it as the wait goes on: each call weighs the stretch since the last
private:
    qint64 m_counted = 0;
    qint64 m_last;
};

// The programs called `name` among this process's children, each sent `signal` (0 sends
// none); one that has ended but was not yet waited for counts only with `ended`.
int childPrograms(const QByteArray& name, int signal = 0, bool ended = false);
// For `Hooks::closeWhen`: true once no such child has been left, not even one to be waited
// for, for `graceMs`, in which its end is taken in.
std::function<bool()> onceChildrenEnded(const QByteArray& name, int graceMs = 200);

// Runs `step` in a child copy of the test process. Returns the exit code the program
// ended with through End (or -1 when the step came back without ending the program,
// -2 when the child crashed, -4 when it was still running after `timeoutMs` as an idle
// machine counts them). The child's file writes stay on disk for the parent to read.
int runExpectingEnd(const std::function<void()>& step, int timeoutMs = 20000);

// Every file of a folder, by name (hidden ones too).
QMap<QString, QByteArray> folderFiles(const QString& dir);

// What a child process tells its parent: lines appended to a file as they come, so that a
// run that ends abruptly still leaves what it saw. Copies share one file.
class ChildReport {
public:
    ChildReport();
    QString path() const;
    void add(const QString& line) const;
    QStringList lines() const;
    QString value(const QString& key) const; // the last "key=value" line's value

private:
    std::shared_ptr<QTemporaryDir> m_dir;
};

// Shows the window and makes it active, so that focus and keys reach it.
void showActive(QWidget* w);

// Keys as a user types them into whatever has the focus, each followed by the queued
// steps; '\r' is Enter.
void typeKeys(const QString& keys);
// A left click in the middle of w, then the queued steps.
void click(QWidget* w);

} // namespace testsupport
