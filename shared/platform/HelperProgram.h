// Where a helper program of ours lives: beside the program that starts it, or in its install's
// libexec/mirelda; and at the place the build made it only for a program that itself runs
// from that build (tests and the benchmark run from its other folders). An installed program
// never takes a build's copy, which may be of another version, and gone tomorrow.
// QtCore only, for the lean programs too.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace platform {

// The folder of the running program's own file, links resolved.
inline QString runningProgramDir()
{
    if (QCoreApplication::instance())
        return QDir(QCoreApplication::applicationDirPath()).canonicalPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

// The build folder (the one holding CMakeCache.txt) that made `buildPath`; empty where none.
inline QString buildFolderOf(const QString& buildPath)
{
    QDir dir = QFileInfo(buildPath).absoluteDir();
    for (int up = 0; up < 8; ++up) {
        if (dir.exists(QStringLiteral("CMakeCache.txt")))
            return dir.canonicalPath();
        if (!dir.cdUp())
            break;
    }
    return {};
}

inline QString helperProgram(const QString& name, const QString& buildPath)
{
    const QString self = runningProgramDir();
    QStringList candidates;
    if (!self.isEmpty())
        candidates << self + u'/' + name << self + QStringLiteral("/../libexec/mirelda/") + name;
    const QString build = buildFolderOf(buildPath);
    if (!build.isEmpty() && !self.isEmpty() && (self == build || self.startsWith(build + u'/')))
        candidates << buildPath;
    for (const QString& c : candidates) {
        const QFileInfo f(c);
        if (f.isFile() && f.isExecutable())
            return f.canonicalFilePath();
    }
    return {};
}

} // namespace platform
