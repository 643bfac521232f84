/*
 * Shows the six scores of the current race: LoadAndShow runs computeKekka on State and writes each
 * Kekka value as whole text into its boat's display box. Next clears HoseiOn and opens the board,
 * the corrections button opens the correction screen, and END ends the program.
 */
#include "Form6.h"
#include "BoatRow.h"
#include "Forecast.h"
#include "Screens.h"
#include "State.h"

#include <platform/Runtime.h>
#include <platform/Vb.h>

namespace mirelda {

static const bool registered = registerForm<Form6>(Screen::Form6);

namespace {
// Row places in twips: the six lefts step 1080 twips apart, and each label stands 120 twips right
// of its box.
const RowPlace BoxPlace{{6960, 5880, 4800, 3720, 2640, 1560}, 720, 975, 540};
const RowPlace LabelPlace{{7080, 6000, 4920, 3840, 2760, 1680}, 120, 735, 375};
} // namespace

Form6::Form6()
{
    setCaption(QStringLiteral("Kekka"));
    setBackColor(0x00800000);
    setFont(platform::vbFont(QString::fromUtf8(platform::MsPGothic), 12, true));
    placeScreen(this, 8220, 2400);

    Label8 = new platform::Label(QStringLiteral("最終結果"), this);
    Label8->setAlignment(Qt::AlignCenter);
    Label8->setForeColor(0x0080FFFF);
    Label8->setBackColor(0x00000080);
    platform::placeTwips(Label8, 120, 720, 1335, 540);

    BoatLabel = makeBoatLabels(this, LabelPlace);
    Text = makeDisplayBoxes(this, BoxPlace);

    Command1 = new platform::CommandButton(QStringLiteral("次へ(&N)"), this);
    platform::setBackColor(Command1, 0x00FFFF00);
    platform::placeTwips(Command1, 6720, 1560, 1095, 495);
    Command1->onClick = [this] {
        // HoseiOn is cleared so that the board gets the scores without corrections.
        state().HoseiOn = 0;
        hide();
        openScreen(Screen::Form3);
    };
    Label7 = new platform::ButtonFrame(Command1, platform::twips(120), this);
    Label7->setColor(0x000000FF);

    Command3 = new platform::CommandButton(QStringLiteral("補正(&H)"), this);
    platform::placeTwips(Command3, 4560, 1560, 1335, 495);
    Command3->onClick = [this] {
        platform::setFocus(Command1);
        hide();
        openScreen(Screen::Form20);
    };
    Label9 = new platform::ButtonFrame(Command3, platform::twips(120), this);
    Label9->setColor(0x0000FFFF);

    Command2 = new platform::CommandButton(QStringLiteral("END(&X)"), this);
    platform::placeTwips(Command2, 2760, 1560, 1215, 495);
    Command2->onClick = [] { platform::endProgram(); };

    setTabOrder(Command1, Command3);
    setTabOrder(Command3, Command2);

    // Closed through its title bar the screen would leave only the disabled title window.
    onCloseRequest = [] { platform::endProgram(); };
}

void Form6::LoadAndShow()
{
    showForm();
    State& s = state();
    computeKekka(s);
    // Index 0 of Text and Kekka is unused; boats are 1..6.
    for (int b = 1; b <= 6; ++b)
        Text[size_t(b)]->setText(wholeText(s.Kekka[size_t(b)]));
    platform::setFocus(Command1);
}

} // namespace mirelda
