// The time screen: the user types each boat's time.
#pragma once

#include "SixBoxScreen.h"

namespace mirelda {

class Form10 : public SixBoxScreen {
    Q_OBJECT
public:
    Form10();
    void LoadAndShow();
};

} // namespace mirelda
