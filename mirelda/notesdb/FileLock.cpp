#include "mirelda/notesdb/FileLock.h"

#include "mirelda/notesdb/MdbReader.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirelda::notesdb {

namespace {

int &lockWaitOverride()
{
    static int ms = -1;
    return ms;
}

void ring(int) {}

// The quiet handler of the waits' clock, put in place while any wait needs it: reads in
// several threads may wait at once, and the program's own handler comes back after the last.
class AlarmHandler {
public:
    bool take()
    {
        const std::lock_guard lock(mutex_);
        if (users_ == 0) {
            struct sigaction quiet {};
            quiet.sa_handler = ring; // no SA_RESTART: the wait returns when the clock rings
            sigemptyset(&quiet.sa_mask);
            if (::sigaction(SIGALRM, &quiet, &old_) != 0)
                return false;
        }
        ++users_;
        return true;
    }
    void give()
    {
        const std::lock_guard lock(mutex_);
        if (--users_ == 0)
            ::sigaction(SIGALRM, &old_, nullptr);
    }

private:
    std::mutex mutex_;
    int users_ = 0;
    struct sigaction old_ {};
};

AlarmHandler &alarmHandler()
{
    static AlarmHandler handler;
    return handler;
}

// Waits in the system's queue for the lock, so that it is ours as soon as the holder lets go (a
// writer that only looked now and then would find it taken again by a writer editing row after
// row). A clock of this thread's own ends the wait after `ms`.
bool waitForLock(int fd, struct flock &whole, int ms)
{
    if (!alarmHandler().take())
        return false;
    sigset_t alarm;
    sigset_t oldMask;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    ::pthread_sigmask(SIG_UNBLOCK, &alarm, &oldMask);
    bool held = false;
    sigevent event {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = SIGALRM;
    event._sigev_un._tid = ::gettid();
    timer_t clock;
    if (::timer_create(CLOCK_MONOTONIC, &event, &clock) == 0) {
        // It rings again and again after the first time, in case the first came just before
        // the wait began.
        itimerspec when {};
        when.it_value = timespec{ms / 1000, long(ms % 1000) * 1000000};
        when.it_interval = timespec{0, 50 * 1000000};
        ::timer_settime(clock, 0, &when, nullptr);
        const QDeadlineTimer deadline(ms);
        for (;;) {
            if (::fcntl(fd, F_OFD_SETLKW, &whole) == 0) {
                held = true;
                break;
            }
            if (errno != EINTR || deadline.hasExpired())
                break;
        }
        ::timer_delete(clock);
    }
    ::pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    alarmHandler().give();
    return held;
}

} // namespace

FileLock::FileLock(const QString &path, Kind kind, int waitMs)
{
    const QByteArray name = QFile::encodeName(path);
    if (kind == Exclusive) {
        fd_ = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    } else {
        // Opened without waiting, whatever stands under the name (a pipe would wait for its
        // writer), and kept only for a plain file.
        fd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        struct stat st {};
        if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    if (fd_ < 0)
        return;
    state_ = Unavailable;
    struct flock whole {};
    whole.l_type = kind == Exclusive ? F_WRLCK : F_RDLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd_, F_OFD_SETLK, &whole) == 0) {
        state_ = Held;
        return;
    }
    if (errno != EAGAIN && errno != EACCES)
        return;
    // The wait may be long: the windows go on painting meanwhile.
    bool held = false;
    if (waitMs > 0)
        waitHoldingInput([&] { held = waitForLock(fd_, whole, waitMs); });
    state_ = held ? Held : InUse;
}

FileLock::~FileLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int lockWaitMs()
{
    return lockWaitOverride() >= 0 ? lockWaitOverride() : LockWaitMs;
}

namespace testing {

void setLockWaitMs(int ms)
{
    lockWaitOverride() = ms;
}

} // namespace testing

} // namespace mirelda::notesdb
