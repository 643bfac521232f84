// The reference for start-up and memory: an empty maximised Qt window and nothing else.
#include <platform/Probe.h>

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle(QStringLiteral("empty"));
    w.showMaximized();
    platform::reportIdleAndQuitIfProbed();
    return app.exec();
}
