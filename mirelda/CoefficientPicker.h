// A coefficient picker: the user clicks one of eleven values, then goes on, back or ends.
// Form4 (time), Form16 (start), Form15 (weight) and Form17 (BOAT SPEED) are this window
// with the constants of their row in the member table.
#pragma once

#include "Screens.h"
#include "State.h"

#include <platform/Controls.h>

#include <array>

namespace mirelda {

struct PickerValue {
    const char* caption;   // on the label
    float value;
    const char* clickText; // what Text1 shows after a click
};

struct PickerMember {
    Screen screen;
    const char* caption;
    const char* title; // Label1
    const char* note;  // Label2
    const char* hint;  // Label10
    float State::*coefficient;
    int slot;
    const std::array<PickerValue, 11>* values;
    bool centredValues;
    const char* nextCaption;
    Screen next;
    bool hasBack;
    Screen back;       // where "戻る(&M)" leads
    bool backReloads;  // unloads the window it leads to and loads it anew
    bool backSaves;    // stores the coefficient first
    bool textBold;     // Text1's font
};

enum class Picker { Time, Start, Taijiyuu, BoatSpeed };
const PickerMember& pickerMember(Picker p);

inline constexpr quint32 PickerMarked = 0x000080FF;
inline constexpr quint32 PickerUnmarked = 0x00FFFF80;
inline constexpr quint32 PickerDesign = 0x00FFFF00; // the value labels before the first opening

class CoefficientPicker : public platform::Form {
    Q_OBJECT
public:
    explicit CoefficientPicker(Picker which);
    void LoadAndShow();

    const PickerMember& member() const { return m_member; }

    platform::Label* Label1;  // title
    platform::Label* Label2;  // note on the order of the values
    platform::Label* Label9;  // hint
    platform::Label* Label10; // the usual value
    std::array<platform::Label*, 11> Label{}; // the values, largest at index 0
    platform::TextBox* Text1; // the chosen value, shown only
    platform::Label* Label17;
    platform::CommandButton* Command1; // Next
    platform::ButtonFrame* Label11;    // red frame behind Next
    platform::CommandButton* Command2; // END
    platform::CommandButton* Command3 = nullptr; // back, on every picker but the first

private:
    float& coefficient() const;
    void mark(int index);
    void pick(int index);
    void next();
    void end();
    void back();

    const PickerMember& m_member;
};

class Form4 final : public CoefficientPicker {
public:
    Form4() : CoefficientPicker(Picker::Time) {}
};
class Form16 final : public CoefficientPicker {
public:
    Form16() : CoefficientPicker(Picker::Start) {}
};
class Form15 final : public CoefficientPicker {
public:
    Form15() : CoefficientPicker(Picker::Taijiyuu) {}
};
class Form17 final : public CoefficientPicker {
public:
    Form17() : CoefficientPicker(Picker::BoatSpeed) {}
};

} // namespace mirelda
