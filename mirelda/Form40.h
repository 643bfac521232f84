// The venue screen: the user picks or types the venue coefficient, then goes on or ends.
#pragma once

#include <platform/Controls.h>

#include <array>

namespace mirelda {

class Form40 : public platform::Form {
    Q_OBJECT
public:
    Form40();
    void LoadAndShow();

    // Label1..Label5: the five pick labels, "0-30" at the left.
    std::array<platform::Label*, 5> Pick{};
    platform::Label* Label6;  // the coefficient when the window opened
    platform::TextBox* Text1; // the typed coefficient
    platform::Label* Label7;  // the coefficient in force
    platform::Label* Label9;
    platform::Label* Label10;
    platform::Label* Label11;
    platform::Label* Label12;
    platform::Label* Label13;
    platform::Label* Label14;
    platform::Label* Label15;
    platform::Label* Label16;
    platform::CommandButton* Command1; // Next, the default button
    platform::ButtonFrame* Label8;     // red frame behind Next
    platform::CommandButton* Command2; // END
    platform::Picture* Background;     // the start-area drawing

private:
    void typedValueChanged();
    void keyPress(int& code);
    void pick(int index);
    void next();
    void end();
    // Empties Text1 without the typed-value rule (opening and pick).
    void emptyQuietly();

    bool m_quiet = false;
};

} // namespace mirelda
