// The least any program must do to show what Mirelda shows, in plain Qt and none of our code:
// the windows at their sizes, their pictures and a little text in the two Gothic fonts.
//   start: the maximised title window and the venue screen (what Mirelda shows at start-up)
//   walk:  the maximised title window, the maximised race board and the notes window, with
//          text in both fonts (what Mirelda holds at the end of a walk)
// Its start-up time and peak memory are a floor for Mirelda's: no program showing these windows
// can do with less, so a target below the floor cannot be reached.
#include <Assets.h>
#include <platform/Probe.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

std::unique_ptr<QWidget> window(const QString& caption, QColor back)
{
    auto w = std::make_unique<QWidget>();
    w->setWindowTitle(caption);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, back);
    w->setPalette(pal);
    return w;
}

void maximise(QWidget* w)
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        w->setGeometry(screen->availableGeometry());
    w->showMaximized();
}

void picture(QWidget* parent, const char* resource, QRect at)
{
    auto* l = new QLabel(parent);
    l->setPixmap(QPixmap::fromImage(QImage(QString::fromLatin1(resource))));
    l->setScaledContents(true);
    l->setGeometry(at);
}

void text(QWidget* parent, const QString& caption, const char* family, double points, bool bold, QRect at)
{
    auto* l = new QLabel(caption, parent);
    QFont f(QString::fromLatin1(family));
    f.setPointSizeF(points);
    f.setBold(bold);
    l->setFont(f);
    l->setGeometry(at);
}

std::unique_ptr<QWidget> titleWindow()
{
    auto w = window(QStringLiteral("Mirelda"), QColor(0x84, 0xFF, 0xFF));
    picture(w.get(), assets::TitlePicture, {304, 120, 201, 169});
    picture(w.get(), assets::Emblem, {664, 32, 49, 49});
    for (int k = 1; k <= 6; ++k)
        picture(w.get(), qPrintable(assets::boatPicture(k)), {88, 16 + 56 * k, 102, 24});
    return w;
}

std::unique_ptr<QWidget> venueWindow()
{
    auto w = window(QStringLiteral("場所"), QColor(0x00, 0xFF, 0xFF));
    w->setFixedSize(assets::StartAreaSize);
    picture(w.get(), assets::StartArea, QRect(QPoint(0, 0), assets::StartAreaSize));
    for (int i = 0; i < 5; ++i)
        text(w.get(), QStringLiteral("  0-20  * 1.0"), "IPAPGothic", 18, true, assets::StartAreaPick[i]);
    text(w.get(), QStringLiteral("係数"), "IPAPGothic", 15.75, true, {40, 356, 80, 26});
    text(w.get(), QStringLiteral("変更後に[ENTER]"), "IPAPGothic", 12, true, {220, 454, 140, 22});
    text(w.get(), QStringLiteral("５つのBOXのひとつを"), "IPAPGothic", 11.25, true, {24, 480, 150, 20});
    auto* box = new QLineEdit(QStringLiteral("1"), w.get());
    box->setGeometry(220, 384, 140, 44);
    (new QPushButton(QStringLiteral(" 次へ(&N)  "), w.get()))->setGeometry(636, 388, 128, 44);
    (new QPushButton(QStringLiteral("END(&X)"), w.get()))->setGeometry(784, 388, 84, 44);
    return w;
}

std::unique_ptr<QWidget> boardWindow()
{
    auto w = window(QStringLiteral("Mirelda"), QColor(0x80, 0xFF, 0xFF));
    for (int k = 1; k <= 6; ++k)
        picture(w.get(), qPrintable(assets::boardBoatPicture(k)), {40, 100 + 60 * k, 97, 23});
    picture(w.get(), assets::Emblem, {1180, 20, 49, 49});
    for (int k = 0; k < 6; ++k)
        text(w.get(), QStringLiteral("選手 %1").arg(k + 1), "IPAGothic", 12, true, {900, 160 + 60 * k, 200, 24});
    (new QPushButton(QStringLiteral("PRINT(&P)"), w.get()))->setGeometry(1100, 900, 120, 40);
    return w;
}

std::unique_ptr<QWidget> notesWindow()
{
    auto w = window(QStringLiteral("SENSYU"), QColor(0xFF, 0xFF, 0xFF));
    w->setFixedSize(804, 600);
    const QString names[6] = {QStringLiteral("山田太郎"), QStringLiteral("鈴木一郎"), QStringLiteral("佐藤花子"),
                              QStringLiteral("高橋次郎"), QStringLiteral("田中三郎"), QStringLiteral("渡辺四郎")};
    for (int k = 0; k < 6; ++k)
        text(w.get(), names[k] + QStringLiteral("　スタート早い、まくり得意"), "IPAGothic", 12, false,
             {20, 20 + 30 * k, 700, 24});
    // The screens walked before use the proportional Gothic as well.
    text(w.get(), QStringLiteral("登番一致なし　係数は変更後に[ENTER]"), "IPAPGothic", 12, true, {20, 220, 700, 24});
    return w;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    assets::initAssets();
    const bool walk = app.arguments().contains(QStringLiteral("walk"));
    std::vector<std::unique_ptr<QWidget>> windows;
    windows.push_back(titleWindow());
    maximise(windows.back().get());
    if (walk) {
        windows.push_back(boardWindow());
        maximise(windows.back().get());
        windows.push_back(notesWindow());
        windows.back()->show();
    } else {
        windows.push_back(venueWindow());
        windows.back()->show();
    }
    platform::reportIdleAndQuitIfProbed();
    return app.exec();
}
