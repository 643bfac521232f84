// Mirelda: forecasts a race from the shared data files and runs it on the race board.
#include "Form1.h"

#include <platform/Probe.h>
#include <platform/Runtime.h>

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    platform::initApplication(app, QStringLiteral("Mirelda"));
    mirelda::Form1 title;
    title.LoadAndShow();
    platform::reportIdleAndQuitIfProbed();
    return app.exec();
}
