// Mirelda's title window: it reads every data file once and opens the venue screen.
#pragma once

#include <TitleForm.h>

namespace mirelda {

class Form1 : public platform::TitleForm {
    Q_OBJECT
public:
    Form1();
    ~Form1() override;
    // Shows the window, loads the tables and coefficients, and opens the venue screen.
    void LoadAndShow();
};

// The title window of the run, for the screens that disable it.
Form1* titleForm();

} // namespace mirelda
