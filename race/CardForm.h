// The card entry windows: the user types a race number and its six boats' values, then
// saves the race and goes on (次入力) or saves it and closes (入力終了).
#pragma once

#include "Cards.h"

#include <platform/Controls.h>

namespace race {

class CardForm : public platform::Form {
    Q_OBJECT
public:
    explicit CardForm(CardKind kind);
    // Opens the kind's window (Form2, Form3, Form4 or Form5), creating it when needed.
    static void open(CardKind kind);
    void LoadAndShow();

private:
    CardKind m_kind;
};

} // namespace race
