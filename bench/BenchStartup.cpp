// Start-up of Mirelda against an empty Qt window, as separate processes.
#include "BenchCommon.h"

#include <platform/Probe.h>
#include <platform/Runtime.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

namespace {

struct ProbeResult {
    double ms = 0;
    long peakKb = 0;
};

// Median time from starting the process to its "idle" line.
ProbeResult probe(const QString& exe, const QString& dataDir, int runs, const QStringList& args = {})
{
    std::vector<double> times;
    long peak = 0;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MIRELDA_PROBE_IDLE"), QStringLiteral("1"));
        env.insert(QStringLiteral("MIRELDA_DATA_DIR"), dataDir);
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(exe, args);
        if (!p.waitForStarted(10000))
            return {};
        QByteArray out;
        while (!out.contains('\n') && p.waitForReadyRead(20000))
            out += p.readAllStandardOutput();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        p.waitForFinished(10000);
        const QList<QByteArray> parts = out.trimmed().split(' ');
        if (parts.size() == 2)
            peak = std::max(peak, parts[1].toLong());
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], peak};
}

} // namespace

void runStartup()
{
    QTemporaryDir dir;
    const int runs = 15;
    probe(QStringLiteral(EMPTY_EXE), dir.path(), 2); // warm the file cache
    probe(QStringLiteral(MIRELDA_EXE), dir.path(), 2);
    probe(QStringLiteral(FLOOR_EXE), dir.path(), 2);
    // Taken in turns, so that a change in the machine's load falls on all three alike.
    std::vector<double> empty, mirelda, floor;
    for (int i = 0; i < runs; ++i) {
        empty.push_back(probe(QStringLiteral(EMPTY_EXE), dir.path(), 1).ms);
        mirelda.push_back(probe(QStringLiteral(MIRELDA_EXE), dir.path(), 1).ms);
        floor.push_back(probe(QStringLiteral(FLOOR_EXE), dir.path(), 1, {QStringLiteral("start")}).ms);
    }
    const double e = median(empty), m = median(mirelda), f = median(floor);
    print({QStringLiteral("Mirelda start-up to the venue screen, idle"), m, QStringLiteral("ms"),
           QStringLiteral("empty Qt window %1 ms").arg(e, 0, 'f', 1),
           QStringLiteral("<= 1.3 x (%1 ms), now %2 x").arg(e * 1.3, 0, 'f', 1).arg(m / e, 0, 'f', 2), m <= e * 1.3});
    const bool floorMet = f <= e * 1.3;
    print({QStringLiteral("  floor: its two windows in plain Qt, idle"), f, QStringLiteral("ms"),
           QStringLiteral("empty Qt window, %1 x").arg(f / e, 0, 'f', 2),
           QStringLiteral("Mirelda at %1 x the floor").arg(m / f, 0, 'f', 2), floorMet,
           floorMet ? QStringLiteral("(floor under the target)") : QStringLiteral("(floor over the target)")});
}

} // namespace bench
