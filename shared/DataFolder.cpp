/*
 * Finds the suite's data folder and maps fixed Windows paths onto bare file names in it. resolve
 * calls root each time, so the folder is created on first use.
 */
#include "DataFolder.h"
#include "platform/Runtime.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

namespace DataFolder {

QString root()
{
    QString dir = qEnvironmentVariable("MIRELDA_DATA_DIR");
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.local/share/mirelda");
    QDir d(dir);
    if (!d.exists()) {
        if (!QDir().mkpath(dir)) {
            // When errno holds no error, EACCES gives the message its reason.
            const int err = errno;
            platform::fatalFileError(dir, QString::fromLocal8Bit(std::strerror(err ? err : EACCES)));
        }
    }
    return QDir::cleanPath(d.absolutePath());
}

QString resolve(const QString& windowsPath)
{
    static const QString prefix = QStringLiteral("c:\\program files\\");
    QString name = windowsPath;
    if (name.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0)
        name = name.mid(prefix.size());
    // Only a bare file name may reach the folder: nothing can climb out of it.
    name.replace(u'\\', u'/');
    // For example, "C:\Program Files\race\a.dat" loses its prefix, becomes "race/a.dat" and then
    // "a.dat".
    name = name.section(u'/', -1);
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        name = QStringLiteral("_");

    const QString dir = root();
    const QString exact = dir + u'/' + name;
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries = QDir(dir).entryList(QDir::Files);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir + u'/' + e;
    // With no match, the exact path is returned even though no file is there yet.
    return exact;
}

} // namespace DataFolder
