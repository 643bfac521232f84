// The correction box: the user retypes the entry order of the race clicked in the list.
#pragma once

#include "OrderBox.h"

namespace sorvane {

class Form4 : public OrderBox {
    Q_OBJECT
public:
    Form4();
    // The opening step for the race in RaceNo: the working copy read anew, the order box
    // emptied and given the focus.
    void LoadAndShow();

private:
    void FinishCorrection(); // 訂正終了
};

} // namespace sorvane
