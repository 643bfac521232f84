// The entry-order box: the user types the course-entry order of the race on the board.
#pragma once

#include <platform/Controls.h>

namespace mirelda {

class Form50 : public platform::Form {
    Q_OBJECT
public:
    Form50();

    // Shows the box over the board with an empty order.
    void LoadAndShow();

    platform::Label* Label50;          // "進入"
    platform::TextBox* Text1;          // the order
    platform::CommandButton* Command2; // close and set the board up
    platform::ButtonFrame* Label1;     // red frame of Command2
    platform::CommandButton* Command1; // END
};

} // namespace mirelda
