// The clear hint: the user learns to list a table before clearing it, and closes it.
#pragma once

#include <platform/Controls.h>

namespace race {

class Form21 : public platform::Form {
    Q_OBJECT
public:
    Form21();
    void LoadAndShow();

    platform::Label* Label3; // the hint
    platform::Label* Label5; // the kind, "データ" here
    platform::Label* Label1; // red block behind YES
    platform::CommandButton* Command1; // YES: closes

private:
    void yes();
};

} // namespace race
