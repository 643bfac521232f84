// The start window of every program: the title picture, the emblem and the six boats.
#pragma once

#include "platform/Controls.h"

#include <array>

namespace platform {

class TitleForm : public Form {
    Q_OBJECT
public:
    explicit TitleForm(const QString& caption, QWidget* parent = nullptr);

    // Repaints the shown window and puts the picture on the screen before returning, so that
    // start-up work which keeps the event loop away shows the window, not a black one.
    void paintOnScreenNow();

    Picture* Picture2; // title picture
    Picture* Picture1; // emblem
    std::array<Picture*, 6> Main{}; // boats 1..6
};

} // namespace platform
