// Racer notes: the user types a race number, presses Enter and reads the six racers' names
// and notes from the notes database; the grid below lists the whole table for editing.
#pragma once

#include "NotesGrid.h"

#include <platform/Controls.h>

#include <array>
#include <memory>

namespace mirelda {

class Form70 : public platform::Form {
    Q_OBJECT
public:
    Form70();
    ~Form70() override;

    // Shows the window with the six rows emptied and the race box set from RaceNo.
    void LoadAndShow();
    // Enter in the race box: the six registration numbers of the race and their notes.
    void LookUpNotes();

    notesdb::NotesDatabase& database() { return *m_db; }

    DataControl* datTokucyo9707;
    NotesGrid* DBGrid1;
    platform::Label* Label1;  // caption of the race box
    platform::TextBox* TextRN; // race number
    platform::Label* Label2;  // "R"
    platform::Label* Label3;  // hint
    std::array<platform::TextBox*, 6> TextTou{}; // TextTou1..TextTou6: registration numbers
    std::array<platform::TextBox*, 6> TextNA{};  // names, boats 1..6
    std::array<platform::TextBox*, 6> TextTOKU{}; // notes, boats 1..6
    platform::CommandButton* Command2; // legend
    platform::CommandButton* Command1; // back to the race board
    platform::CommandButton* cmdQuit;

private:
    void raceBoxChanged();
    void raceBoxKey(int& key);
    // Reads the table afresh; a failure is reported once for the step that caused it.
    bool refreshData(bool* warned);
    void moveRecord(DataControl::Move move);
    void showRefusal(const QString& message);

    std::unique_ptr<notesdb::NotesDatabase> m_db;
    NotesTableModel* m_model;
    QString m_lastWarning;
};

} // namespace mirelda
