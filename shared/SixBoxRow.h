// A row of six number boxes, one per boat or course, with the key, limit and focus-colour
// rules that Mirelda's input screens and race's card entry windows share. What differs
// between windows is a SixBoxRules value; what a window does with a box's text is a hook.
#pragma once

#include "platform/Controls.h"

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <vector>

namespace platform {

inline constexpr quint32 FocusYellow = 0x000FFFFF; // the box with the focus
inline constexpr quint32 IdleCyan = 0x00FFFF80;    // every other box

struct SixBoxRules {
    // A box is emptied when its value is above this (equal stays).
    double limit = 0;
    // Text that lower-case "z" puts into all six boxes; nullptr: "z" fills nothing.
    const char* fill = nullptr;
    // Characters that enter a box; every other key is swallowed.
    const char* allowed = "0123456789";
    // The percent sign moves on as Enter does.
    bool percentMovesOn = false;
    // Boxes 1..6 (index 0..5) that beep on a swallowed key. Enter and "z" end as
    // swallowed keys, so they beep in these boxes too.
    std::array<bool, 6> beeps{};
};

class SixBoxRow : public QObject {
    Q_OBJECT
public:
    SixBoxRow(const SixBoxRules& rules, QWidget* parent);

    const SixBoxRules& rules() const { return m_rules; }
    TextBox* box(int k) const { return m_box[size_t(k)]; } // k = 1..6

    // The window's part of the change rule: keep the text of box k and return the value that
    // the limit is tested on. Without a hook the value is the box's leading number.
    std::function<double(int k, const QString& text)> store;
    // Runs at the end of every change of box k, after the limit's own emptying has run.
    std::function<void(int k)> changed;
    // Enter (or a key that moves on like it) in box k, before the Tab is sent: a clamp.
    std::function<void(int k)> beforeMoveOn;

    // Where "z" moves the focus after the fill.
    void setNextButton(CommandButton* b) { m_next = b; }
    // A box outside the row that takes part in the focus colours (race's race-number box).
    void addPeer(TextBox* b) { m_peers.push_back(b); }
    // The button's GotFocus paints every box light cyan before the button's own handler.
    void idleWhenFocused(CommandButton* b);
    // A click on the label gives box k the focus.
    void focusOnClick(Label* label, int k);

    // The focused box yellow, the row's other boxes and the peers light cyan.
    void paintFocus(TextBox* focused);
    void paintIdle();

    // Left of boxes 1..6, top, width and height in twips.
    void placeBoxes(const std::array<int, 6>& lefts, int top, int width, int height);
    // Tab order box 1 .. box 6; the window chains its other controls around it.
    void chainTabOrder();
    // Empties boxes 1..6 in that order (each change rule runs).
    void clear();

private:
    void onChange(int k);
    void onKeyPress(int k, int& code);

    SixBoxRules m_rules;
    std::array<TextBox*, 7> m_box{};
    std::vector<TextBox*> m_peers;
    QPointer<CommandButton> m_next;
};

} // namespace platform
