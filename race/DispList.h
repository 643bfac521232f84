// The list window: the user shows one card table in the grid, opens a table's entry
// window, corrects one cell, clears the shown table, or ends the program.
#pragma once

#include "Cards.h"

#include <ListGrid.h>
#include <platform/Controls.h>

#include <array>

namespace race {

class DispList : public platform::Form {
    Q_OBJECT
public:
    DispList();
    // Builds the grid's headings and race numbers and shows the window (once, at start-up).
    void LoadAndShow();

    CardKind cardKind() const { return kindOfCaption(Label1->caption()); }
    // Makes (race, boat) the grid's current cell and writes its text.
    void setCell(int race, int boat, const QString& text);
    // Shows every command button again, END included.
    void showAllButtons();

    // Display button of a kind: reads its file and lists it (ShowCardTable).
    void ShowCardTable(CardKind kind);

    platform::Label* Label1;   // the CardKind
    platform::ListGrid* GridList;
    platform::Label* Label2;   // notice that START values are entered in Mirelda
    platform::CommandButton* Command5; // 登番入力
    platform::CommandButton* Command2; // 体重入力
    platform::CommandButton* Command3; // START入力
    platform::CommandButton* Command7; // Ｆ．Ｌ 入力
    platform::CommandButton* Command6; // 登番表示
    platform::CommandButton* ReadData; // 体重表示
    platform::CommandButton* Command4; // START表示
    platform::CommandButton* Command8; // Ｆ．Ｌ表示
    platform::CommandButton* Command9; // データクリア
    platform::CommandButton* Command1; // END

    platform::CommandButton* entryButton(CardKind kind) const;
    platform::CommandButton* displayButton(CardKind kind) const;

private:
    void openEntry(CardKind kind);
    void gridClicked();
    void clearClicked();
};

// The list window of the run, created on first use and never unloaded.
DispList* dispList();

} // namespace race
