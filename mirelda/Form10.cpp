/*
 * Time screen: opening clears the six time inputs and the stored times. Next copies the box texts,
 * stores the times through confirmTimes and opens the start screen; the other button reopens it
 * empty.
 */
#include "Form10.h"
#include "Forecast.h"
#include "Screens.h"

namespace mirelda {

static const bool registered = registerForm<Form10>(Screen::Form10);

Form10::Form10() : SixBoxScreen(SixBoxKind::Time)
{
    Command2->onClick = [this] {
        copyTexts();
        confirmTimes(state());
        hide();
        openScreen(Screen::Form13);
    };
    Command3->onClick = [this] { LoadAndShow(); };
}

void Form10::LoadAndShow()
{
    openEmpty();
    State& s = state();
    for (int b = 1; b <= 6; ++b) {
        s.TimeInput[size_t(b)].clear();
        // TimeText is cleared along with the input, so no earlier time survives into the scaled
        // time.
        s.TimeText[size_t(b)] = s.TimeInput[size_t(b)];
        s.TimeScaled[size_t(b)] = 0;
    }
    focusFirstBox();
}

} // namespace mirelda
