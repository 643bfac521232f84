/*
 * Builds one coefficient picker window from a row of the static member table: eleven clickable
 * value labels, a shown-only box with the choice, and Next, END and an optional back button.
 * Opening reads the coefficient from the shared state, marks the label with an equal value and
 * shows the number. A click writes the coefficient straight into the state. Next, END and a saving
 * back also store it through SaveKeisuu under the row's slot. Next hides the window and opens the
 * row's next screen, and back may unload its target first so that it is built anew.
 */
#include "CoefficientPicker.h"
#include "Keisuu.h"

#include <platform/Runtime.h>
#include <platform/Vb.h>

namespace mirelda {

namespace {

// Registers all four picker screens at static initialisation; && stops at the first registration
// that returns false, so later ones are skipped.
static const bool registered = registerForm<Form4>(Screen::Form4) && registerForm<Form16>(Screen::Form16)
                               && registerForm<Form15>(Screen::Form15) && registerForm<Form17>(Screen::Form17);

// Shown largest first, so index 0 sits at the top of the left column; the float values are
// compared exactly against the stored coefficient when the window opens.
constexpr std::array<PickerValue, 11> DecimalValues = {{
    {"＊０.５０", 0.5f, "0.50"},
    {"＊０.４５", 0.45f, "0.45"},
    {"＊０.４０", 0.4f, "0.40"},
    {"＊０.３５", 0.35f, "0.35"},
    {"＊０.３０", 0.3f, "0.30"},
    {"＊０.２５", 0.25f, "0.25"},
    {"＊０.２０", 0.2f, "0.20"},
    {"＊０.１５", 0.15f, "0.15"},
    {"＊０.１０", 0.1f, "0.10"},
    {"＊０.０５", 0.05f, "0.05"},
    {"＊０.００", 0.0f, "0.00"},
}};

// 50 runs the board's boats fastest, 1 slowest.
constexpr std::array<PickerValue, 11> SpeedValues = {{
    {"５０", 50, "50"},
    {"４５", 45, "45"},
    {"４０", 40, "40"},
    {"３５", 35, "35"},
    {"３０", 30, "30"},
    {"２５", 25, "25"},
    {"２０", 20, "20"},
    {"１５", 15, "15"},
    {"１０", 10, "10"},
    {"０５", 5, "5"},
    {"01", 1, "1"},
}};

// Indexed by int(Picker), so the rows must stay in the enum's order: Time, Start, Taijiyuu,
// BoatSpeed. The chain runs Form4 -> Form16 -> Form15 -> Form17 -> Form30. Form4 has no back
// button, Form16 goes back without reloading, Form15 reloads Form16, and only Form17 saves before
// reloading Form15.
const PickerMember Members[4] = {
    {Screen::Form4, "Form4", "タイム係数", "タイムの重要度は上からの順になっています",
     "普通は [＊.３５ ]  を選んで下さい", &State::TimeKeisuu, TimeSlot, &DecimalValues, false,
     "次へ(&N)", Screen::Form16, false, Screen::Form4, false, false, true},
    {Screen::Form16, "Form16", "START係数", "スタートの重要度は上からの順になっています",
     "普通は [＊０.３０ ]  を選んで下さい", &State::StartKeisuu, StartSlot, &DecimalValues, false,
     " 次へ (&N)", Screen::Form15, true, Screen::Form4, false, false, false},
    {Screen::Form15, "Form15", "体重係数", "体重の重要度は上からの順になっています",
     "普通は [＊０.２０ ]  を選んで下さい", &State::TaijiyuuKeisuu, TaijiyuuSlot, &DecimalValues, false,
     "  次へ (&N)", Screen::Form17, true, Screen::Form16, true, false, true},
    {Screen::Form17, "Form17", "BOAT SPEED", "BOAT SPEEDは上が速く下が遅くなります。",
     "普通は [２０]  を選んで下さい", &State::BoatSpeed, BoatSpeedSlot, &SpeedValues, true,
     "  次へ ", Screen::Form30, true, Screen::Form15, true, true, true},
};

QString gothic() { return QString::fromUtf8(platform::MsPGothic); }

// Hint and note labels share one look: yellow bold text on the window's blue, placed in pixels
// rather than twips.
platform::Label* hintLabel(QWidget* parent, const char* caption, QRect px)
{
    auto* l = new platform::Label(QString::fromUtf8(caption), parent);
    l->setBackColor(0x00800000);
    l->setForeColor(0x0000FFFF);
    l->setFontSpec(gothic(), 14.25, true);
    l->setGeometry(px);
    return l;
}

} // namespace

// No range check: only the four enum values are valid indices.
const PickerMember& pickerMember(Picker p) { return Members[int(p)]; }

// m_member refers into the static table, so it stays valid for the window's lifetime.
CoefficientPicker::CoefficientPicker(Picker which) : m_member(pickerMember(which))
{
    setCaption(QString::fromUtf8(m_member.caption));
    setBackColor(0x00800000);
    setFont(platform::vbFont(gothic(), 9));
    setTwipsFrame(2700, 1200, 9120, 8100);

    Label1 = new platform::Label(QString::fromUtf8(m_member.title), this);
    Label1->setBackColor(0x0080FFFF);
    Label1->setForeColor(0x00008000);
    Label1->setFontSpec(gothic(), 18, true);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(24, 16, 260, 40);

    Label2 = hintLabel(this, m_member.note, {24, 66, 552, 26});
    Label9 = hintLabel(this, "必要なBox を  ”クリック”  して下さい", {24, 94, 552, 26});

    // Two staggered columns: even indices on the left, odd ones half a row lower on the right.
    for (int i = 0; i < 11; ++i) {
        const PickerValue& v = (*m_member.values)[size_t(i)];
        auto* l = new platform::Label(QString::fromUtf8(v.caption), this);
        l->setBackColor(PickerDesign); // every opening marks them afresh
        l->setFontSpec(gothic(), 18, true);
        l->setAlignment(m_member.centredValues ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
        // Left column at x 40 for even i, right column at x 210 for odd i, each 28 px lower than
        // the last: i = 0 at y 134, i = 1 at y 162, i = 10 at y 414.
        l->setGeometry(i % 2 == 0 ? 40 : 210, 134 + i * 28, 150, 34);
        // Captures the index by value, so each label picks its own row of the value table.
        l->onClick = [this, i] { pick(i); };
        Label[size_t(i)] = l;
    }

    Label10 = hintLabel(this, m_member.hint, {24, 456, 552, 26});

    Text1 = new platform::TextBox(this);
    Text1->setBackColor(0x0080C0FF);
    Text1->setForeColor(0x000000FF);
    Text1->setFontSpec(gothic(), 21.75, m_member.textBold);
    Text1->setAlignment(Qt::AlignCenter);
    Text1->setGeometry(396, 140, 170, 52);
    Label17 = hintLabel(this, "が選ばれました", {396, 198, 170, 26});

    Command1 = new platform::CommandButton(QString::fromUtf8(m_member.nextCaption), this);
    Command1->setFontSpec(gothic(), 12, true);
    Command1->setGeometry(404, 258, 154, 44);
    Command1->onClick = [this] { next(); };
    Label11 = new platform::ButtonFrame(Command1, 8, this);
    Label11->setColor(0x000000FF);

    Command2 = new platform::CommandButton(QStringLiteral("END(&X)"), this);
    Command2->setFontSpec(gothic(), 12, true);
    Command2->setGeometry(404, 392, 154, 40);
    Command2->onClick = [this] { end(); };

    // Without a back row Command3 stays nullptr, so code touching it must check first.
    if (m_member.hasBack) {
        Command3 = new platform::CommandButton(QStringLiteral("戻る(&M)"), this);
        Command3->setFontSpec(gothic(), 12, true);
        Command3->setGeometry(404, 330, 154, 40);
        Command3->onClick = [this] { back(); };
    }

    // Closed through its title bar the screen would leave only the disabled title window.
    onCloseRequest = [] { platform::endProgram(0); };
}

// Returns a reference into the shared state through the row's pointer-to-member, so writes land in
// State directly.
float& CoefficientPicker::coefficient() const { return state().*(m_member.coefficient); }

void CoefficientPicker::mark(int index)
{
    // Clears every label first, so at most one is marked; index -1 leaves none marked.
    for (platform::Label* l : Label)
        l->setBackColor(PickerUnmarked);
    if (index >= 0)
        Label[size_t(index)]->setBackColor(PickerMarked);
}

void CoefficientPicker::LoadAndShow()
{
    showForm();
    // The window is painted before the value lookup and the marking.
    refreshNow();
    const float c = coefficient();
    int found = -1;
    // Stops at the first exact float match; a stored value off the list, such as 0.33, marks
    // nothing, but Text1 still shows it.
    for (int i = 0; i < 11 && found < 0; ++i)
        if ((*m_member.values)[size_t(i)].value == c)
            found = i;
    mark(found);
    platform::setFocus(Command1);
    Text1->setText(platform::shortestText(c));
}

void CoefficientPicker::pick(int index)
{
    const PickerValue& v = (*m_member.values)[size_t(index)];
    // Only the in-memory state changes here; the value reaches storage on Next, END or a saving
    // back.
    coefficient() = v.value;
    // Text1 shows the row's clickText, not shortestText of the value as LoadAndShow does.
    Text1->setText(QString::fromUtf8(v.clickText));
    mark(index);
}

void CoefficientPicker::next()
{
    // Saved before hiding, so the next screen opens with the value already stored.
    SaveKeisuu(m_member.slot, coefficient());
    hide();
    openScreen(m_member.next);
}

void CoefficientPicker::end()
{
    SaveKeisuu(m_member.slot, coefficient());
    // END keeps the chosen value before the program ends.
    platform::endProgram(0);
}

void CoefficientPicker::back()
{
    if (m_member.backSaves)
        SaveKeisuu(m_member.slot, coefficient());
    hide();
    // Unloading first means openScreen builds the earlier picker anew instead of showing the old
    // instance.
    if (m_member.backReloads)
        unloadScreen(m_member.back);
    openScreen(m_member.back);
}

} // namespace mirelda
