/*
 * Builds and runs the racer list window: a 65-row, 7-column grid of the racer table held in
 * state(), five buttons and a notice. The list hands control to other windows. The entry box
 * (form2) opens from データＩＮ, from a click on the form or from a click in column 0. The correction
 * box (form3) opens from a click in columns 1 to 5, and the clear confirmation (form20) from
 * データクリア. Buttons are hidden before one of these opens and come back when that window calls
 * takeBack. Sorting and clearing both read the table, change it, write it and show it again.
 */
#include "DispList.h"
#include "Form2.h"
#include "Form20.h"
#include "Form3.h"
#include "Layout.h"
#include "RacerTable.h"
#include "State.h"
#include "Windows.h"

#include <platform/Runtime.h>

namespace data {

namespace {
const char* const Headings[7] = {" ", "登番", "現勝率", "近勝率", "当地勝率", "ボート率", "総合能力"};
}

DispList::DispList()
{
    setCaption(QStringLiteral("選手データ"));
    setTwipsClient(60, 345, 11880, 8175);
    setBackColor(0x00C0C000);
    setFont(pGothic(12));

    GridList = new platform::ListGrid(this);
    platform::placeTwips(GridList, 120, 120, 7005, 7215);

    Command3 = addButton(this, QStringLiteral("データ表示(&D)"), 9720, 480, 1695, 495, 11.25);
    Command2 = addButton(this, QStringLiteral("データＩＮ(&S)"), 9960, 1320, 1455, 495, 11.25);
    Command5 = addButton(this, QStringLiteral("並び替え(&N)"), 9720, 3000, 1695, 495);
    Command4 = addButton(this, QStringLiteral("データクリア(&C)"), 9480, 5520, 1935, 495);
    Command1 = addButton(this, QStringLiteral("END(&X)"), 9960, 7200, 1455, 495, 14.25);
    platform::setBackColor(Command1, 0x00E0E0E0);
    setTabOrder(GridList, Command3);
    setTabOrder(Command3, Command2);
    setTabOrder(Command2, Command5);
    setTabOrder(Command5, Command4);
    setTabOrder(Command4, Command1);

    Label1 = addLabel(this,
                      QStringLiteral(" データベース作成プログラムから転送されたデータとここで入力したデータとの\"差\"が"
                                     "ありますが、ここでの入力に\"制限\"があるためです。"),
                      240, 7440, 7575, 495, 0x000000C0, 0x0000FFFF);

    // Reloads state().NouriyokuList with ReadTable before ShowTable, so the grid reflects what the
    // read returns rather than earlier edits in memory.
    Command3->onClick = [] {
        ReadTable(state().NouriyokuList, tables::NouriyokuRows);
        dispList()->ShowTable();
    };
    Command2->onClick = [this] {
        Command1->hide();
        Command2->hide();
        Command3->hide();
        Command5->hide();
        form2()->LoadAndShow();
    };
    // A click on the form itself, outside the grid and buttons, also opens the entry box,
    // disabling the list first.
    onClick = [this] {
        setEnabled(false);
        showButtons(false);
        form2()->LoadAndShow();
    };
    GridList->onMouseClick = [this] { gridClicked(); };
    Command5->onClick = [this] { SortTable(); };
    Command4->onClick = [this] {
        showButtons(false);
        form20()->LoadAndShow();
    };
    Command1->onClick = [] { platform::endProgram(0); };
    // Every save is already written: closing the list is END.
    onCloseRequest = [] { platform::endProgram(0); };
}

void DispList::LoadAndShow()
{
    buildGrid();
    showForm();
    refreshNow();
}

void DispList::buildGrid()
{
    platform::ListGrid* g = GridList;
    g->setSetting(14, 1);
    g->setRows(65);
    g->setCols(7);
    for (int c = 0; c <= 6; ++c)
        g->setColWidth(c, 1000);
    for (int r = 0; r <= 64; ++r)
        g->setRowHeight(r, 300);
    // All seven columns get width 1000 first; column 0, which holds the row numbers, is then
    // narrowed to 500.
    g->setColWidth(0, 500);
    g->setSetting(14, 2);
    for (int c = 1; c <= 6; ++c) {
        g->setCol(c);
        g->setFixedAlignment(c, 2);
        g->setColAlignment(c, 2);
    }
    g->setRow(0);
    for (int c = 0; c <= 6; ++c) {
        g->setCol(c);
        g->setText(QString::fromUtf8(Headings[c]));
    }
    g->setCol(0);
    // Rows 1 to 64 carry their own number in column 0, so the row a user clicks is the number
    // passed on through ClickedRow.
    for (int r = 1; r <= 64; ++r) {
        g->setRow(r);
        g->setText(QStringLiteral("  ") + QString::number(r));
    }
}

void DispList::ShowTable()
{
    const tables::NouriyokuTable& list = state().NouriyokuList;
    for (int r = 1; r <= tables::RacerRows; ++r) {
        GridList->setRow(r);
        for (int c = 1; c <= tables::TotalAbility; ++c) {
            GridList->setCol(c);
            const float v = list.at(r, c);
            if (v == 0)
                GridList->setText(QStringLiteral("-"));
            else
                GridList->setText(v);
        }
    }
}

void DispList::SortTable()
{
    tables::NouriyokuTable& list = state().NouriyokuList;
    ReadTable(list, tables::NouriyokuRows);
    SortByTouban(list);
    WriteTable(list);
    ShowTable();
}

// Clears the rows from the NouriyokuRows read and writes them back, then reads again with
// RacerRows, so the grid shows the table as read after the write.
void DispList::ClearTable()
{
    tables::NouriyokuTable& list = state().NouriyokuList;
    ReadTable(list, tables::NouriyokuRows);
    ClearRacers(list);
    WriteTable(list);
    ReadTable(list, tables::RacerRows);
    ShowTable();
}

void DispList::showButtons(bool visible)
{
    for (platform::CommandButton* b : {Command1, Command2, Command3, Command4, Command5})
        b->setVisible(visible);
}

void DispList::takeBack()
{
    setEnabled(true);
    refreshNow();
    showButtons(true);
    activateWindow();
}

void DispList::gridClicked()
{
    State& s = state();
    // Row and column are kept in State as floats; Form3 takes ClickedRow as the data number and
    // ClickedCol as the box to focus.
    s.ClickedRow = float(GridList->row());
    s.ClickedCol = float(GridList->col());
    const int col = GridList->col();
    // Column 0 opens the entry box and columns 1 to 5 the correction box; a click in column 6, the
    // total, does nothing.
    if (col == 0) {
        showButtons(false);
        form2()->LoadAndShow();
    } else if (col >= 1 && col <= 5) {
        showButtons(false);
        form3()->LoadAndShow();
    }
}

} // namespace data
