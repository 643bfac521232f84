/*
 * Shows the title window, paints it at once, sets all three weights to 2.5 and opens the method
 * window (form5).
 */
#include "Form1.h"
#include "Form5.h"
#include "State.h"
#include "Windows.h"

namespace data {

Form1::Form1() : TitleForm(QStringLiteral("Mirelda")) {}

void Form1::LoadAndShow()
{
    showForm();
    paintOnScreenNow();
    State& s = state();
    s.WeightNow = 2.5f;
    s.WeightRecent = 2.5f;
    s.WeightLocal = 2.5f;
    form5()->LoadAndShow();
}

} // namespace data
