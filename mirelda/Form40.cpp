/*
 * Lets the user set the venue coefficient, State::BashoKeisuu, by clicking one of five pick labels
 * or by typing it into Text1, and shows the value in force in Label7. Every change of Text1 parses
 * its leading number and resets an out-of-range value to 1; m_quiet lets the code empty the box
 * without that rule. Next and END both store the coefficient through SaveKeisuu. Next then opens
 * the following screen, and END ends the program.
 */
#include "Form40.h"
#include "Form1.h"
#include "Keisuu.h"
#include "Screens.h"
#include "State.h"

#include <Assets.h>
#include <platform/Runtime.h>
#include <platform/Vb.h>

namespace mirelda {

namespace {

static const bool registered = registerForm<Form40>(Screen::Form40);

// A pick label's caption and the coefficient it sets; the values run from 0.7 to 1.7, the span
// Label16 shows.
struct VenuePick {
    const char* caption;
    float value;
};
// The distance to the start line at the flag, and the coefficient it stands for.
constexpr VenuePick Picks[5] = {
    {"  0-30    * 0.7", 0.7f},
    {"  0-26    * 0.8", 0.8f},
    {"  0-20  * 1.0", 1.0f},
    {"  0-15  * 1.2", 1.2f},
    {"  0-10  * 1.7", 1.7f},
};

constexpr quint32 PickedColor = 0x000040C0; // Label7 from the first pick on

QString gothic() { return QString::fromUtf8(platform::MsPGothic); }

platform::Label* makeLabel(QWidget* parent, const char* caption, quint32 back, quint32 fore, double points,
                           bool bold, QRect px, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* l = new platform::Label(QString::fromUtf8(caption), parent);
    l->setBackColor(back);
    l->setForeColor(fore);
    l->setFontSpec(gothic(), points, bold);
    l->setAlignment(align);
    l->setGeometry(px);
    return l;
}

} // namespace

Form40::Form40()
{
    assets::initAssets();
    setCaption(QStringLiteral("場所"));
    setBackColor(0x00FFFF00);
    setFont(platform::vbFont(gothic(), 9));
    // The drawing fills the client area exactly: 880 x 540 pixels inside the frame.
    setTwipsFrame(1500, 1200, (assets::StartAreaSize.width() + 8) * platform::TwipsPerPixel,
                  (assets::StartAreaSize.height() + 8 + 19) * platform::TwipsPerPixel);

    Background = new platform::Picture(this);
    Background->setPicture(QString::fromLatin1(assets::StartArea));
    Background->setGeometry(QRect(QPoint(0, 0), assets::StartAreaSize));

    // Text1 first in tab order, then Next, then END.
    Text1 = new platform::TextBox(this);
    Text1->setBackColor(0x0080C0FF);
    Text1->setFontSpec(gothic(), 20.25);
    Text1->setAlignment(Qt::AlignCenter);
    Text1->setFiltered(true);
    Text1->setGeometry(220, 384, 140, 44);
    // setText on Text1 also reaches this handler, which is why typedValueChanged can rerun itself
    // and why emptyQuietly exists.
    Text1->onChange = [this] { typedValueChanged(); };
    Text1->onKeyPress = [this](int& code) { keyPress(code); };

    Command1 = new platform::CommandButton(QStringLiteral(" 次へ(&N)  "), this);
    Command1->setFontSpec(gothic(), 12, true);
    Command1->setGeometry(636, 388, 128, 44);
    Command1->onClick = [this] { next(); };
    setDefaultButton(Command1);
    Label8 = new platform::ButtonFrame(Command1, 8, this);
    Label8->setColor(0x000000FF);

    Command2 = new platform::CommandButton(QStringLiteral("END(&X)"), this);
    Command2->setFontSpec(gothic(), 14.25, true);
    Command2->setGeometry(784, 388, 84, 44);
    Command2->onClick = [this] { end(); };

    setTabOrder(Text1, Command1);
    setTabOrder(Command1, Command2);

    // Label i sets Picks[i].value; each lambda captures its own copy of i.
    for (int i = 0; i < 5; ++i) {
        Pick[size_t(i)] = makeLabel(this, Picks[i].caption, 0x000080FF, 0x00FF0000, 18, true, assets::StartAreaPick[i]);
        Pick[size_t(i)]->onClick = [this, i] { pick(i); };
    }

    constexpr quint32 blue = 0x00FF0000, yellow = 0x0000FFFF, red = 0x000000FF;
    const Qt::Alignment centre = Qt::AlignCenter;
    Label9 = makeLabel(this, "係数", blue, yellow, 15.75, true, {40, 356, 80, 26});
    Label10 = makeLabel(this, "変更", blue, yellow, 15.75, true, {220, 356, 80, 26});
    Label11 = makeLabel(this, "係数は", blue, yellow, 15.75, true, {400, 356, 80, 26});
    Label12 = makeLabel(this, "です", blue, yellow, 15.75, true, {492, 432, 48, 26});
    Label6 = makeLabel(this, "", 0x0080FFFF, 0x00000000, 20.25, false, {40, 384, 140, 44}, centre);
    Label7 = makeLabel(this, "", 0x000080FF, 0x00000000, 20.25, false, {400, 384, 140, 44}, centre);
    Label16 = makeLabel(this, "(0.7-1.7)", red, yellow, 11.25, true, {220, 432, 140, 20});
    Label13 = makeLabel(this, "変更後に[ENTER]", red, yellow, 12, true, {220, 454, 140, 22}, centre);
    Label14 = makeLabel(this, "５つのBOXのひとつを", red, yellow, 11.25, true, {24, 480, 150, 20});
    Label15 = makeLabel(this, " 選びクリック", red, yellow, 11.25, true, {24, 500, 150, 20});
    // The drawing goes under the labels and boxes made after it.
    Background->lower();

    // Closed through its title bar the screen would leave only the disabled title window.
    onCloseRequest = [] { platform::endProgram(0); };
}

void Form40::LoadAndShow()
{
    State& s = state();
    showForm();
    refreshNow();
    // A zero coefficient is treated as 1, here and again at Next.
    if (s.BashoKeisuu == 0)
        s.BashoKeisuu = 1;
    // Once the venue screen is up the title window takes no input for the rest of the run.
    if (Form1* title = titleForm())
        title->setEnabled(false);
    // Label6 keeps the value the screen opened with, while Label7 follows every later change.
    Label6->setCaption(platform::shortestText(s.BashoKeisuu));
    Label7->setCaption(platform::shortestText(s.BashoKeisuu));
    platform::setFocus(Command1);
    // Emptied without the rule: read as typed, an empty box would give 0 and so turn the stored
    // coefficient into 1.
    emptyQuietly();
}

void Form40::emptyQuietly()
{
    m_quiet = true;
    Text1->clear();
    m_quiet = false;
}

// The leading number of the text becomes the coefficient and Label7 shows it in shortest form,
// e.g. "1.2" gives 1.2. A value outside bashoInRange is replaced by 1: setting Text1 to "1" runs
// this handler once more, which stores 1 and shows "1".
void Form40::typedValueChanged()
{
    if (m_quiet)
        return;
    State& s = state();
    s.BashoKeisuu = platform::toSingle(platform::leadingNumber(Text1->text()));
    if (!bashoInRange(s.BashoKeisuu)) {
        Text1->setText(QStringLiteral("1")); // runs this rule again, with "1"
        Label7->setCaption(QStringLiteral("1"));
        s.BashoKeisuu = 1;
    }
    Label7->setCaption(platform::shortestText(s.BashoKeisuu));
}

void Form40::keyPress(int& code)
{
    if (code == ' ') {
        // Typed input: emptying a box that held text reads 0, which the range turns into 1.
        Text1->clear();
        code = 0;
        return;
    }
    // Codes from '.' to '9' pass, which takes in the digits and the point; any other code becomes
    // 0.
    if (code >= '.' && code <= '9')
        return;
    code = 0;
}

// A pick overrides any typed value: Text1 is emptied quietly so its text cannot replace the pick,
// and Label7 takes PickedColor, which nothing here resets.
void Form40::pick(int index)
{
    State& s = state();
    s.BashoKeisuu = Picks[index].value;
    Label7->setCaption(platform::shortestText(s.BashoKeisuu));
    Label7->setBackColor(PickedColor);
    emptyQuietly();
}

void Form40::next()
{
    State& s = state();
    if (s.BashoKeisuu == 0)
        s.BashoKeisuu = 1;
    SaveKeisuu(BashoSlot, bashoToStore(s.BashoKeisuu));
    hide();
    openScreen(Screen::Form11);
}

void Form40::end()
{
    // END stores the value as it stands, without the zero check that next makes.
    SaveKeisuu(BashoSlot, bashoToStore(state().BashoKeisuu));
    platform::endProgram(0);
}

} // namespace mirelda
