// Peak memory of Mirelda after a walk through every screen against an empty Qt window, as
// separate processes on the same machine.
#include "BenchCommon.h"

#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace bench {

namespace {

// The kilobytes a process printed after its first word ("idle 41234", "walked 52345"); the
// largest of a few runs.
long peakOf(const QString& exe, const QString& dataDir, bool probeIdle, int runs, QString* note = nullptr,
            const QStringList& args = {})
{
    long peak = 0;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (probeIdle)
            env.insert(QStringLiteral("MIRELDA_PROBE_IDLE"), QStringLiteral("1"));
        env.insert(QStringLiteral("MIRELDA_DATA_DIR"), dataDir);
        p.setProcessEnvironment(env);
        p.start(exe, args);
        if (!p.waitForFinished(120000))
            p.kill();
        const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
        if (parts.size() >= 2)
            peak = std::max(peak, parts[1].toLong());
        if (note && parts.size() >= 3)
            *note = QString::fromLatin1(parts[2]);
    }
    return peak;
}

} // namespace

void runMemory()
{
    QTemporaryDir dir;
    writeForecastFolder(dir.path());
    QString notes;
    const long empty = peakOf(QStringLiteral(EMPTY_EXE), dir.path(), true, 3);
    const long walked = peakOf(QStringLiteral(WALK_EXE), dir.path(), false, 3, &notes);
    const long floor = peakOf(QStringLiteral(FLOOR_EXE), dir.path(), true, 3, nullptr, {QStringLiteral("walk")});
    const double ratio = empty > 0 ? double(walked) / double(empty) : 0;
    print({QStringLiteral("Mirelda peak memory after a full walk%1").arg(notes == QLatin1String("notes") ? QString() : QStringLiteral(" (no notes)")),
           double(walked) / 1024.0, QStringLiteral("MB"),
           QStringLiteral("empty Qt window %1 MB").arg(double(empty) / 1024.0, 0, 'f', 1),
           QStringLiteral("<= 1.5 x (%1 MB), now %2 x").arg(double(empty) * 1.5 / 1024.0, 0, 'f', 1).arg(ratio, 0, 'f', 2),
           walked > 0 && ratio <= 1.5});
    const double floorRatio = empty > 0 ? double(floor) / double(empty) : 0;
    const bool floorMet = floor > 0 && floorRatio <= 1.5;
    print({QStringLiteral("  floor: its three windows in plain Qt"), double(floor) / 1024.0, QStringLiteral("MB"),
           QStringLiteral("empty Qt window, %1 x").arg(floorRatio, 0, 'f', 2),
           QStringLiteral("Mirelda at %1 x the floor").arg(floor > 0 ? double(walked) / double(floor) : 0, 0, 'f', 2),
           floorMet, floorMet ? QStringLiteral("(floor under the target)") : QStringLiteral("(floor over the target)")});
}

} // namespace bench
