// race's title window: shown first, it opens the list window and stays beneath it.
#pragma once

#include <TitleForm.h>

namespace race {

class Form1 : public platform::TitleForm {
    Q_OBJECT
public:
    Form1();
    // Shows the window, then loads and shows the list window over it.
    void LoadAndShow();
};

} // namespace race
