// Start-up of Mirelda against the floor program, and of both beside an empty Qt window, as
// separate processes.
#include "BenchCommon.h"

#include <platform/Probe.h>
#include <platform/Runtime.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <tuple>
#include <cstdio>
#include <vector>

namespace bench {

namespace {

// Time from starting the process to its "idle" line: the median of `runs` runs, or a failure
// when a run did not start or reach idle.
struct ProbeResult {
    double ms = 0;
    QString failure;
};

ProbeResult probe(const QString& exe, const QString& dataDir, int runs, const QStringList& args = {})
{
    std::vector<double> times;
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
            return {0, QStringLiteral("%1 did not start").arg(QFileInfo(exe).fileName())};
        QByteArray out;
        while (!out.contains('\n') && p.waitForReadyRead(20000))
            out += p.readAllStandardOutput();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished(5000);
        }
        if (!out.startsWith("idle "))
            return {0, QStringLiteral("%1 did not reach idle").arg(QFileInfo(exe).fileName())};
        times.push_back(ms);
    }
    return {median(times), {}};
}

} // namespace

void runStartup()
{
    const QString what = QStringLiteral("Mirelda start-up to the venue screen, idle");
    const QString floorWhat = QStringLiteral("  floor: its two windows in plain Qt, idle");
    QTemporaryDir dir;
    const int runs = 21;
    probe(QStringLiteral(EMPTY_EXE), dir.path(), 2); // warm the file cache
    probe(QStringLiteral(MIRELDA_EXE), dir.path(), 2);
    probe(QStringLiteral(FLOOR_EXE), dir.path(), 2);
    // Taken in turns, so that a change in the machine's load falls on all three alike.
    std::vector<double> empty, mirelda, floor;
    for (int i = 0; i < runs; ++i) {
        for (auto [exe, args, into] : {std::tuple{QStringLiteral(EMPTY_EXE), QStringList(), &empty},
                                        std::tuple{QStringLiteral(MIRELDA_EXE), QStringList(), &mirelda},
                                        std::tuple{QStringLiteral(FLOOR_EXE), QStringList{QStringLiteral("start")}, &floor}}) {
            const ProbeResult r = probe(exe, dir.path(), 1, args);
            if (!r.failure.isEmpty()) {
                leaveOut(what, r.failure);
                leaveOut(floorWhat, r.failure);
                return;
            }
            into->push_back(r.ms);
        }
    }
    const double e = median(empty), m = median(mirelda), f = median(floor);
    // Mirelda is judged against the floor: the least a program must do to show these windows.
    // The empty window paints no picture and no text; it only shows what Qt alone costs.
    print(relative(what, m, QStringLiteral("ms"), QStringLiteral("floor"), f, FloorLimit));
    print(referenceOnly(floorWhat, f, QStringLiteral("ms"),
                        QStringLiteral("empty Qt window %1 ms, %2 x").arg(e, 0, 'f', 1).arg(f / e, 0, 'f', 2)));
}

} // namespace bench
