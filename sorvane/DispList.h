// The list window: the user sees each race's entry order, opens the entry box or, from a
// race number, the correction box, and sets every race back to undecided.
#pragma once

#include <ListGrid.h>
#include <platform/Controls.h>

namespace sorvane {

class DispList : public platform::Form {
    Q_OBJECT
public:
    DispList();
    // Shows the window; the grid is built the first time only.
    void LoadAndShow();

    // Writes the order cell of one race.
    void setOrderCell(int race, const QString& text);
    // While a box is open the list takes no input and its END and the two buttons that
    // would open or refill something are hidden; the box's finish undoes both.
    void boxOpened();
    void boxClosed();

    platform::Label* Label1;       // title of the list
    platform::ListGrid* GridList;  // race numbers and their orders
    platform::CommandButton* Command3; // 進入入力: opens the entry box
    platform::CommandButton* Command4; // 進入表示: shows the stored orders
    platform::Label* Label2;       // how a fixed entry is typed
    platform::CommandButton* Command9; // 進入クリア: every race undecided
    platform::CommandButton* Command1; // END

private:
    void ShowOrders();
    void ClearOrders();
    void OpenEntry();
    void GridClick();

    bool m_loaded = false;
};

} // namespace sorvane
