/*
 * Title window that shows itself, paints at once, then opens the list window.
 */
#include "Form1.h"
#include "DispList.h"

namespace race {

Form1::Form1() : TitleForm(QStringLiteral("RaceTitle")) {}

void Form1::LoadAndShow()
{
    showForm();
    paintOnScreenNow();
    dispList()->LoadAndShow();
}

} // namespace race
