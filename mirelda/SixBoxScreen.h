// What Mirelda's four input screens (times, start values, course plus/minus, corrections)
// share: a six-box row under six labels, two hints, Next on a red frame, a second button and
// END. One table row per screen holds everything in which they differ.
#pragma once

#include "State.h"

#include <SixBoxRow.h>
#include <platform/Controls.h>

#include <array>

namespace mirelda {

struct SixBoxScreenLook {
    const char* caption;
    int clientWidth;                    // twips; every screen is 3150 high
    std::array<int, 6> boxLefts;        // boxes 1..6, right to left
    std::array<int, 6> labelLefts;
    int labelWidth;
    bool courseLabels;                  // "1コース".. instead of the boats
    bool labelsFocusBoxes;              // a label click focuses its box
    struct {
        int left, top, width, height;
        double points;
        const char* caption;
        quint32 back;
    } title;
    int hintLeft;
    int spaceHintWidth;
    const char* spaceHint;
    int fillHintWidth;
    const char* fillHint;
    int nextLeft;
    const char* command3Caption;
    int command3Left, command3Width;
    int endLeft;
    bool endBeforeCommand3;             // tab order: END, then the second button
    bool buttonsFirst;                  // tab order begins with the buttons
    platform::SixBoxRules rules;
    ByBoat<QString> State::*texts;      // the screen's text table
};

enum class SixBoxKind { Time, Start, Course, Hosei };
const SixBoxScreenLook& lookOf(SixBoxKind kind);

class SixBoxScreen : public platform::Form {
    Q_OBJECT
public:
    explicit SixBoxScreen(SixBoxKind kind);

    platform::TextBox* box(int k) const { return row->box(k); }

    platform::SixBoxRow* row;
    std::array<platform::Label*, 7> BoxLabel{}; // Label1..Label6
    platform::Label* Label11;                   // title
    platform::Label* Label8;                    // SPACE hint
    platform::Label* Label9;                    // "z" hint
    platform::CommandButton* Command2;          // Next
    platform::CommandButton* Command3;          // 再入力 or 戻る
    platform::CommandButton* Command1;          // END
    platform::ButtonFrame* Label7;              // red frame behind Next

protected:
    // The opening's common part: the window shown and painted at once, BoardMode 1 (the board
    // is reached through the input screens), six empty light-cyan boxes, the caption.
    void openEmpty();
    // Next's first step: the six box texts into the text table once more.
    void copyTexts();
    // Box 1 takes the focus and turns yellow, the others light cyan.
    void focusFirstBox();
    const SixBoxScreenLook& look;
};

} // namespace mirelda
