/*
 * Race-number screen: the user types a race from 1 to 12, and the six display boxes show each
 * boat's racer total for that race, red where it is below 19. Every edit of the race box reruns
 * the lookup, writing RaceNo, Base and BaseWork into the shared state. Next, or Enter as the
 * default button, computes the weight-and-time adjustment and opens Form6. Each opening clears the
 * boxes and zeroes weak racer totals.
 */
#include "Form2.h"
#include "BoatRow.h"
#include "Forecast.h"
#include "Screens.h"
#include "State.h"

#include <SixBoxRow.h>
#include <platform/Runtime.h>
#include <platform/Vb.h>

namespace mirelda {

static const bool registered = registerForm<Form2>(Screen::Form2);

namespace {
constexpr quint32 WindowBlue = 0x00800000;
constexpr quint32 Red = 0x000000FF;
constexpr quint32 Yellow = 0x0000FFFF;
// Lefts fall from left to right in the array, so boat 1 is at the window's right and boat 6 at its
// left; labels sit 120 twips further right than the boxes and are narrower.
const RowPlace BoxPlace{{6960, 5880, 4800, 3720, 2640, 1560}, 720, 975, 540};
const RowPlace LabelPlace{{7080, 6000, 4920, 3840, 2760, 1680}, 120, 735, 375};
} // namespace

Form2::Form2()
{
    setCaption(QStringLiteral("レースＮｏ入力"));
    setBackColor(WindowBlue);
    setFont(platform::vbFont(QString::fromUtf8(platform::MsPGothic), 12, true));
    placeScreen(this, 8220, 3150);

    Label8 = new platform::Label(QStringLiteral("ﾚｰｽNO"), this);
    Label8->setAlignment(Qt::AlignCenter);
    Label8->setBackColor(0x0080FF80);
    platform::placeTwips(Label8, 120, 120, 1095, 375);

    Text7 = new platform::TextBox(this);
    Text7->setObjectName(QStringLiteral("Text7"));
    Text7->setAlignment(Qt::AlignCenter);
    Text7->setFontSpec(QString::fromUtf8(platform::MsPGothic), 20.25, true);
    Text7->setBackColor(Yellow);
    platform::placeTwips(Text7, 120, 720, 1095, 540);
    // Fires on programmatic changes too, including the clear() calls below and in LookUpBase.
    Text7->onChange = [this] { LookUpBase(); };
    Text7->onKeyPress = [this](int& code) {
        // A space clears the race box, and setting the code to 0 swallows the key so that no space
        // is typed.
        if (code == 32) {
            Text7->clear();
            code = 0;
        }
    };

    BoatLabel = makeBoatLabels(this, LabelPlace);
    Text = makeDisplayBoxes(this, BoxPlace);

    Label9 = new platform::Label(QStringLiteral("レースNO  を入れて[次へ]　又はＥｎｔｅｒ"), this);
    Label9->setForeColor(Yellow);
    platform::placeTwips(Label9, 1560, 1440, 6495, 375);

    Command1 = new platform::CommandButton(QStringLiteral("次へ(&N)"), this);
    platform::setBackColor(Command1, 0x00FFFF00);
    platform::placeTwips(Command1, 6720, 2400, 1095, 495);
    Command1->onClick = [this] { ComputeTaijiyuuAdj(); };
    Label7 = new platform::ButtonFrame(Command1, platform::twips(120), this);
    Label7->setColor(Red);
    // Enter anywhere on the window presses Next.
    setDefaultButton(Command1);

    Command2 = new platform::CommandButton(QStringLiteral("END(&X)"), this);
    platform::placeTwips(Command2, 2760, 2400, 1215, 495);
    Command2->onClick = [] {
        unloadScreen(Screen::Form2);
        platform::endProgram();
    };

    setTabOrder(Text7, Command1);
    setTabOrder(Command1, Command2);

    // Closed through its title bar the screen would leave only the disabled title window.
    onCloseRequest = [] { platform::endProgram(); };
}

void Form2::LoadAndShow()
{
    showForm();
    Text7->clear();
    // Runs on every opening, so totals of 18 or less are dropped before any lookup.
    clearWeakTotals(state());
    for (int b = 1; b <= 6; ++b) {
        Text[size_t(b)]->clear();
        Text[size_t(b)]->setBackColor(platform::IdleCyan);
    }
    Text7->setBackColor(platform::FocusYellow);
    setCaption(QStringLiteral("RACE"));
    platform::setFocus(Text7);
}

// Every change of the race box, typed or set, looks the race up afresh.
void Form2::LookUpBase()
{
    State& s = state();
    for (int b = 1; b <= 6; ++b) {
        // Every box resets to "0" on cyan, so a boat with no matching racer shows 0.
        Text[size_t(b)]->setText(QStringLiteral("0"));
        Text[size_t(b)]->setBackColor(platform::IdleCyan);
    }
    Text7->setBackColor(platform::IdleCyan);
    s.RaceNo = platform::toSingle(platform::leadingNumber(Text7->text()));
    if (s.RaceNo < 1 || s.RaceNo > 12) {
        Text7->clear(); // runs this rule again, which leaves race 0
        Text7->setBackColor(Red);
    } else {
        Text7->setBackColor(Yellow);
    }
    // Reads RaceNo after any nested call from clear(), so an out-of-range entry looks up row 0 and
    // not the typed number.
    const int r = raceIndex(s.RaceNo);
    const auto boxes = lookUpBase(s, r);
    for (int b = 1; b <= 6; ++b) {
        if (boxes[size_t(b)].red)
            Text[size_t(b)]->setBackColor(Red);
        if (boxes[size_t(b)].found)
            Text[size_t(b)]->setText(wholeText(s.BaseWork.at(r, b)));
    }
}

void Form2::ComputeTaijiyuuAdj()
{
    computeTaijiyuuAdj(state());
    // The beep confirms Next before the window hides.
    platform::beep();
    hide();
    openScreen(Screen::Form6);
}

} // namespace mirelda
