// The clear confirmation: the user answers YES to set the listed table to 0, or NO.
#pragma once

#include <platform/Controls.h>

namespace race {

class Form20 : public platform::Form {
    Q_OBJECT
public:
    Form20();
    // Shows the window with the list window's kind as the one to clear.
    void LoadAndShow();

    platform::Label* Label3; // how to clear
    platform::Label* Label4; // how to stop
    platform::Label* Label5; // the kind to clear
    platform::Label* Label1; // red block behind YES
    platform::CommandButton* Command1; // YES
    platform::Label* Label2; // green block behind NO
    platform::CommandButton* Command2; // NO

private:
    void yes();
    void no();
};

} // namespace race
