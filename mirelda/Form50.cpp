/*
 * Shows a small window over the race board for the course-entry order. Each change of Text1 is
 * offered to board::takeTypedOrder, and once the order is taken the focus moves to the close
 * button. Close offers the text again and, if it is not taken, empties the box through
 * LoadAndShow. Either way BoardMode becomes 3 and the board is opened again.
 */
#include "Form50.h"
#include "Board.h"
#include "Form3.h"
#include "Screens.h"
#include "State.h"

#include <platform/Runtime.h>
#include <platform/Vb.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace mirelda {

static const bool registered = registerForm<Form50>(Screen::Form50);

Form50::Form50()
{
    setCaption(QStringLiteral("SORVANE"));
    setBackColor(0x00800000);
    setFont(platform::vbFont(QString::fromUtf8(platform::MsPGothic), 9));
    resize(296, 144);

    Label50 = new platform::Label(QStringLiteral("進入"), this);
    Label50->setForeColor(0x000080FF);
    Label50->setFontSpec(QString::fromUtf8(platform::MsPGothic), 20.25, true);
    platform::placePixels(Label50, 16, 20, 72, 40);

    Text1 = new platform::TextBox(this);
    Text1->setBackColor(0x0080FFFF);
    Text1->setAlignment(Qt::AlignCenter);
    Text1->setFontSpec(QString::fromUtf8(platform::MsPGothic), 21.75);
    platform::placePixels(Text1, 96, 16, 176, 44);

    Command2 = new platform::CommandButton(QStringLiteral("閉じる(&R)"), this);
    platform::placePixels(Command2, 40, 88, 105, 33);
    Label1 = new platform::ButtonFrame(Command2, 4, this);
    Label1->setColor(0x000000FF);
    setDefaultButton(Command2);

    Command1 = new platform::CommandButton(QStringLiteral("END(&X)"), this);
    platform::placePixels(Command1, 176, 88, 89, 33);

    setTabOrder(Text1, Command2);
    setTabOrder(Command2, Command1);

    Text1->onChange = [this] {
        if (board::takeTypedOrder(state(), Text1->text()))
            platform::setFocus(Command2);
    };
    Text1->onKeyPress = [this](int& key) {
        // Space empties the box and is swallowed.
        if (key == 32) {
            Text1->clear();
            key = 0;
        }
    };
    Command2->onClick = [this] {
        if (!board::takeTypedOrder(state(), Text1->text()))
            LoadAndShow();
        state().BoardMode = 3;
        hide();
        openScreen(Screen::Form3);
    };
    Command1->onClick = [] { platform::endProgram(); };
}

void Form50::LoadAndShow()
{
    // Placed only while hidden, so a box the user moved stays where it is. With width 296, a
    // screen at least 1104 px wide puts it at 808; a 1024 px screen centres it at (1024 - 296) / 2
    // = 364.
    if (!isVisible()) {
        // Over the board, right of its displays where the screen leaves room.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const int left = screen.width() >= 808 + width() ? 808 : qMax(0, (screen.width() - width()) / 2);
        move(screen.left() + left, screen.top() + 48);
    }
    showForm();
    if (slotOf<Form3>().loaded() && windowHandle())
        windowHandle()->setTransientParent(slotOf<Form3>().get()->windowHandle());
    refreshNow();
    platform::setFocus(Text1);
    Text1->clear();
    state().BoardMode = 3;
}

} // namespace mirelda
