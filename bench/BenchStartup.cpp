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
ProbeResult probe(const QString& exe, const QString& dataDir, int runs)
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
        p.start(exe, {});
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
    const ProbeResult empty = probe(QStringLiteral(EMPTY_EXE), dir.path(), runs);
    const ProbeResult mirelda = probe(QStringLiteral(MIRELDA_EXE), dir.path(), runs);
    print({QStringLiteral("Mirelda start-up to the venue screen, idle"), mirelda.ms, QStringLiteral("ms"),
           QStringLiteral("empty Qt window %1 ms").arg(empty.ms, 0, 'f', 1),
           QStringLiteral("<= 1.3 x (%1 ms)").arg(empty.ms * 1.3, 0, 'f', 1), mirelda.ms <= empty.ms * 1.3});
}

} // namespace bench
