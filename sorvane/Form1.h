// Sorvane's title window: it stands alone for a moment, then the list window opens over it.
#pragma once

#include <TitleForm.h>

namespace sorvane {

class Form1 : public platform::TitleForm {
    Q_OBJECT
public:
    Form1();
    // Shows the window and, after the start pause, opens the list window.
    void LoadAndShow();

    // How long the title window stands alone. A timer, not a counting loop, so that the
    // window paints and the program stays responsive meanwhile.
    static constexpr int StartPauseMs = 400;
};

} // namespace sorvane
