/*
 * Shows the four picker coefficients and the venue coefficient with their current values. Each
 * picker label opens its picker, and three buttons jump to the time picker, the course screen or
 * the time screen. Every route hides this window before opening the target, and END ends the run
 * without storing anything.
 */
#include "Form11.h"
#include "Screens.h"
#include "State.h"

#include <platform/Runtime.h>
#include <platform/Vb.h>

namespace mirelda {

namespace {

static const bool registered = registerForm<Form11>(Screen::Form11);

QString gothic() { return QString::fromUtf8(platform::MsPGothic); }

// One picker line: its caption before and after the first opening, the State field it shows, and
// the picker it opens.
struct OverviewLine {
    const char* design;  // caption before the first opening
    const char* opening; // caption the opening writes, followed by the value
    float State::*value;
    Screen opens;
};
// By index of the label array; on the window they stand 0, 1, 3, 2 from the top.
constexpr OverviewLine Lines[4] = {
    {"タイム係数", "タイム係数=  ", &State::TimeKeisuu, Screen::Form4},
    {"START係数", "START係数=  ", &State::StartKeisuu, Screen::Form16},
    {"BOAT SPEED", "BOAT SPEED=  ", &State::BoatSpeed, Screen::Form17},
    {"体重係数", "体重係数=  ", &State::TaijiyuuKeisuu, Screen::Form15},
};
// The screen row of each label index: BOAT SPEED (index 2) sits at y 84 + 3 x 52 = 240, below
// weight (index 3) at y 188.
constexpr int Row[4] = {0, 1, 3, 2};

// Each button hides the overview before opening its target, so only one screen stays visible.
platform::CommandButton* makeButton(Form11* form, const QString& caption, QRect px, Screen opens)
{
    auto* b = new platform::CommandButton(caption, form);
    b->setFontSpec(gothic(), 12, true);
    b->setGeometry(px);
    b->onClick = [form, opens] {
        form->hide();
        openScreen(opens);
    };
    return b;
}

platform::ButtonFrame* makeFrame(platform::CommandButton* b, quint32 color, QWidget* parent)
{
    auto* f = new platform::ButtonFrame(b, 8, parent);
    f->setColor(color);
    return f;
}

} // namespace

Form11::Form11()
{
    setCaption(QStringLiteral("Form11"));
    setBackColor(0x00800000);
    setFont(platform::vbFont(gothic(), 9));
    setTwipsFrame(2400, 1500, 9000, 7200);

    Label1 = new platform::Label(QStringLiteral("係数"), this);
    Label1->setBackColor(0x0080FFFF);
    Label1->setForeColor(0x00008000);
    Label1->setFontSpec(gothic(), 21.75, true);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(32, 20, 120, 44);

    Label9 = new platform::Label(QStringLiteral("訂正したいBox を  ”クリック”  して下さい"), this);
    Label9->setBackColor(0x00800000);
    Label9->setForeColor(0x0000FFFF);
    Label9->setFontSpec(gothic(), 14.25, true);
    Label9->setGeometry(176, 30, 380, 28);

    for (int i = 0; i < 4; ++i) {
        auto* l = new platform::Label(QString::fromUtf8(Lines[i].design), this);
        l->setBackColor(0x0080FFFF);
        l->setFontSpec(gothic(), 18, true);
        l->setGeometry(32, 84 + Row[i] * 52, 320, 40);
        const Screen opens = Lines[i].opens;
        // The target is captured by value, so each label keeps its own picker.
        l->onClick = [this, opens] {
            hide();
            openScreen(opens);
        };
        Label[size_t(i)] = l;
    }

    Label4 = new platform::Label(QStringLiteral("場所係数"), this);
    Label4->setBackColor(0x000080FF);
    Label4->setForeColor(0x00FF0000);
    Label4->setFontSpec(gothic(), 15.75, true);
    Label4->setGeometry(32, 308, 320, 32);

    Command1 = makeButton(this, QStringLiteral("次へ(&N) "), {392, 88, 170, 44}, Screen::Form4);
    Command4 = makeButton(this, QStringLiteral("  コース    ＋- へ(&C) "), {392, 168, 170, 44}, Screen::Form30);
    Command3 = makeButton(this, QStringLiteral("[タイム]へ"), {392, 248, 170, 44}, Screen::Form10);
    Command2 = new platform::CommandButton(QStringLiteral("END(&X)"), this);
    Command2->setFontSpec(gothic(), 14.25, true);
    Command2->setGeometry(392, 360, 170, 44);
    Command2->onClick = [] { platform::endProgram(0); };

    // The frames are created after their buttons because each one is built around an existing
    // button.
    Label11 = makeFrame(Command1, 0x000000FF, this);
    Label3 = makeFrame(Command4, 0x0000C000, this);
    Label2 = makeFrame(Command3, 0x0000FFFF, this);

    // Closed through its title bar the screen would leave only the disabled title window.
    onCloseRequest = [] { platform::endProgram(0); };
}

void Form11::LoadAndShow()
{
    showForm();
    refreshNow();
    // Focus goes to the time-screen button, so Enter or Space skips the pickers.
    platform::setFocus(Command3);
    const State& s = state();
    for (int i = 0; i < 4; ++i)
        Label[size_t(i)]->setCaption(QString::fromUtf8(Lines[i].opening) + platform::shortestText(s.*(Lines[i].value)));
    Label4->setCaption(QStringLiteral("場所係数=  ") + platform::shortestText(s.BashoKeisuu));
}

} // namespace mirelda
