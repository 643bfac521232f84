#include "Probe.h"
#include "Printing.h"

#include <printjob/PrintProtocol.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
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
    // Idle: every shown window is on the screen (a window system exposes a window some time
    // after it is shown) and the events queued meanwhile, its painting among them, are done.
    auto* check = new QTimer(QCoreApplication::instance());
    check->setInterval(1);
    QObject::connect(check, &QTimer::timeout, check, [check] {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->isVisible() && !w->isExposed())
                return;
        check->stop();
        QTimer::singleShot(0, [] {
            std::printf("idle %ld\n", peakMemoryKb());
            if (qgetenv("MIRELDA_PROBE_IDLE") == "helpers") {
                const QString print = printProgram();
                std::printf("helper %s %s\n", printjob::ProgramName,
                            print.isEmpty() ? "missing" : qPrintable(print));
            }
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    });
    check->start();
}

} // namespace platform
