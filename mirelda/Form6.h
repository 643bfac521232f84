// The result screen: the user sees the six scores and goes on to the board or to corrections.
#pragma once

#include <platform/Controls.h>

#include <array>

namespace mirelda {

class Form6 : public platform::Form {
    Q_OBJECT
public:
    Form6();
    // Computes the six scores of the current race and shows them.
    void LoadAndShow();

    std::array<platform::TextBox*, 7> Text{};    // scores of boats 1..6, display only
    std::array<platform::Label*, 7> BoatLabel{}; // Label1..Label6
    platform::Label* Label8;                     // "最終結果"
    platform::CommandButton* Command1;           // Next: the board with the plain scores
    platform::CommandButton* Command3;           // corrections
    platform::CommandButton* Command2;           // END
    platform::ButtonFrame* Label7;               // red frame behind Next
    platform::ButtonFrame* Label9;               // yellow frame behind the corrections
};

} // namespace mirelda
