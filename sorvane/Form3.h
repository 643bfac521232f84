// The entry box: the user types a race number and its entry order, race after race, and
// each order confirmed with Enter is checked by its digit sum and saved.
#pragma once

#include "OrderBox.h"

namespace sorvane {

class Form3 : public OrderBox {
    Q_OBJECT
public:
    Form3();
    // The opening step: the list disabled, the working copy read anew from SN.Text, the
    // race box emptied and given the focus. The box also runs it after a refused order.
    void LoadAndShow();

    platform::TextBox* Text3; // the race of the last Enter in the order box

private:
    void orderEnter() override; // CommitOrder
    void FinishEntry();         // 入力終了
    void raceChanged();
    void raceKey(int& key);
};

} // namespace sorvane
