/*
 * Builds the maximised title window, which registers itself as the run's single title window,
 * loads all data into the shared state and hands control to the venue screen.
 */
#include "Form1.h"
#include "Screens.h"
#include "State.h"

#include <platform/Vb.h>

namespace mirelda {

namespace {
Form1* g_title = nullptr;
}

Form1* titleForm() { return g_title; }

Form1::Form1() : TitleForm(QStringLiteral("Mirelda"))
{
    g_title = this;
    setBackColor(0x00FFFF84);
    setFont(platform::vbFont(QString::fromUtf8(platform::MsGothic), 9));
}

Form1::~Form1()
{
    // Clears the pointer only if it still points here, so a newer title window stays registered.
    if (g_title == this)
        g_title = nullptr;
}

void Form1::LoadAndShow()
{
    showMaximizedForm();
    paintOnScreenNow();
    LoadAllData(state());
    openScreen(Screen::Form40);
}

} // namespace mirelda
