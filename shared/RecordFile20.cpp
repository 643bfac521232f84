#include "RecordFile20.h"
#include "DataFolder.h"
#include "platform/Runtime.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

// Opens without waiting on a FIFO or a device, then refuses anything but a regular file
// before a byte moves. A missing file is created empty.
int openRegular(const QString& path, int access, struct stat& st)
{
    const QByteArray name = QFile::encodeName(path);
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

void writeAll(int fd, const char* p, qsizetype size, off_t at, const QString& path, const char* temporary = nullptr)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, p, size_t(size), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : EIO;
            if (temporary)
                ::unlink(temporary);
            fail(path, err);
        }
        p += n;
        size -= n;
        at += n;
    }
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

// The folder of `path` and the start of its temporary files' names.
std::pair<QByteArray, QByteArray> temporaryPlace(const QString& path)
{
    const QByteArray full = QFile::encodeName(path);
    const qsizetype slash = full.lastIndexOf('/');
    const QByteArray dir = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : full.left(slash);
    return {dir, '.' + full.mid(slash + 1) + TemporaryMark};
}

// Temporary files of `path` that a save cut short left behind.
void removeLeftovers(const QString& path)
{
    const auto [dir, prefix] = temporaryPlace(path);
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
        struct stat st {};
        if (::lstat(leftover.constData(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(leftover.constData());
    }
    ::closedir(d);
}

mode_t creationMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Replaces the file by a complete new one. False, with nothing changed, where the new
// file could not be made here or could not take the old one's owner, group and mode:
// then only an overwrite in place keeps them.
bool replaceWhole(const QString& path, int first, const std::vector<QByteArray>& records, bool keepEqual,
                  const struct stat* was)
{
    const qsizetype end = tableEnd(first, records.size());
    QByteArray data;
    if (was) {
        struct stat st {};
        Fd fd(openRegular(path, O_RDONLY, st));
        if (st.st_dev != was->st_dev || st.st_ino != was->st_ino || st.st_size > end)
            return false; // changed meanwhile
        data = readUpTo(fd.get(), path, end);
    }
    data = overlay(data, first, records, keepEqual);

    const auto [dir, prefix] = temporaryPlace(path);
    QByteArray temporary = dir + '/' + prefix + QByteArray(TemporaryRandom, 'X');
    const int made = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (made < 0) {
        if (errno == EACCES || errno == EPERM || errno == EROFS)
            return false;
        fail(path, errno);
    }
    Fd fd(made);
    const bool kept = was ? (was->st_uid == ::geteuid() && was->st_gid == ::getegid())
                                || ::fchown(fd.get(), was->st_uid, was->st_gid) == 0
                          : true;
    if (!kept || ::fchmod(fd.get(), was ? was->st_mode & 07777 : creationMode()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    writeAll(fd.get(), data.constData(), data.size(), 0, path, temporary.constData());
    if (::fsync(fd.get()) != 0 || ::close(fd.release()) != 0
        || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        const int err = errno;
        ::unlink(temporary.constData());
        fail(path, err);
    }
    return true;
}

// Writes the bytes that change, and only those, into the file itself (through a link, to
// its target): owner, mode, links, holes and every other byte stay as they were.
void overwriteInPlace(const QString& path, int first, const std::vector<QByteArray>& records, bool keepEqual)
{
    const qsizetype end = tableEnd(first, records.size());
    struct stat st {};
    Fd fd(openRegular(path, O_RDWR, st));
    const QByteArray old = readUpTo(fd.get(), path, end);
    const QByteArray now = overlay(old, first, records, keepEqual);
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
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && rlim_t(to) > limit.rlim_cur)
        fail(path, EFBIG);
    if (const int err = ::posix_fallocate(fd.get(), off_t(from), off_t(to - from)); err != 0)
        fail(path, err);
    writeAll(fd.get(), now.constData() + from, to - from, off_t(from), path);
    if (::fsync(fd.get()) != 0 || ::close(fd.release()) != 0)
        fail(path, errno);
}

// A rename keeps everything only for a file of its own, with one name, owned by whoever
// saves, and holding nothing past the records; anything else is written in place.
void save(const QString& path, int first, const std::vector<QByteArray>& records, bool keepEqual)
{
    removeLeftovers(path);
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    const bool exists = ::lstat(name.constData(), &st) == 0;
    if (!exists && errno != ENOENT)
        fail(path, errno);
    // Nothing but a regular file is opened for writing, not even for a moment.
    struct stat target = st;
    if (exists && (!S_ISLNK(st.st_mode) || ::stat(name.constData(), &target) == 0) && !S_ISREG(target.st_mode))
        refuseSpecial(path, target.st_mode);
    const bool replaceable = !exists
                             || (S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_size <= tableEnd(first, records.size())
                                 && (::geteuid() == 0 || st.st_uid == ::geteuid()));
    if (replaceable && replaceWhole(path, first, records, keepEqual, exists ? &st : nullptr))
        return;
    overwriteInPlace(path, first, records, keepEqual);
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
