#include "Form30.h"
#include "Forecast.h"
#include "Screens.h"

namespace mirelda {

static const bool registered = registerForm<Form30>(Screen::Form30);

Form30::Form30() : SixBoxScreen(SixBoxKind::Course)
{
    Command2->onClick = [this] {
        copyTexts();
        confirmCourses(state());
        hide();
        openScreen(Screen::Form10);
    };
    Command3->onClick = [this] { // back, storing nothing
        hide();
        openScreen(Screen::Form17);
    };
}

// CourseAdj keeps its values: only Next changes them.
void Form30::LoadAndShow()
{
    openEmpty();
    focusFirstBox();
}

} // namespace mirelda
