// The clear confirmation: YES empties the racer table, NO leaves it.
#pragma once

#include <platform/Controls.h>

namespace data {

class Form20 : public platform::Form {
    Q_OBJECT
public:
    Form20();
    void LoadAndShow();

    platform::Label* Label3; // prompt
    platform::Label* Label4; // hint
    platform::Label* Label1; // red block behind YES
    platform::Label* Label2; // green block behind NO
    platform::CommandButton* Command1; // YES
    platform::CommandButton* Command2; // NO

private:
    void finish(bool clear);
};

} // namespace data
