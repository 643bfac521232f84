/*
 * Builds any of the four six-box entry windows (time, start values, course plus/minus,
 * corrections) from one table of looks: each look gives the captions, twip positions, box rules,
 * tab order and the State member that receives the texts. The SixBoxRow handles typing in the
 * boxes and hands each stored text to a callback that writes it into that member and returns its
 * leading number. openEmpty shows the window with the boxes cleared, copyTexts writes all six box
 * texts back to the same member, and focusFirstBox puts the cursor in box 1.
 */
#include "SixBoxScreen.h"
#include "BoatRow.h"

#include <platform/Runtime.h>
#include <platform/Vb.h>

namespace mirelda {

namespace {

constexpr quint32 WindowBlue = 0x00800000;
constexpr quint32 HintYellow = 0x0000FFFF;
constexpr quint32 TitleText = 0x0080FFFF;
constexpr quint32 CourseLabelBack = 0x0080FF80;
constexpr std::array<const char*, 6> CourseCaptions{"1コース", "２コース", "３コース",
                                                    "４コース", "５コース", "６コース"};

// Box lefts in twips: the first entry is furthest right and each next one 1080 twips further left
// (6720, 5640, …).
constexpr std::array<int, 6> NarrowBoxes{6720, 5640, 4560, 3480, 2400, 1320};
constexpr std::array<int, 6> WideBoxes{6960, 5880, 4800, 3720, 2640, 1560};

// Fills SixBoxRules field by field, so each look in the table can build its rules in a single
// expression.
platform::SixBoxRules rules(double limit, const char* fill, const char* allowed, bool percent,
                            std::array<bool, 6> beeps)
{
    platform::SixBoxRules r;
    r.limit = limit;
    r.fill = fill;
    r.allowed = allowed;
    r.percentMovesOn = percent;
    r.beeps = beeps;
    return r;
}

constexpr std::array<bool, 6> Silent{};
constexpr std::array<bool, 6> AllBeep{true, true, true, true, true, true};
constexpr std::array<bool, 6> AllButBox2{true, false, true, true, true, true};

// lookOf indexes this array by the SixBoxKind value, so the entries must keep the enumerators'
// order. The rules differ per screen: the start values fill with "20" and the others with "0",
// matching their Z hints, and only course and corrections accept '-'.
const std::array<SixBoxScreenLook, 4> Looks{{
    // Time
    {"タイム入力", 7995, NarrowBoxes, {6840, 5760, 4680, 3600, 2520, 1440}, 735, false, true,
     {120, 480, 1095, 375, 14.25, "タイム", 0x00004080},
     1320, 6375, "\"SPACE\" は  カーソルのあるBOX内をクリア", 5895, "カーソルがBOX内なら \"Z\" は 全て ゼロ",
     6480, "再入力(&R)", 4560, 1335, 2880, false, false,
     rules(50, "0", "0123456789", false, Silent), &State::TimeInput},
    // Start values
    {"Input Box", 7995, NarrowBoxes, {6840, 5760, 4680, 3600, 2520, 1440}, 735, false, true,
     {120, 480, 1095, 375, 14.25, "スタート", 0x00004080},
     1320, 6375, "\"SPACE\" は  カーソルのあるBOX内をクリア", 5895, "カーソルがBOX内なら \"Z\" は 全て  ２０",
     6480, "再入力(&R)", 4560, 1335, 2880, false, false,
     rules(50, "20", "0123456789", false, Silent), &State::StartInput},
    // Course plus/minus, by course
    {"コース ＋ー", 8220, WideBoxes, WideBoxes, 975, true, false,
     {120, 120, 1335, 975, 20.25, "コース＋ー", 0x00000080},
     1560, 6495, "\"SPACE\"  は  カーソルのあるBOX内をクリア", 6135, "カーソルがBOX内なら \"Z\" は全てゼロ",
     6480, "戻る(&M)", 2760, 1215, 4680, true, false,
     rules(5, "0", "0123456789-", false, AllBeep), &State::CourseInput},
    // Corrections
    {"補正", 8220, WideBoxes, {7080, 6000, 4920, 3840, 2760, 1680}, 735, false, false,
     {120, 120, 1095, 495, 20.25, "補正", 0x00000080},
     1560, 6495, "\"SPACE\" は カーソルのあるBOX内をクリア", 6015, "カーソル がBOX内なら \"Z\" は 全て ゼロ",
     6720, "再入力(&R)", 4560, 1335, 2760, false, true,
     rules(5, "0", "0123456789-", true, AllButBox2), &State::HoseiInput},
}};

// Every hint is a yellow bold label 375 twips high that wraps within the width given.
platform::Label* hint(QWidget* parent, const char* caption, int left, int top, int width)
{
    auto* l = new platform::Label(QString::fromUtf8(caption), parent);
    l->setForeColor(HintYellow);
    l->setWordWrap(true);
    l->setFontSpec(QString::fromUtf8(platform::MsPGothic), 15.75, true);
    platform::placeTwips(l, left, top, width, 375);
    return l;
}

} // namespace

const SixBoxScreenLook& lookOf(SixBoxKind kind) { return Looks[size_t(kind)]; }

SixBoxScreen::SixBoxScreen(SixBoxKind kind) : look(lookOf(kind))
{
    setCaption(QString::fromUtf8(look.caption));
    setBackColor(WindowBlue);
    setFont(platform::vbFont(QString::fromUtf8(platform::MsPGothic), 12, true));
    placeScreen(this, look.clientWidth, 3150);

    row = new platform::SixBoxRow(look.rules, this);
    row->placeBoxes(look.boxLefts, 720, 975, 540);
    // A pointer to a member lets the single lambda write into whichever ByBoat member of State the
    // look names; k is used as the index unchanged.
    ByBoat<QString> State::*texts = look.texts;
    row->store = [texts](int k, const QString& text) {
        (state().*texts)[size_t(k)] = text;
        return platform::leadingNumber(text);
    };

    const RowPlace labels{look.labelLefts, 120, look.labelWidth, 375};
    // Course screens get their own captioned labels, named Label1 to Label6 and stored at
    // BoxLabel[1] to BoxLabel[6]; every other look takes the standard boat labels.
    if (look.courseLabels) {
        for (int k = 1; k <= 6; ++k) {
            auto* l = new platform::Label(QString::fromUtf8(CourseCaptions[size_t(k - 1)]), this);
            l->setObjectName(QStringLiteral("Label%1").arg(k));
            l->setAlignment(Qt::AlignCenter);
            l->setWordWrap(true);
            l->setBackColor(CourseLabelBack);
            l->setForeColor(0x00000000);
            platform::placeTwips(l, labels.lefts[size_t(k - 1)], labels.top, labels.width, labels.height);
            BoxLabel[size_t(k)] = l;
        }
    } else {
        BoxLabel = makeBoatLabels(this, labels);
    }
    if (look.labelsFocusBoxes) {
        // Clicking label k puts the focus in box k.
        for (int k = 1; k <= 6; ++k)
            row->focusOnClick(BoxLabel[size_t(k)], k);
    }

    Label11 = new platform::Label(QString::fromUtf8(look.title.caption), this);
    Label11->setAlignment(Qt::AlignCenter);
    Label11->setWordWrap(true);
    Label11->setFontSpec(QString::fromUtf8(platform::MsPGothic), look.title.points, true);
    Label11->setForeColor(TitleText);
    Label11->setBackColor(look.title.back);
    platform::placeTwips(Label11, look.title.left, look.title.top, look.title.width, look.title.height);

    Label8 = hint(this, look.spaceHint, look.hintLeft, 1320, look.spaceHintWidth);
    Label9 = hint(this, look.fillHint, look.hintLeft, 1800, look.fillHintWidth);

    Command2 = new platform::CommandButton(QStringLiteral("次へ(&N)"), this);
    platform::setBackColor(Command2, 0x00FFFF00);
    platform::placeTwips(Command2, look.nextLeft, 2400, 1095, 495);
    // A red frame 120 twips wide is drawn around the Next button.
    Label7 = new platform::ButtonFrame(Command2, platform::twips(120), this);
    Label7->setColor(0x000000FF);
    row->setNextButton(Command2);
    row->idleWhenFocused(Command2);

    Command3 = new platform::CommandButton(QString::fromUtf8(look.command3Caption), this);
    platform::placeTwips(Command3, look.command3Left, 2400, look.command3Width, 495);

    Command1 = new platform::CommandButton(QStringLiteral("END(&X)"), this);
    Command1->setFontSpec(QString::fromUtf8(platform::MsPGothic), 15.75, true);
    platform::placeTwips(Command1, look.endLeft, 2400, 1215, 495);
    Command1->onClick = [] { platform::endProgram(); }; // nothing is stored
    // Closed through its title bar the screen would leave only the disabled title window.
    onCloseRequest = [] { platform::endProgram(); };

    // Enter moves on by the tab order: box k to box k + 1, box 6 to Next.
    QWidget* afterNext1 = look.endBeforeCommand3 ? static_cast<QWidget*>(Command1) : Command3;
    // The two buttons after Next in tab order: END first when endBeforeCommand3 holds, Command3
    // first otherwise.
    QWidget* afterNext2 = look.endBeforeCommand3 ? static_cast<QWidget*>(Command3) : Command1;
    // With buttonsFirst the order is Next, the two buttons, then boxes 1 to 6; otherwise boxes 1
    // to 6 come first and Next follows box 6. Each setTabOrder call moves only its second widget,
    // so box 1 is put behind the buttons before the boxes are chained from it.
    if (look.buttonsFirst) {
        setTabOrder(Command2, afterNext1);
        setTabOrder(afterNext1, afterNext2);
        setTabOrder(afterNext2, box(1));
        row->chainTabOrder();
    } else {
        row->chainTabOrder();
        setTabOrder(box(6), Command2);
        setTabOrder(Command2, afterNext1);
        setTabOrder(afterNext1, afterNext2);
    }
}

void SixBoxScreen::openEmpty()
{
    showForm();
    refreshNow();
    state().BoardMode = 1;
    row->paintIdle();
    row->clear();
    // The caption is set again from the look each time the window opens.
    setCaption(QString::fromUtf8(look.caption));
}

void SixBoxScreen::copyTexts()
{
    // Writes into the same State member as the store callback, taking each box's current text as
    // it stands.
    for (int k = 1; k <= 6; ++k)
        (state().*look.texts)[size_t(k)] = box(k)->text();
}

void SixBoxScreen::focusFirstBox()
{
    platform::setFocus(box(1));
    // Painted here as well: a box that kept the focus while the window was hidden raises
    // no GotFocus when the window comes back.
    row->paintFocus(box(1));
}

} // namespace mirelda
