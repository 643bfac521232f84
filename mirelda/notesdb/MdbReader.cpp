#include "mirelda/notesdb/MdbReader.h"
#include "mirelda/notesdb/FileLock.h"
#include "mirelda/notesdb/ReaderProtocol.h"
#include "shared/platform/HelperProgram.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace mirelda::notesdb {

namespace {

const QString ReaderName = QStringLiteral("mirelda-notes-reader");

QString &programOverride()
{
    static QString program;
    return program;
}

// A reader process. QProcess reaps its children without telling how much processor time
// they used, and that alone tells a reader that used up its limit from one that another
// program ended.
class Reader {
public:
    Reader() = default;
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;
    ~Reader() { stop(); }

    // Empty on success, else why the program could not be started.
    QString start(const QString &program);
    bool write(const QByteArray &bytes);
    void closeInput() { closeFd(in_); }
    // Takes what the reader has written so far; sets outputClosed() at its end.
    void readInto(QByteArray &stream);
    // Reaps the reader once it has ended; true when it has.
    bool ended();
    bool running() { return pid_ > 0 && !ended(); }
    void stop();

    int outputFd() const { return out_; }
    int exitFd() const { return exit_; }
    bool outputClosed() const { return eof_; }
    // Once ended(): how it ended, and the processor time it used.
    int status() const { return status_; }
    double cpuSeconds() const { return cpu_; }

private:
    static void closeFd(int &fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int exit_ = -1; // readable once the reader has ended
    // The descriptors stay open until stop(), so that none is closed under a watch on it.
    bool eof_ = false;
    bool reaped_ = false;
    int status_ = 0;
    double cpu_ = 0;
};

QString Reader::start(const QString &program)
{
    int inPipe[2] = {-1, -1};
    int outPipe[2] = {-1, -1};
    if (::pipe2(inPipe, O_CLOEXEC) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (::pipe2(outPipe, O_CLOEXEC) != 0) {
        const int e = errno;
        ::close(inPipe[0]);
        ::close(inPipe[1]);
        return QString::fromLocal8Bit(std::strerror(e));
    }
    posix_spawn_file_actions_t files;
    ::posix_spawn_file_actions_init(&files);
    ::posix_spawn_file_actions_adddup2(&files, inPipe[0], STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&files, outPipe[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    ::posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attr, &none);
    ::posix_spawnattr_setsigdefault(&attr, &all);
    ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const QByteArray path = QFile::encodeName(program);
    char *argv[] = {const_cast<char *>(path.constData()), nullptr};
    const int rc = ::posix_spawn(&pid_, path.constData(), &files, &attr, argv, environ);
    ::posix_spawn_file_actions_destroy(&files);
    ::posix_spawnattr_destroy(&attr);
    ::close(inPipe[0]);
    ::close(outPipe[1]);
    in_ = inPipe[1];
    out_ = outPipe[0];
    if (rc != 0) {
        pid_ = -1;
        closeFd(in_);
        closeFd(out_);
        return QString::fromLocal8Bit(std::strerror(rc));
    }
    ::fcntl(out_, F_SETFL, ::fcntl(out_, F_GETFL) | O_NONBLOCK);
    exit_ = int(::syscall(SYS_pidfd_open, pid_, 0));
    return {};
}

// A reader that is gone must not end the caller when its request is written to it: the
// signal that the write raises then is held back in this thread and taken away, whatever
// the program does with it elsewhere.
bool Reader::write(const QByteArray &bytes)
{
    if (in_ < 0)
        return false;
    sigset_t brokenPipe;
    sigset_t old;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &brokenPipe, &old);
    sigset_t pending;
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE);
    const bool written = writeAll(in_, bytes);
    if (!written && errno == EPIPE && !wasPending) {
        const timespec now{0, 0};
        while (::sigtimedwait(&brokenPipe, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return written;
}

void Reader::readInto(QByteArray &stream)
{
    char chunk[65536];
    while (out_ >= 0 && !eof_) {
        const ssize_t n = ::read(out_, chunk, sizeof chunk);
        if (n > 0) {
            stream.append(chunk, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        eof_ = n == 0 || errno != EAGAIN;
        return;
    }
}

bool Reader::ended()
{
    if (reaped_)
        return true;
    if (pid_ <= 0)
        return false;
    int status = 0;
    rusage usage {};
    pid_t r;
    do
        r = ::wait4(pid_, &status, WNOHANG, &usage);
    while (r < 0 && errno == EINTR);
    if (r != pid_)
        return false;
    reaped_ = true;
    status_ = status;
    cpu_ = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    closeFd(exit_);
    return true;
}

void Reader::stop()
{
    closeFd(in_);
    if (pid_ > 0 && !ended()) {
        ::kill(pid_, SIGKILL);
        // A reader held in the kernel by a disk that does not answer ends when the disk does;
        // it is reaped then, without holding up the caller.
        for (int waited = 0; waited < 1000 && !ended(); waited += 10) {
            pollfd p{exit_, POLLIN, 0};
            if (exit_ < 0 || ::poll(&p, 1, 10) < 0)
                ::usleep(10000);
        }
        if (!ended())
            std::thread([pid = pid_] { ::waitpid(pid, nullptr, 0); }).detach();
    }
    closeFd(out_);
    closeFd(exit_);
    pid_ = -1;
}

// A reader started ahead and waiting for its request, so that the start of a process falls
// between two lookups and not into one. Each reader still reads one file and ends. A process
// forked from this one (the tests do) leaves its parent's reader alone.
struct Spare {
    Reader *process = nullptr;
    QString program;
    pid_t owner = 0;
};

Spare &spare()
{
    static Spare s;
    return s;
}

void dropSpare()
{
    Spare &s = spare();
    if (s.process && s.owner == ::getpid())
        delete s.process;
    s.process = nullptr;
}

struct Started {
    std::unique_ptr<Reader> reader;
    QString error;
};

Started startReader(const QString &program)
{
    auto reader = std::make_unique<Reader>();
    QString error = reader->start(program);
    return {error.isEmpty() ? std::move(reader) : nullptr, error};
}

// Only the program's main thread keeps a spare; a read in another thread starts its own.
bool inMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

Started takeReader(const QString &program)
{
    if (!inMainThread())
        return startReader(program);
    Spare &s = spare();
    std::unique_ptr<Reader> reader;
    if (s.process && s.owner == ::getpid() && s.program == program && s.process->running())
        reader.reset(std::exchange(s.process, nullptr));
    dropSpare();
    return reader ? Started{std::move(reader), QString()} : startReader(program);
}

// Starts the next reader once the step that read has ended, so that not even the start of the
// process falls into it.
void keepSpare(const QString &program)
{
    // Without an application there is no end of the run at which to stop it.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || !inMainThread())
        return;
    static const bool stopAtEnd = (qAddPostRoutine(dropSpare), true);
    Q_UNUSED(stopAtEnd);
    QMetaObject::invokeMethod(
        app,
        [program] {
            Spare &s = spare();
            if (s.process && s.owner == ::getpid() && s.program == program && s.process->running())
                return;
            dropSpare();
            s.process = startReader(program).reader.release();
            s.program = program;
            s.owner = ::getpid();
        },
        Qt::QueuedConnection);
}

// The largest stream a file of `size` bytes can give: every stored byte becomes at most three
// bytes of UTF-8, and each field and row carries a few bytes of framing.
qint64 streamLimit(qint64 size)
{
    return 8 * size + (1 << 20);
}

int &backStopOverride()
{
    static int ms = -1;
    return ms;
}

// A larger file is given as much more time as its larger limit of processor time.
int backStopMs(int cpuLimit)
{
    if (backStopOverride() >= 0)
        return backStopOverride();
    return int(qMin<qint64>(INT_MAX, ReadBackStopMs + qint64(cpuLimit - ReaderCpuSeconds) * 4000));
}

int &cpuOverride()
{
    static int seconds = 0;
    return seconds;
}

std::atomic<int> requests{0};

// What the user types or clicks while the main thread waits for a reader: held back, then
// handed to the same receivers in the same order once the read is over. Only the waiting
// loop's own level is held; a window opened inside it takes its input as usual.
class HeldInput : public QObject {
public:
    HeldInput() : level_(QThread::currentThread()->loopLevel() + 1) { QCoreApplication::instance()->installEventFilter(this); }
    ~HeldInput() override
    {
        QCoreApplication::instance()->removeEventFilter(this);
        for (auto &[receiver, event] : held_) {
            if (receiver)
                QCoreApplication::postEvent(receiver, event);
            else
                delete event;
        }
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (QThread::currentThread()->loopLevel() != level_)
            return false;
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // The key is held for its receiver; no shortcut takes it meanwhile.
            event->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            held_.append({QPointer<QObject>(receiver), event->clone()});
            return true;
        default:
            return false;
        }
    }

private:
    int level_;
    QList<std::pair<QPointer<QObject>, QEvent *>> held_;
};

// Waits until the reader has ended, the stream is longer than `limit` or `backStop` ms have
// passed (never with a negative value); true when the reader ended. The main thread keeps
// its events going meanwhile, user input held back; another thread simply waits.
bool waitForReader(Reader &reader, QByteArray &stream, qint64 limit, int backStop)
{
    const QDeadlineTimer deadline = backStop < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(backStop);
    // Without a descriptor that tells the reader's end, its end is looked for this often.
    constexpr int EndPollMs = 20;
    if (!inMainThread()) {
        for (;;) {
            reader.readInto(stream);
            if (stream.size() > limit)
                return false;
            if (reader.ended())
                break;
            if (deadline.hasExpired())
                return false;
            pollfd fds[2];
            nfds_t n = 0;
            if (!reader.outputClosed())
                fds[n++] = pollfd{reader.outputFd(), POLLIN, 0};
            if (reader.exitFd() >= 0)
                fds[n++] = pollfd{reader.exitFd(), POLLIN, 0};
            const qint64 left = deadline.isForever() ? INT_MAX : deadline.remainingTime();
            const int wait = reader.exitFd() >= 0 ? int(qMin<qint64>(left, INT_MAX)) : int(qMin<qint64>(left, EndPollMs));
            ::poll(fds, n, wait);
        }
        reader.readInto(stream);
        return true;
    }
    QEventLoop loop;
    auto check = [&] {
        reader.readInto(stream);
        if (stream.size() > limit || reader.ended())
            loop.quit();
    };
    QSocketNotifier output(reader.outputFd(), QSocketNotifier::Read);
    QObject::connect(&output, &QSocketNotifier::activated, &loop, [&] {
        check();
        // At the end of the stream the descriptor stays readable; the end of the process is
        // what is waited for then.
        if (reader.outputClosed())
            output.setEnabled(false);
    });
    std::optional<QSocketNotifier> exit;
    QTimer endPoll;
    if (reader.exitFd() >= 0) {
        exit.emplace(reader.exitFd(), QSocketNotifier::Read);
        QObject::connect(&*exit, &QSocketNotifier::activated, &loop, check);
    } else {
        QObject::connect(&endPoll, &QTimer::timeout, &loop, check);
        endPoll.start(EndPollMs);
    }
    QTimer clock;
    clock.setSingleShot(true);
    clock.setTimerType(Qt::PreciseTimer);
    QObject::connect(&clock, &QTimer::timeout, &loop, [&] { loop.quit(); });
    if (backStop >= 0)
        clock.start(backStop);
    reader.readInto(stream);
    if (!reader.ended() && stream.size() <= limit) {
        output.setEnabled(!reader.outputClosed());
        HeldInput hold;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    output.setEnabled(false);
    if (exit)
        exit->setEnabled(false);
    reader.readInto(stream);
    return stream.size() <= limit && reader.ended();
}

// What a reader that ended by `signal` after `cpu` seconds of its limit of `limit` says of the
// file. A crash is the file's doing, and so is the limit used up; any other signal came from
// another program (the out-of-memory killer sends SIGKILL), and the file may well be sound.
ReadResult endedBySignal(const QString &path, int signal, double cpu, int limit)
{
    switch (signal) {
    case SIGSEGV:
    case SIGBUS:
    case SIGABRT:
    case SIGFPE:
    case SIGILL:
        return damagedFile(path, QStringLiteral("読み取りが途中で異常終了しました"));
    default:
        break;
    }
    // The limit is enforced on the system's count by clock ticks, which on a busy machine can
    // run well ahead of the exact time the reader's end reports.
    constexpr double TickSlack = 0.75;
    if ((signal == SIGXCPU || signal == SIGKILL) && cpu >= limit * TickSlack)
        return damagedFile(path, QStringLiteral("読み取りが %1 秒の計算時間を使い切っても終わりませんでした").arg(limit));
    return interruptedRead(path);
}

// The reader's answer; anything but a complete stream from a reader that ended normally is a
// damaged file, except a read the back-stop ended, which did not finish, and a reader ended
// by another program, which was interrupted.
ReadResult collect(Reader &reader, const QString &path, int backStop, qint64 fileSize, int cpuLimit)
{
    const qint64 limit = streamLimit(fileSize);
    QByteArray stream;
    const bool finished = waitForReader(reader, stream, limit, backStop);
    if (!finished) {
        reader.stop();
        if (stream.size() > limit)
            return damagedFile(path, QStringLiteral("読み取りの結果がファイルの大きさに合わないほど長くなりました"));
        return unfinishedRead(path, (backStop + 999) / 1000);
    }
    if (WIFSIGNALED(reader.status()))
        return endedBySignal(path, WTERMSIG(reader.status()), reader.cpuSeconds(), cpuLimit);
    const int code = WIFEXITED(reader.status()) ? WEXITSTATUS(reader.status()) : -1;
    if (code != 0)
        return damagedFile(path, QStringLiteral("読み取りが終了コード %1 で終わりました").arg(code));
    std::optional<ReadResult> result = decodeFrames(stream);
    stream.clear();
    if (!result)
        return damagedFile(path, QStringLiteral("読み取りの結果が正しくありません"));
    if (result->table)
        result->table->path = path;
    return std::move(*result);
}

// A file as the system sees it: a change of its contents, or another file in its place,
// changes this.
struct FileState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modified = 0; // ns
    qint64 changed = 0;  // ns, the inode's change time
    bool operator==(const FileState &) const = default;
};

std::optional<FileState> stateOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileState{st.st_dev, st.st_ino, st.st_size, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                     qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

// How often a read that found damage while the file changed is made in all: another program's
// edit takes a moment, and one that goes on longer is told as the file in use.
constexpr int ReadsWhileChanging = 4;

struct Remembered {
    FileState state;
    ReadResult result;
};

// Files that gave the damaged-file warning or whose read did not finish, by path and table.
struct Unreadable {
    QMutex mutex;
    QHash<QString, Remembered> files;
};

Unreadable &unreadable()
{
    static Unreadable u;
    return u;
}

QString keyOf(const QString &path, const QString &table)
{
    return QFileInfo(path).absoluteFilePath() + u'\n' + table.toLower();
}

std::optional<ReadResult> remembered(const QString &key, const FileState &now)
{
    Unreadable &u = unreadable();
    QMutexLocker lock(&u.mutex);
    const auto it = u.files.constFind(key);
    if (it == u.files.cend())
        return std::nullopt;
    if (it->state == now)
        return it->result;
    u.files.remove(key);
    return std::nullopt;
}

void remember(const QString &key, const std::optional<FileState> &before, const std::optional<FileState> &after,
              const ReadResult &result)
{
    Unreadable &u = unreadable();
    QMutexLocker lock(&u.mutex);
    const bool unreadableFile = result.fault == ReadFault::Damaged || result.fault == ReadFault::Unfinished;
    // Only a file that stayed as it was during the read is known by its state.
    if (unreadableFile && before && after && *before == *after)
        u.files.insert(key, Remembered{*before, result});
    else
        u.files.remove(key);
}

} // namespace

QString readerProgram()
{
    if (!programOverride().isEmpty())
        return programOverride();
    return platform::helperProgram(ReaderName, QStringLiteral(MIRELDA_NOTES_READER_BUILD_PATH));
}

void waitHoldingInput(const std::function<void()> &work)
{
    if (!inMainThread()) {
        work();
        return;
    }
    QEventLoop loop;
    // Queued: a quit sent before the loop runs is taken when it does.
    std::thread worker([&] {
        work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    {
        HeldInput hold;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    worker.join();
}

ReadResult readTable(const QString &path, const QString &tableName, ReadWait wait, ReadLock lock)
{
    const QString key = keyOf(path, tableName);
    if (const std::optional<FileState> before = stateOf(path))
        if (std::optional<ReadResult> known = remembered(key, *before))
            return std::move(*known);

    const QString program = readerProgram();
    if (program.isEmpty())
        return readFailure(QStringLiteral("データベース「%1」を読むためのプログラム「%2」が見つかりません。").arg(shownName(path), ReaderName));

    for (int read = 1;; ++read) {
        // No edit of ours, nor of another program that locks, comes between the pages read.
        std::optional<FileLock> shared;
        if (lock == ReadLock::Take) {
            shared.emplace(path, FileLock::Shared, lockWaitMs());
            if (shared->state() == FileLock::InUse)
                return inUseRead(path);
        }
        const std::optional<FileState> start = stateOf(path);
        const qint64 size = start ? qint64(start->size) : QFileInfo(path).size();
        const int cpuLimit = cpuOverride() > 0 ? cpuOverride() : readerCpuSeconds(size);
        const int backStop = wait == ReadWait::ToTheEnd ? -1 : backStopMs(cpuLimit);
        const Started started = takeReader(program);
        if (!started.reader)
            return readFailure(QStringLiteral("データベース「%1」を読むためのプログラム「%2」を起動できません（%3）。")
                                   .arg(shownName(path), ReaderName, started.error));
        Reader &reader = *started.reader;
        // A reader already gone is found so by its end, as any other.
        reader.write(encodeRequest(ReadRequest{path, tableName, cpuLimit}));
        reader.closeInput();
        ++requests;
        ReadResult result = collect(reader, path, backStop, size, cpuLimit);
        const std::optional<FileState> end = stateOf(path);
        // A program that takes no lock changed the file under the read: what it found broken
        // may be a page written and its partner not yet.
        const bool changed = !start || !end || *start != *end;
        if (result.fault == ReadFault::Damaged && changed) {
            if (read < ReadsWhileChanging)
                continue;
            result = inUseRead(path);
        }
        remember(key, start, end, result);
        keepSpare(program);
        return result;
    }
}

namespace testing {

void setReaderProgram(const QString &program)
{
    programOverride() = program;
    dropSpare();
    // What another reader said of a file is no answer for this one.
    forgetUnreadableFiles();
}

void setBackStopMs(int ms)
{
    backStopOverride() = ms;
}

void setReaderCpuSeconds(int seconds)
{
    cpuOverride() = seconds;
    forgetUnreadableFiles();
}

int requestsSent()
{
    return requests;
}

void forgetUnreadableFiles()
{
    Unreadable &u = unreadable();
    QMutexLocker lock(&u.mutex);
    u.files.clear();
}

} // namespace testing

} // namespace mirelda::notesdb
