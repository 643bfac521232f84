// What race's windows share: their one instances and the making of their controls.
#pragma once

#include <platform/Controls.h>

namespace race {

// unload() makes the next opening create the window afresh.
template <class T>
platform::FormSlot<T>& slotOf()
{
    static platform::FormSlot<T> slot;
    return slot;
}

// A label in "ＭＳ Ｐゴシック" at a place in twips, its text centred.
platform::Label* makeLabel(QWidget* parent, const QString& caption, int left, int top, int width,
                           int height, double points, bool bold);
// A block of colour behind the controls around it (a button's frame, for one).
platform::Label* makeBlock(QWidget* parent, int left, int top, int width, int height, quint32 bgr);
// The kind to clear, red on olive, as the clear windows show it.
platform::Label* makeKindLabel(QWidget* parent, int left, int top);
// A command button in "ＭＳ Ｐゴシック" bold at a place in twips.
platform::CommandButton* makeButton(QWidget* parent, const QString& caption, int left, int top,
                                    int width, int height, double points);

} // namespace race
