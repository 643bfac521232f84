#include "TitleForm.h"
#include "platform/Runtime.h"
#include "platform/Vb.h"

#include <Assets.h>

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>

namespace platform {

TitleForm::TitleForm(const QString& caption, QWidget* parent) : Form(parent)
{
    assets::initAssets();
    setCaption(caption);
    setBackColor(0x00FFFF84);
    setFont(vbFont(QString::fromUtf8(MsGothic), 9));
    setTwipsFrame(90, 360, 11865, 8190);

    Picture2 = new Picture(this);
    Picture2->setPicture(QString::fromLatin1(assets::TitlePicture));
    placeTwips(Picture2, 4560, 1800, 3015, 2535);

    Picture1 = new Picture(this);
    Picture1->setPicture(QString::fromLatin1(assets::Emblem));
    placeTwips(Picture1, 9960, 480, 735, 735);

    static constexpr int tops[6] = {1080, 1920, 2760, 3600, 4440, 5280};
    for (int k = 0; k < 6; ++k) {
        Main[size_t(k)] = new Picture(this);
        Main[size_t(k)]->setPicture(assets::boatPicture(k + 1));
        if (k == 2)
            placeTwips(Main[size_t(k)], 1320, tops[k], 1545, 375);
        else
            placeTwips(Main[size_t(k)], 1320, tops[k], 1530, 360);
    }

    // The title window lives for the whole run: closing it ends the program.
    onCloseRequest = [] { endProgram(0); };
}

void TitleForm::paintOnScreenNow()
{
    // A window system takes a painting only once it has put the window up and said so;
    // keys typed meanwhile wait for the steps they were typed into.
    const auto exposed = [this] { return windowHandle() && windowHandle()->isExposed(); };
    const QDeadlineTimer limit(2000);
    while (isVisible() && !exposed() && !limit.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!exposed())
            QThread::msleep(5);
    }
    refreshNow();
    QGuiApplication::sync();
}

} // namespace platform
