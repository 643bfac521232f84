// race: the race cards of a day (registration numbers, weights, START and F.L values).
#include "Form1.h"

#include <platform/Probe.h>
#include <platform/Runtime.h>

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    platform::initApplication(app, QStringLiteral("race"));
    race::Form1 title;
    title.LoadAndShow();
    platform::reportIdleAndQuitIfProbed();
    return app.exec();
}
