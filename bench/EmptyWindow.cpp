// The reference for start-up and memory: an empty maximised Qt window and nothing else.
#include <platform/Probe.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle(QStringLiteral("empty"));
    // Maximised as a window manager would do it, so that it covers the screen as Mirelda's
    // title window does also where no window manager runs.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        w.setGeometry(screen->availableGeometry());
    w.showMaximized();
    platform::reportIdleAndQuitIfProbed();
    return app.exec();
}
