/*
 * Builds the method window, where the user picks one of three ways to compute the total ability
 * before the list opens. Clicking a method label stores its number 1..3 in the module state, marks
 * that label and reveals 次へ. 次へ hides this window and opens the list, while END or closing the
 * window ends the program. LoadAndShow disables the main window and hides 次へ, so no method can be
 * skipped. Label4 and Label7 sit behind the two buttons as frames that light with whichever button
 * has focus.
 */
#include "Form5.h"
#include "DispList.h"
#include "Form1.h"
#include "Layout.h"
#include "State.h"
#include "Windows.h"

#include <platform/Runtime.h>

namespace data {

namespace {
constexpr quint32 Back = 0x00008080;
constexpr quint32 Chosen = 0x000000FF;
constexpr quint32 Offered = 0x00FFFF80;
constexpr quint32 FrameOn = 0x000000FF;

const char* const MethodCaptions[3] = {
    "現勝率  Ｏ.ＯＯ  近勝率  Ｏ.ＯＯ  当地     Ｏ.ＯＯ",
    "現勝率  Ｏ.ＯＯ 近勝率  Ｏ.ＯＯ  当地     ＯＯ％",
    "現勝率  Ｏ.ＯＯ  近勝率  ＯＯ％当地     ＯＯ％",
};
constexpr int MethodTops[3] = {1080, 2400, 3720};
constexpr int MethodHeights[3] = {1095, 1095, 1215};
} // namespace

Form5::Form5()
{
    setCaption(QStringLiteral("Form5"));
    setTwipsClient(2820, 2160, 6780, 5100);
    setFixedSize(size());
    setBackColor(Back);
    setFont(pGothic(9));

    Label5 = addLabel(this, QStringLiteral("選手能力の計算を下記の三つから選んでください"), 240, 120, 6375, 375, Unset,
                      0x0000FFFF, 14.25);
    Label6 = addLabel(this, QStringLiteral("ＢＯＸをクリックしてください"), 240, 600, 4455, 375, Unset, 0x0000FFFF, 14.25);
    for (int k = 0; k < 3; ++k) {
        Method[size_t(k)] = addLabel(this, QString::fromUtf8(MethodCaptions[k]), 600, MethodTops[k], 2535,
                                     MethodHeights[k], Offered, Unset, 18);
        // k is captured by value, so each label reports its own method: the first label chooses 1,
        // the third chooses 3.
        Method[size_t(k)]->onClick = [this, k] { choose(k + 1); };
    }

    Label4 = addLabel(this, QString(), 4680, 3000, 1815, 975, Back);
    Label7 = addLabel(this, QString(), 4680, 4200, 1815, 735, Back);
    Command1 = addButton(this, QStringLiteral("次へ(&N)"), 4920, 3120, 1335, 735, 14.25);
    Command2 = addButton(this, QStringLiteral("END(&X)"), 4920, 4320, 1335, 495, 14.25);
    // The frame labels reach 240 twips left of and 120 twips above their buttons, so after
    // lowering only a border shows around each button.
    Label4->lower();
    Label7->lower();

    Command1->onGotFocus = [this] {
        Label4->setBackColor(FrameOn);
        Label7->setBackColor(Back);
    };
    Command2->onGotFocus = [this] {
        Label7->setBackColor(FrameOn);
        Label4->setBackColor(Back);
    };
    Command1->onClick = [this] {
        hide();
        dispList()->LoadAndShow();
    };
    Command2->onClick = [] { platform::endProgram(0); };
    // Closing the window is taken as END: without a method nothing else could go on.
    onCloseRequest = [] { platform::endProgram(0); };
}

void Form5::LoadAndShow()
{
    showForm();
    refreshNow();
    form1()->setEnabled(false);
    // 次へ stays hidden until choose runs, so it cannot be pressed while no method is set.
    Command1->hide();
    Label4->hide();
}

void Form5::choose(int method)
{
    state().AbilityMethod = short(method);
    for (int k = 0; k < 3; ++k)
        Method[size_t(k)]->setBackColor(k + 1 == method ? Chosen : Offered);
    Command1->show();
    Label4->show();
    platform::setFocus(Command1);
}

} // namespace data
