#include "Form20.h"
#include "Forecast.h"
#include "Screens.h"

namespace mirelda {

static const bool registered = registerForm<Form20>(Screen::Form20);

// Next reads the text table, which the change rule keeps equal to the boxes.
Form20::Form20() : SixBoxScreen(SixBoxKind::Hosei)
{
    Command2->onClick = [this] {
        confirmHosei(state());
        hide();
        openScreen(Screen::Form3);
    };
    Command3->onClick = [this] { LoadAndShow(); };
}

// Hosei, HoseiKekka and HoseiOn keep their values: only Next changes them.
void Form20::LoadAndShow()
{
    openEmpty();
    focusFirstBox();
}

} // namespace mirelda
