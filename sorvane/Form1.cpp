/*
 * Shows the title window and paints it at once; after StartPauseMs, a timer opens the list window.
 */
#include "Form1.h"
#include "DispList.h"
#include "Windows.h"

#include <QTimer>

namespace sorvane {

Form1::Form1() : TitleForm(QStringLiteral("進入")) {}

void Form1::LoadAndShow()
{
    showForm();
    paintOnScreenNow();
    QTimer::singleShot(StartPauseMs, this, [] { dispList()->LoadAndShow(); });
}

} // namespace sorvane
