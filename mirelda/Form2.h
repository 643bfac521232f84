// The race-number screen: the user names the race and sees each boat's racer base.
#pragma once

#include <platform/Controls.h>

#include <array>

namespace mirelda {

class Form2 : public platform::Form {
    Q_OBJECT
public:
    Form2();
    // Empties the race box, counts weak racer totals as no data and waits for the race.
    void LoadAndShow();

    platform::TextBox* Text7;                    // the race number
    std::array<platform::TextBox*, 7> Text{};    // bases of boats 1..6, display only
    std::array<platform::Label*, 7> BoatLabel{}; // Label1..Label6
    platform::Label* Label8;                     // "ﾚｰｽNO" over the race box
    platform::Label* Label9;                     // hint
    platform::CommandButton* Command1;           // Next, the default button
    platform::CommandButton* Command2;           // END
    platform::ButtonFrame* Label7;               // red frame behind Next

private:
    void LookUpBase();
    void ComputeTaijiyuuAdj();
};

} // namespace mirelda
