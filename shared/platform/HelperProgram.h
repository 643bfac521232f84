// Where a helper program of ours lives: beside the program that starts it (the build), in
// the install's libexec/mirelda, or at the place the build made it (tests and the benchmark
// run from other folders of the same build). QtCore only, for the lean programs too.
#pragma once

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace platform {

inline QString helperProgram(const QString& name, const QString& buildPath)
{
    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QString dir = QCoreApplication::applicationDirPath();
        candidates << dir + u'/' + name << dir + QStringLiteral("/../libexec/mirelda/") + name;
    }
    candidates << buildPath;
    for (const QString& c : candidates) {
        const QFileInfo f(c);
        if (f.isFile() && f.isExecutable())
            return f.canonicalFilePath();
    }
    return {};
}

} // namespace platform
