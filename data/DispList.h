// The racer list: the user shows the table, opens the entry and correction boxes, sorts
// the table by registration number and clears it.
#pragma once

#include <ListGrid.h>
#include <platform/Controls.h>

namespace data {

class DispList : public platform::Form {
    Q_OBJECT
public:
    DispList();
    void LoadAndShow();

    // The grid cells of rows 1..64, columns 1..6, from the table in memory; 0 shows "-".
    void ShowTable();
    void SortTable();
    void ClearTable();
    // The five buttons, shown or hidden together.
    void showButtons(bool visible);
    // A box or the confirmation closes: the list is enabled, repainted and shows its buttons.
    void takeBack();

    platform::ListGrid* GridList;
    platform::CommandButton* Command3; // データ表示
    platform::CommandButton* Command2; // データＩＮ
    platform::CommandButton* Command5; // 並び替え
    platform::CommandButton* Command4; // データクリア
    platform::CommandButton* Command1; // END
    platform::Label* Label1;           // the notice under the grid

private:
    void buildGrid();
    void gridClicked();
};

} // namespace data
