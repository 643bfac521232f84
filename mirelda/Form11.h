// The coefficient overview: the user opens a coefficient picker or skips past them.
#pragma once

#include <platform/Controls.h>

#include <array>

namespace mirelda {

class Form11 : public platform::Form {
    Q_OBJECT
public:
    Form11();
    void LoadAndShow();

    platform::Label* Label1; // title
    platform::Label* Label9; // hint
    // Label(0) time, Label(1) start, Label(2) BOAT SPEED, Label(3) weight; each opens its picker.
    std::array<platform::Label*, 4> Label{};
    platform::Label* Label4; // the venue coefficient, shown only
    platform::CommandButton* Command1; // Next, to the time picker
    platform::CommandButton* Command2; // END, without saving
    platform::CommandButton* Command3; // straight to the time screen
    platform::CommandButton* Command4; // straight to the course +- screen
    platform::ButtonFrame* Label11;    // red frame behind Command1
    platform::ButtonFrame* Label2;     // yellow frame behind Command3
    platform::ButtonFrame* Label3;     // green frame behind Command4
};

} // namespace mirelda
