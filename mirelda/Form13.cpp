/*
 * Start screen: opening clears the six start inputs and stored start values. Next copies the box
 * texts, converts them through confirmStarts and opens the race-number screen; the other button
 * reopens it empty.
 */
#include "Form13.h"
#include "Forecast.h"
#include "Screens.h"

namespace mirelda {

static const bool registered = registerForm<Form13>(Screen::Form13);

Form13::Form13() : SixBoxScreen(SixBoxKind::Start)
{
    Command2->onClick = [this] {
        copyTexts();
        confirmStarts(state());
        hide();
        openScreen(Screen::Form2);
    };
    Command3->onClick = [this] { LoadAndShow(); };
}

void Form13::LoadAndShow()
{
    openEmpty();
    State& s = state();
    for (int b = 1; b <= 6; ++b) {
        s.StartInput[size_t(b)].clear();
        s.StartValue[size_t(b)] = 0;
    }
    focusFirstBox();
}

} // namespace mirelda
