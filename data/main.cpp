// data: keeps the racer table and computes each racer's total ability.
#include "Form1.h"
#include "Windows.h"

#include <platform/Probe.h>
#include <platform/Runtime.h>

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    platform::initApplication(app, QStringLiteral("data"));
    data::form1()->LoadAndShow();
    platform::reportIdleAndQuitIfProbed();
    return app.exec();
}
