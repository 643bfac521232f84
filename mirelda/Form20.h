// The correction screen: the user adds a correction to each boat's score.
#pragma once

#include "SixBoxScreen.h"

namespace mirelda {

class Form20 : public SixBoxScreen {
    Q_OBJECT
public:
    Form20();
    void LoadAndShow();
};

} // namespace mirelda
