// The method window: the user picks how this run computes the total ability.
#pragma once

#include <platform/Controls.h>

#include <array>

namespace data {

class Form5 : public platform::Form {
    Q_OBJECT
public:
    Form5();
    void LoadAndShow();

    platform::Label* Label5; // heading
    platform::Label* Label6; // hint
    std::array<platform::Label*, 3> Method{}; // Label1..Label3: methods 1..3
    platform::CommandButton* Command1; // 次へ
    platform::Label* Label4;           // frame of 次へ
    platform::CommandButton* Command2; // END
    platform::Label* Label7;           // frame of END

private:
    void choose(int method);
};

} // namespace data
