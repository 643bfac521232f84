// The course plus/minus screen: the user types the adjustment of each course.
#pragma once

#include "SixBoxScreen.h"

namespace mirelda {

class Form30 : public SixBoxScreen {
    Q_OBJECT
public:
    Form30();
    void LoadAndShow();
};

} // namespace mirelda
