// Copies of the notes database fixtures in a temporary folder, and mdb-export as a second reader.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace notesfixtures {

inline QString fixture(const QString &name)
{
    return QStringLiteral(NOTES_FIXTURE_DIR "/") + name;
}

// The ten note codes in the order the fixtures use them.
inline const QStringList NoteCodes = {"ＺｍＳ", "Ｚｍ", "ＺＭ", "Ｓ", "Ｍ", "Ｈ", "Ｆ２", "初", "ペラ", "展示Ａ"};

// The 250-character note of the fixtures: the codes nine times, the last one replaced by Ｚｍ.
inline const QString LongNote = [] {
    QStringList all;
    for (int round = 0; round < 9; ++round)
        all << NoteCodes;
    all.last() = QStringLiteral("Ｚｍ");
    return all.join(u' ');
}();

// A data table over the damaged fixtures, which crashed or froze the notes read or read as a
// sound file with a note gone: column "file", the fixture's name under damaged/.
inline void addDamagedFixtureRows()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("Jet 3 table definition") << "damaged/crash-jet3-tdef.mdb";
    QTest::newRow("Jet 4 catalog page") << "damaged/crash-jet4-catalog.mdb";
    QTest::newRow("Jet 3 file cut short") << "damaged/hang-jet3-truncated.mdb";
    QTest::newRow("memo page zeroed") << "damaged/silent-jet4-memo-zeroed.mdb";
    QTest::newRow("memo chain looped") << "damaged/silent-jet4-memo-looped.mdb";
    QTest::newRow("memo row deleted") << "damaged/silent-jet4-memo-deleted.mdb";
}

// The fixtures the notes tests read, every one in the repository: a missing one fails the
// suite by name, never skips it.
inline QString missingFixtures()
{
    static const QStringList all = {
        "sensyu-jet4.mdb", "sensyu-jet4-text.mdb", "sensyu-jet4-memo.mdb", "sensyu-jet4-large.mdb",
        "sensyu-jet4-six.mdb", "jet3-sample.mdb", "jet3-index-sample.mdb",
        "damaged/crash-jet3-tdef.mdb", "damaged/crash-jet4-catalog.mdb", "damaged/hang-jet3-truncated.mdb",
        "damaged/silent-jet4-memo-zeroed.mdb", "damaged/silent-jet4-memo-looped.mdb",
        "damaged/silent-jet4-memo-deleted.mdb"};
    QStringList missing;
    for (const QString &name : all)
        if (!QFileInfo(fixture(name)).isFile())
            missing << fixture(name);
    return missing.isEmpty() ? QString() : QStringLiteral("notes fixtures missing: ") + missing.join(u", ");
}

#define VERIFY_NOTES_FIXTURES() \
    do { \
        const QString missing = notesfixtures::missingFixtures(); \
        QVERIFY2(missing.isEmpty(), qPrintable(missing)); \
    } while (false)

// A writable copy of a fixture inside `dir`.
inline QString copyOf(const QTemporaryDir &dir, const QString &name, const QString &as = QString())
{
    const QString target = dir.filePath(as.isEmpty() ? name : as);
    QFile::remove(target);
    if (!QFile::copy(fixture(name), target))
        return {};
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return target;
}

inline QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One CSV line of mdb-export split into its fields (quotes removed).
inline QStringList splitCsv(const QString &line)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line[i];
        if (quoted) {
            if (ch == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                cur += u'"';
                ++i;
            } else if (ch == u'"') {
                quoted = false;
            } else {
                cur += ch;
            }
        } else if (ch == u'"') {
            quoted = true;
        } else if (ch == u',') {
            out << cur;
            cur.clear();
        } else {
            cur += ch;
        }
    }
    out << cur;
    return out;
}

// The table as mdb-export prints it: the header line, then one list of fields per row.
inline QList<QStringList> mdbExport(const QString &path, const QString &table)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MDB_JET3_CHARSET"), QStringLiteral("CP932"));
    env.insert(QStringLiteral("MDB_ICONV"), QStringLiteral("UTF-8"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("mdb-export"), {path, table});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QList<QStringList> rows;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines)
        rows << splitCsv(line);
    return rows;
}

// Another program holding a write lock on the file until release(): the edit's lock over the
// whole file, or one byte as another program takes it.
class LockHolder {
public:
    LockHolder(const QString &path, bool wholeFile)
    {
        const QByteArray name = QFile::encodeName(path);
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(name.constData(), O_RDWR);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            if (!wholeFile) {
                lock.l_start = 4096 * 27;
                lock.l_len = 1;
            }
            const char ok = fd >= 0 && ::fcntl(fd, wholeFile ? F_OFD_SETLK : F_SETLK, &lock) == 0 ? '1' : '0';
            if (::write(ready[1], &ok, 1) != 1)
                ::_exit(1);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char ok = 0;
        held_ = pid_ > 0 && ::read(ready[0], &ok, 1) == 1 && ok == '1';
        ::close(ready[0]);
    }
    ~LockHolder() { release(); }
    bool holds() const { return held_; }
    void release()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
        held_ = false;
    }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

} // namespace notesfixtures
