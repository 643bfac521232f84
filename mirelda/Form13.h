// The start screen: the user types each boat's start value.
#pragma once

#include "SixBoxScreen.h"

namespace mirelda {

class Form13 : public SixBoxScreen {
    Q_OBJECT
public:
    Form13();
    void LoadAndShow();
};

} // namespace mirelda
