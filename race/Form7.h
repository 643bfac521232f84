// The correction window: the user changes the clicked cell of the listed table.
#pragma once

#include "Cards.h"

#include <platform/Controls.h>

namespace race {

class Form7 : public platform::Form {
    Q_OBJECT
public:
    Form7();
    // Opens the correction of cell (RaceNo, BoatNo) of the list window's kind.
    void LoadAndShow();

    platform::Label* Label1;  // the kind
    platform::Label* Label2;  // heads the stored value
    platform::Label* Label5;  // the stored value
    platform::Label* Label3;  // heads the new value
    platform::TextBox* Text1; // the new value
    platform::Label* Label6;  // SPACE hint
    platform::Label* Label4;  // red frame behind 訂正終了
    platform::CommandButton* Command1; // 訂正終了: saves and closes

private:
    void textChanged();
    void keyPress(int& key);
    void finish();
    void cancel();

    CardKind m_kind = CardKind::None;
    float m_stored = 0;     // the cell as read at opening
    bool m_changed = false; // the box has stored something since
};

} // namespace race
