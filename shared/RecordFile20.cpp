#include "RecordFile20.h"
#include "DataFolder.h"
#include "platform/Runtime.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <optional>
#include <pthread.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace recordfile {

namespace {

// What a save cut short can leave beside a file: "." + the file's name + this + six
// characters chosen by mkostemp. No other name is ever removed.
constexpr char TemporaryMark[] = ".saving-";
constexpr int TemporaryRandom = 6;

[[noreturn]] void fail(const QString& path, int err)
{
    platform::fatalFileError(path, QString::fromLocal8Bit(std::strerror(err)));
}

[[noreturn]] void refuseSpecial(const QString& path, mode_t mode)
{
    if (S_ISDIR(mode))
        fail(path, EISDIR);
    const char* what = S_ISFIFO(mode) ? "a FIFO" : S_ISSOCK(mode) ? "a socket"
                     : S_ISCHR(mode) || S_ISBLK(mode)               ? "a device"
                                                                   : "a special file";
    platform::fatalFileError(path, QStringLiteral("Not a regular file (%1)").arg(QLatin1String(what)));
}

// Another program holds the file's lock past the time a save waits for it.
[[noreturn]] void failInUse(const QString& path)
{
    platform::fatalFileError(path, QStringLiteral("In use by another program (%1)")
                                       .arg(QString::fromLocal8Bit(std::strerror(EWOULDBLOCK))));
}

// Closes on every way out but the end of the program, which runs no destructor.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Refuses anything but a regular file by what the path names, before it is opened: a
// socket, say, is named as one rather than failing to open. A missing path passes.
void refuseUnlessRegular(const QString& path, const QByteArray& name)
{
    struct stat st {};
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        refuseSpecial(path, st.st_mode);
}

// Opens without waiting on a FIFO or a device, then refuses anything but a regular file
// before a byte moves. A missing file is created empty.
int openRegular(const QString& path, int access, struct stat& st)
{
    const QByteArray name = QFile::encodeName(path);
    refuseUnlessRegular(path, name);
    const int flags = access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = ::open(name.constData(), flags);
    if (fd < 0 && errno == ENOENT)
        fd = ::open(name.constData(), flags | O_CREAT, 0666);
    if (fd < 0)
        fail(path, errno);
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) < 0 || ::fstat(fd, &st) < 0)
        fail(path, errno);
    if (!S_ISREG(st.st_mode))
        refuseSpecial(path, st.st_mode);
    return fd;
}

// The file's bytes from its start, `limit` of them at most: what lies past a table is
// never read.
QByteArray readUpTo(int fd, const QString& path, qsizetype limit)
{
    QByteArray data(limit, '\0');
    qsizetype got = 0;
    while (got < limit) {
        const ssize_t n = ::pread(fd, data.data() + got, size_t(limit - got), off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(path, errno);
        if (n == 0)
            break;
        got += n;
    }
    data.truncate(got);
    return data;
}

// Writes all the bytes; 0, or the reason it stopped.
int writeAll(int fd, const char* p, qsizetype size, off_t at)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, p, size_t(size), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        p += n;
        size -= n;
        at += n;
    }
    return 0;
}

qsizetype tableEnd(int first, size_t records) { return qsizetype(first - 1 + qsizetype(records)) * RecordSize; }

// The file's first bytes with the records laid over them from record `first` on, as long
// as the records reach. With `keepEqual`, a complete record that already holds the value
// is left as it is, unread bytes included.
QByteArray overlay(QByteArray data, int first, const std::vector<QByteArray>& records, bool keepEqual)
{
    const qsizetype end = tableEnd(first, records.size());
    const qsizetype old = data.size();
    if (data.size() < end)
        data.append(QByteArray(end - data.size(), '\0'));
    qsizetype at = qsizetype(first - 1) * RecordSize;
    for (const QByteArray& r : records) {
        if (!(keepEqual && at + RecordSize <= old && std::memcmp(data.constData() + at, r.constData(), 4) == 0))
            std::memcpy(data.data() + at, r.constData(), RecordSize);
        at += RecordSize;
    }
    return data;
}

QByteArray readTable(const QString& path, qsizetype bytes)
{
    struct stat st {};
    Fd fd(openRegular(path, O_RDONLY, st));
    return readUpTo(fd.get(), path, bytes);
}

// The folder of a file's path and the start of its temporary files' names.
std::pair<QByteArray, QByteArray> temporaryPlace(const QByteArray& full)
{
    const qsizetype slash = full.lastIndexOf('/');
    const QByteArray dir = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : full.left(slash);
    return {dir, '.' + full.mid(slash + 1) + TemporaryMark};
}

// Takes the advisory lock every save of a file holds; false where another holds it.
// A file system that cannot lock at all counts as locked: the save goes on as before.
bool tryLock(int fd)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        return errno != EWOULDBLOCK;
    }
}

// Temporary files of a file that a save cut short left behind. One that a save still
// holds locked is that save's own and stays.
void removeLeftovers(const QByteArray& file)
{
    const auto [dir, prefix] = temporaryPlace(file);
    DIR* d = ::opendir(dir.constData());
    if (!d)
        return;
    while (const dirent* e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (name.size() != prefix.size() + TemporaryRandom || !name.startsWith(prefix))
            continue;
        if (!std::all_of(name.begin() + prefix.size(), name.end(),
                         [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }))
            continue;
        const QByteArray leftover = dir + '/' + name;
        Fd fd(::open(leftover.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat held {}, named {};
        if (fd.get() < 0 || ::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode))
            continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue; // a save is writing it
        if (::lstat(leftover.constData(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlink(leftover.constData());
    }
    ::closedir(d);
}

// How long a save waits for another save of the same file, in steps of StepMs.
constexpr int LockSteps = 1000;
constexpr int LockStepMs = 5;

// Opens the file for writing (a missing one is created empty), so that a file the user may
// not write gets its message before anything else happens, and takes the save's lock. A
// second save of the file waits here until the first is done, and then works on the file
// the first one left.
int openForSave(const QString& path, const QByteArray& name, struct stat& st)
{
    for (int step = 0;; ++step) {
        Fd fd(::open(name.constData(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666));
        if (fd.get() < 0)
            fail(path, errno);
        const int fl = ::fcntl(fd.get(), F_GETFL);
        if (fl < 0 || ::fcntl(fd.get(), F_SETFL, fl & ~O_NONBLOCK) < 0 || ::fstat(fd.get(), &st) < 0)
            fail(path, errno);
        if (!S_ISREG(st.st_mode))
            refuseSpecial(path, st.st_mode);
        while (!tryLock(fd.get())) {
            if (++step >= LockSteps)
                failInUse(path);
            ::usleep(LockStepMs * 1000);
        }
        // A save that finished meanwhile may have put a new file in this one's place.
        struct stat now {};
        if (::stat(name.constData(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
            return fd.release();
        if (step >= LockSteps)
            failInUse(path);
    }
}

// The names of a file's extended attributes; nullopt where they cannot be listed.
std::optional<std::vector<QByteArray>> attributeNames(int fd)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? std::optional(std::vector<QByteArray>()) : std::nullopt;
        QByteArray list(size, '\0');
        const ssize_t got = size ? ::flistxattr(fd, list.data(), size_t(size)) : 0;
        if (got < 0 && errno == ERANGE)
            continue; // grew meanwhile
        if (got < 0)
            return std::nullopt;
        std::vector<QByteArray> names;
        for (const QByteArray& n : list.left(got).split('\0'))
            if (!n.isEmpty())
                names.push_back(n);
        return names;
    }
    return std::nullopt;
}

std::optional<QByteArray> attribute(int fd, const QByteArray& name)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::fgetxattr(fd, name.constData(), nullptr, 0);
        if (size < 0)
            return std::nullopt;
        QByteArray value(size, '\0');
        const ssize_t got = size ? ::fgetxattr(fd, name.constData(), value.data(), size_t(size)) : 0;
        if (got < 0 && errno == ERANGE)
            continue;
        if (got < 0)
            return std::nullopt;
        value.truncate(got);
        return value;
    }
    return std::nullopt;
}

// Gives `to` exactly the extended attributes of `from` (the access ACL is one of them):
// each copied, and any the new file got of its own (from the folder's default ACL, say)
// taken away. False where one cannot be.
bool copyAttributes(int from, int to)
{
    const auto names = attributeNames(from);
    if (!names)
        return false;
    for (const QByteArray& n : *names) {
        const auto value = attribute(from, n);
        if (!value || ::fsetxattr(to, n.constData(), value->constData(), size_t(value->size()), 0) != 0)
            return false;
    }
    const auto own = attributeNames(to);
    if (!own)
        return false;
    for (const QByteArray& n : *own)
        if (std::find(names->begin(), names->end(), n) == names->end() && ::fremovexattr(to, n.constData()) != 0)
            return false;
    return true;
}

// A save that would go past the size this process may write stops with EFBIG before a byte
// is written (the signal that would end the program is ignored from its start on).
bool pastSizeLimit(qsizetype end)
{
    rlimit limit{};
    return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && rlim_t(end) > limit.rlim_cur;
}

// The inode flags of a file or folder (synchronous, no dump, no access time, append only...):
// 0 where the file system keeps none, nullopt where they cannot be read.
std::optional<int> inodeFlags(int fd)
{
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0)
        return flags;
    if (errno == ENOTTY || errno == ENOTSUP || errno == EINVAL || errno == ENOSYS)
        return 0;
    return std::nullopt;
}

// A folder whose flags keep a file made in it from being renamed away or removed: a
// temporary file there would stay for good. One that cannot be opened is left to the
// making of the temporary file to find out.
bool keepsWhatIsMade(const QByteArray& dir)
{
    Fd fd(::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    const auto flags = inodeFlags(fd.get());
    return !flags || (*flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
}

bool sameInodeFlags(int a, int b)
{
    const auto x = inodeFlags(a), y = inodeFlags(b);
    return x && y && *x == *y;
}

// Set while the new file is still empty: some flags (no copy-on-write) take only then.
bool copyInodeFlags(int from, int to)
{
    const auto want = inodeFlags(from);
    if (!want)
        return false;
    if (sameInodeFlags(from, to))
        return true;
    int flags = *want;
    return ::ioctl(to, FS_IOC_SETFLAGS, &flags) == 0;
}

enum class Replaced { Done, InPlace };

// Replaces the file by a complete new one made in the folder of its own path `real`, with
// the old one's owner, group, mode, extended attributes and inode flags. InPlace, with
// nothing changed and nothing left beside the file, where the new file cannot be made or
// cannot take all of those, or cannot be written or renamed over the file, whatever the
// reason (a file mounted over its name, a name too long, no room, no node left, a size
// limit below the whole file): an overwrite in place then finds out whether the file itself
// can take the records, where only the bytes that change must fit.
Replaced replaceWhole(const QByteArray& real, int old, const struct stat& was, const QByteArray& data)
{
    if (pastSizeLimit(data.size()))
        return Replaced::InPlace;
    const auto [dir, prefix] = temporaryPlace(real);
    if (keepsWhatIsMade(dir))
        return Replaced::InPlace;
    QByteArray temporary = dir + '/' + prefix + QByteArray(TemporaryRandom, 'X');
    const int made = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (made < 0)
        return Replaced::InPlace;
    Fd fd(made);
    (void)tryLock(fd.get());
    auto giveUp = [&] {
        ::unlink(temporary.constData());
        return Replaced::InPlace;
    };
    if (!copyInodeFlags(old, fd.get()) || writeAll(fd.get(), data.constData(), data.size(), 0) != 0)
        return giveUp();
    // Owner first: a change of owner clears the set-id bits and file capabilities.
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || ((st.st_uid != was.st_uid || st.st_gid != was.st_gid)
                                        && ::fchown(fd.get(), was.st_uid, was.st_gid) != 0))
        return giveUp();
    if (!copyAttributes(old, fd.get()) || ::fchmod(fd.get(), was.st_mode & 07777) != 0 || ::fstat(fd.get(), &st) != 0
        || st.st_uid != was.st_uid || st.st_gid != was.st_gid || (st.st_mode & 07777) != (was.st_mode & 07777))
        return giveUp();
    if (::fsync(fd.get()) != 0 || !sameInodeFlags(old, fd.get())
        || ::rename(temporary.constData(), real.constData()) != 0)
        return giveUp();
    return Replaced::Done;
}

// Holds off the signals that end a program politely (log-out, Ctrl+C, a closed terminal)
// while it lives: one that comes meanwhile, to any thread, takes effect when it ends.
class PoliteSignalsHeld {
public:
    PoliteSignalsHeld()
    {
        for (size_t i = 0; i < Count; ++i)
            s_caught[i] = 0;
        sigset_t set;
        sigemptyset(&set);
        struct sigaction catcher {};
        catcher.sa_handler = &PoliteSignalsHeld::catchSignal;
        catcher.sa_flags = SA_RESTART;
        sigfillset(&catcher.sa_mask);
        for (size_t i = 0; i < Count; ++i) {
            sigaddset(&set, Signals[i]);
            ::sigaction(Signals[i], &catcher, &m_old[i]);
        }
        ::pthread_sigmask(SIG_BLOCK, &set, &m_mask);
    }
    ~PoliteSignalsHeld()
    {
        for (size_t i = 0; i < Count; ++i)
            ::sigaction(Signals[i], &m_old[i], nullptr);
        ::pthread_sigmask(SIG_SETMASK, &m_mask, nullptr); // what came to this thread, now
        for (size_t i = 0; i < Count; ++i)
            if (s_caught[i])
                ::raise(Signals[i]); // what came to another thread
    }
    PoliteSignalsHeld(const PoliteSignalsHeld&) = delete;
    PoliteSignalsHeld& operator=(const PoliteSignalsHeld&) = delete;

private:
    static constexpr size_t Count = 3;
    static constexpr int Signals[Count] = {SIGTERM, SIGINT, SIGHUP};
    static inline volatile sig_atomic_t s_caught[Count] = {};
    static void catchSignal(int sig)
    {
        for (size_t i = 0; i < Count; ++i)
            if (Signals[i] == sig)
                s_caught[i] = 1;
    }
    struct sigaction m_old[Count] {};
    sigset_t m_mask {};
};

// Writes the bytes that change, and only those, into the file itself (through a link, to
// its target): owner, mode, links, holes and every other byte stay as they were.
void overwriteInPlace(const QString& path, int fd, const QByteArray& old, const QByteArray& now)
{
    qsizetype from = 0;
    while (from < old.size() && old[from] == now[from])
        ++from;
    qsizetype to = now.size();
    if (old.size() == now.size())
        while (to > from && old[to - 1] == now[to - 1])
            --to;
    if (from == to)
        return;
    // Room for the whole range first (holes filled, the file extended), and the range within
    // the size this process may write, so that a full disk or a size limit stops the save
    // before a record is touched rather than halfway.
    if (pastSizeLimit(to))
        fail(path, EFBIG);
    if (const int err = ::posix_fallocate(fd, off_t(from), off_t(to - from)); err != 0)
        fail(path, err);
    int err = 0;
    {
        // Only SIGKILL or a power cut can stop the write between its pages.
        PoliteSignalsHeld held;
        err = writeAll(fd, now.constData() + from, to - from, off_t(from));
        if (err == 0 && ::fsync(fd) != 0)
            err = errno;
    }
    if (err != 0)
        fail(path, err);
}

// A rename keeps everything only for a file of its own, with one name, owned by whoever
// saves, and holding nothing past the records; anything else is written in place. Through
// a symbolic link the file it names is replaced in its own folder, and the link stays.
void save(const QString& path, int first, const std::vector<QByteArray>& records, bool keepEqual)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat entry {};
    const bool exists = ::lstat(name.constData(), &entry) == 0;
    if (!exists && errno != ENOENT)
        fail(path, errno);
    // Nothing but a regular file is opened for writing, not even for a moment.
    refuseUnlessRegular(path, name);

    struct stat st {};
    Fd fd(openForSave(path, name, st));
    QByteArray real = name;
    if (exists && S_ISLNK(entry.st_mode)) {
        char* resolved = ::realpath(name.constData(), nullptr);
        real = resolved ? QByteArray(resolved) : QByteArray();
        std::free(resolved);
    }
    removeLeftovers(name);
    if (!real.isEmpty() && real != name)
        removeLeftovers(real);

    const qsizetype end = tableEnd(first, records.size());
    const QByteArray old = readUpTo(fd.get(), path, end);
    const QByteArray now = overlay(old, first, records, keepEqual);
    if (now == old)
        return; // nothing to write, even on a full disk
    const bool replaceable = !real.isEmpty() && st.st_nlink == 1 && st.st_size <= end
                             && (::geteuid() == 0 || st.st_uid == ::geteuid());
    if (replaceable && replaceWhole(real, fd.get(), st, now) == Replaced::Done)
        return;
    overwriteInPlace(path, fd.get(), old, now);
    if (::close(fd.release()) != 0)
        fail(path, errno);
}

} // namespace

QByteArray singleRecord(float v)
{
    QByteArray r(RecordSize, '\0');
    quint32 bits;
    std::memcpy(&bits, &v, sizeof bits);
    qToLittleEndian(bits, r.data());
    return r;
}

float singleAt(const QByteArray& file, int record)
{
    const qsizetype at = qsizetype(record - 1) * RecordSize;
    if (record < 1 || at + 4 > file.size())
        return 0.0f; // past the end, or a partial last record
    const quint32 bits = qFromLittleEndian<quint32>(file.constData() + at);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::vector<float> readSingles(const QString& windowsPath, int first, int count)
{
    count = std::max(count, 0);
    const QByteArray data = readTable(DataFolder::resolve(windowsPath), tableEnd(first, size_t(count)));
    std::vector<float> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out[size_t(i)] = singleAt(data, first + i);
    return out;
}

void writeSingles(const QString& windowsPath, int first, const std::vector<float>& values)
{
    std::vector<QByteArray> records;
    records.reserve(values.size());
    for (float v : values)
        records.push_back(singleRecord(v));
    save(DataFolder::resolve(windowsPath), first, records, false);
}

void updateSingles(const QString& windowsPath, int first, const std::vector<float>& values)
{
    std::vector<QByteArray> records;
    records.reserve(values.size());
    for (float v : values)
        records.push_back(singleRecord(v));
    save(DataFolder::resolve(windowsPath), first, records, true);
}

std::vector<std::string> readStrings(const QString& windowsPath, int first, int count)
{
    count = std::max(count, 0);
    const QByteArray data = readTable(DataFolder::resolve(windowsPath), tableEnd(first, size_t(count)));
    std::vector<std::string> out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        std::string s(SnTextSize, ' ');
        const qsizetype at = qsizetype(first - 1 + i) * RecordSize;
        for (int k = 0; k < SnTextSize; ++k)
            if (at + k < data.size())
                s[size_t(k)] = data[at + k];
        out.push_back(s);
    }
    return out;
}

void writeStrings(const QString& windowsPath, int first, const std::vector<std::string>& values)
{
    std::vector<QByteArray> records;
    records.reserve(values.size());
    for (const std::string& v : values) {
        QByteArray r(RecordSize, '\0');
        for (int k = 0; k < SnTextSize; ++k)
            r[k] = k < int(v.size()) ? v[size_t(k)] : ' ';
        records.push_back(r);
    }
    save(DataFolder::resolve(windowsPath), first, records, false);
}

} // namespace recordfile
