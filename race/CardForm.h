// The card entry windows Form2 (weights), Form3 (START), Form4 (registration numbers) and
// Form5 ("Ｆ．Ｌ"): the user types a race number and its six boats' values, then saves the
// race and goes on (次入力) or saves it and closes the window (入力終了).
#pragma once

#include "Cards.h"

#include <SixBoxRow.h>
#include <platform/Controls.h>

#include <array>

namespace race {

class CardForm : public platform::Form {
    Q_OBJECT
public:
    explicit CardForm(CardKind kind);
    // Opens the kind's window through its opening step, creating it when it is not loaded.
    static void open(CardKind kind);
    // The kind's window while it is loaded, else nullptr.
    static CardForm* loaded(CardKind kind);

    // The opening step: reads the kind's file and empties or presets the boxes.
    void LoadAndShow();
    CardKind kind() const { return m_kind; }
    platform::TextBox* box(int boat) const { return row->box(boat); }

    platform::Label* Label12;  // the kind
    platform::Label* Label1;   // "レースＮＯ"
    platform::TextBox* Text0;  // race number
    platform::TextBox* Text7;  // race just finished; only shown, never read
    std::array<platform::Label*, 7> boatLabel{}; // Label2..Label7 for boats 1..6
    platform::SixBoxRow* row;  // Text1..Text6, boats 1..6 from the left
    platform::Label* Label8;   // SPACE hint
    platform::Label* Label9;   // "z" hint; none in the registration window
    platform::Label* Label20;  // frame behind 次入力
    platform::CommandButton* Command2; // 次入力
    platform::Label* Label13;  // frame behind 入力終了
    platform::CommandButton* Command1; // 入力終了

private:
    void raceChanged();
    void raceKey(int& key);
    void raceGotFocus();
    double storeBoat(int boat, const QString& text);
    void boatChanged(int boat);
    void moveOn(int boat);
    void saveRace();
    void next();
    void finish();
    void cancel();
    void leave();
    void restoreRace(int race);

    CardKind m_kind;
    // The table as the file held it at the last opening or save. A race the user leaves
    // without saving goes back to it, so that a later save does not store its emptied boxes.
    tables::CardTable m_asRead;
    std::array<bool, tables::Races + 1> m_unsaved{};
};

} // namespace race
