/*
 * Runs six filtered entry boxes as one row and sends each box's change, key and focus events to
 * the row's handlers, which apply the SixBoxRules and then call the window's hooks. A change asks
 * `store` (or the leading number) for a value, empties the box above the limit, then runs
 * `changed`. A key is cleared, used as a fill or a move on, or let through only if it is in the
 * allowed set. The focus colours cover the six boxes and any peers.
 */
#include "SixBoxRow.h"

#include "platform/Runtime.h"
#include "platform/Vb.h"

#include <cstring>

namespace platform {

SixBoxRow::SixBoxRow(const SixBoxRules& rules, QWidget* parent) : QObject(parent), m_rules(rules)
{
    for (int k = 1; k <= 6; ++k) {
        auto* b = new TextBox(parent);
        b->setObjectName(QStringLiteral("Text%1").arg(k));
        b->setAlignment(Qt::AlignCenter);
        b->setFontSpec(QString::fromUtf8(MsPGothic), 20.25, true);
        b->setBackColor(IdleCyan);
        b->setFiltered(true);
        // Box k is bound into each handler, so the row's handlers learn which box fired; slot 0 of
        // m_box stays null.
        b->onChange = [this, k] { onChange(k); };
        b->onKeyPress = [this, k](int& code) { onKeyPress(k, code); };
        b->onGotFocus = [this, b] { paintFocus(b); };
        m_box[size_t(k)] = b;
    }
}

void SixBoxRow::idleWhenFocused(CommandButton* b)
{
    // The button's current handler is kept and run after the painting, so this must be called
    // after the window sets the button's own GotFocus handler; a later assignment would replace
    // the wrapper.
    std::function<void()> own = b->onGotFocus;
    b->onGotFocus = [this, own] {
        paintIdle();
        if (own)
            own();
    };
}

void SixBoxRow::focusOnClick(Label* label, int k)
{
    label->onClick = [this, k] { setFocus(box(k)); };
}

void SixBoxRow::paintFocus(TextBox* focused)
{
    for (int k = 1; k <= 6; ++k)
        box(k)->setBackColor(box(k) == focused ? FocusYellow : IdleCyan);
    for (TextBox* p : m_peers)
        p->setBackColor(p == focused ? FocusYellow : IdleCyan);
}

void SixBoxRow::paintIdle() { paintFocus(nullptr); }

void SixBoxRow::placeBoxes(const std::array<int, 6>& lefts, int top, int width, int height)
{
    for (int k = 1; k <= 6; ++k)
        placeTwips(box(k), lefts[size_t(k - 1)], top, width, height);
}

void SixBoxRow::chainTabOrder()
{
    for (int k = 1; k < 6; ++k)
        QWidget::setTabOrder(box(k), box(k + 1));
}

void SixBoxRow::clear()
{
    for (int k = 1; k <= 6; ++k)
        box(k)->clear();
}

void SixBoxRow::onChange(int k)
{
    TextBox* b = box(k);
    const QString text = b->text();
    const double value = store ? store(k, text) : leadingNumber(text);
    // Emptying fires onChange again through textChanged, so `changed` runs twice: first for the
    // empty text, then for the text that was typed (limit 6, "7" typed: empty, then 7).
    if (value > m_rules.limit)
        b->clear(); // runs this rule again on the empty text
    if (changed)
        changed(k);
}

void SixBoxRow::onKeyPress(int k, int& code)
{
    TextBox* b = box(k);
    // Code 32 is the space key: it empties the box and never types a blank.
    if (code == 32) {
        b->clear();
        code = 0;
        return;
    }
    // Every box returns to cyan before the fill, and the focus moves only if the next button still
    // exists.
    if (code == 'z' && m_rules.fill) {
        for (int j = 1; j <= 6; ++j)
            box(j)->setBackColor(IdleCyan);
        const QString fill = QString::fromUtf8(m_rules.fill);
        for (int j = 1; j <= 6; ++j)
            box(j)->setText(fill);
        if (m_next)
            setFocus(m_next);
        // The "z" itself goes on and is swallowed below.
    }
    // Code 13 is Enter as TextBox reports it. Setting code to 0 makes it fail the allowed test
    // below, so it can beep.
    if (code == 13 || (code == '%' && m_rules.percentMovesOn)) {
        if (beforeMoveOn)
            beforeMoveOn(k);
        sendTab();
        code = 0;
    }
    // The code > 0 test matters because strchr finds the terminating zero, which would let a
    // swallowed code through.
    if (code > 0 && code < 128 && std::strchr(m_rules.allowed, char(code)))
        return;
    code = 0;
    if (m_rules.beeps[size_t(k - 1)])
        beep();
}

} // namespace platform
