#include "Probe.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace platform {

long peakMemoryKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void reportIdleAndQuitIfProbed()
{
    if (!qEnvironmentVariableIsSet("MIRELDA_PROBE_IDLE"))
        return;
    // A zero timer fires once every queued event (paints, focus, layout) has been handled.
    QTimer::singleShot(0, [] {
        std::printf("idle %ld\n", peakMemoryKb());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}

} // namespace platform
