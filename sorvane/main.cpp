// Sorvane: the user keeps the course-entry order of each race in SN.Text.
#include "Form1.h"

#include <platform/Probe.h>
#include <platform/Runtime.h>

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    platform::initApplication(app, QStringLiteral("Sorvane"));
    sorvane::Form1 title;
    title.LoadAndShow();
    platform::reportIdleAndQuitIfProbed();
    return app.exec();
}
