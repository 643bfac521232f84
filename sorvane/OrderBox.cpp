/*
 * Holds what the entry and correction boxes share: the window, the race box Text1, the order box
 * Text2, the finish and END buttons, and the logic behind them. Each keystroke in the order box
 * passes through orderKey. Each change writes the order straight into the working copy SnList and
 * into the list's cell, and Enter hands over to the subclass's orderEnter. dropUnconfirmed rolls
 * races back to SnSaved, and finish re-enables the list and hides the box.
 */
#include "OrderBox.h"
#include "DispList.h"
#include "Orders.h"
#include "State.h"
#include "Windows.h"

#include <Tables.h>
#include <platform/Runtime.h>
#include <platform/Vb.h>

namespace sorvane {

namespace {
const QString PGothic = QString::fromUtf8(platform::MsPGothic);
} // namespace

OrderBox::OrderBox(const Look& look)
{
    // A fixed single border: a title bar with its close button, no resizing.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setCaption(QString::fromUtf8(look.caption));
    setTwipsClient(look.left, look.top, 5445, 2925);
    // Pins the size computed from the twips client, so the box cannot be resized.
    setFixedSize(size());
    setBackColor(0x00800000);
    setFont(platform::vbFont(PGothic, 12, true));

    Label1 = new platform::Label(QStringLiteral("レースＮＯ"), this);
    Label1->setBackColor(0x0080FF80);
    Label1->setForeColor(0x00000000);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);
    platform::placeTwips(Label1, 360, 120, 735, 495);

    Text1 = makeBox(360, 840, 855, 495, 18, false);

    Label2 = new platform::Label(QStringLiteral("進入"), this);
    Label2->setBackColor(0x0080FFFF);
    Label2->setForeColor(0x00000000);
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label2->setFontSpec(PGothic, 14.25, true);
    platform::placeTwips(Label2, 1560, 240, 855, 375);

    Text2 = makeBox(1680, 840, 3495, 615, 20.25, false);
    Text2->setFiltered(true);

    Label4 = new platform::Label(QString::fromUtf8(look.spaceHint), this);
    Label4->setBackColor(0x00800000);
    Label4->setForeColor(0x0000FFFF);
    Label4->setAlignment(look.spaceHintAlign | Qt::AlignTop);
    Label4->setFontSpec(PGothic, 15.75, true);
    platform::placeTwips(Label4, 1680, 1560, 3255, 375);

    Command1 = new platform::CommandButton(QString::fromUtf8(look.finishCaption), this);
    platform::setBackColor(Command1, 0x000000FF);
    platform::placeTwips(Command1, 3480, 2160, 1695, 495);
    // Frames the finish button with a 120-twip margin; the frame is a separate control held in
    // Label3.
    Label3 = new platform::ButtonFrame(Command1, platform::twips(120), this);
    Label3->setColor(0x000000FF);

    Command2 = new platform::CommandButton(QStringLiteral("END(&X)"), this);
    Command2->setFontSpec(PGothic, 14.25, true);
    platform::placeTwips(Command2, look.endLeft, 2160, look.endWidth, 495);
    Command2->onClick = [] { platform::endProgram(0); };

    Text2->onChange = [this] { orderChanged(); };
    Text2->onKeyPress = [this](int& key) { orderKey(key); };

    // Closing through the title bar gives up the box: nothing is saved and the list takes
    // input again, with the stored orders in its grid.
    onCloseRequest = [this] {
        dropUnconfirmed(0);
        finish();
    };
}

platform::TextBox* OrderBox::makeBox(int left, int top, int width, int height, double points, bool bold)
{
    auto* box = new platform::TextBox(this);
    box->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    box->setBackColor(LightCyan);
    box->setFontSpec(PGothic, points, bold);
    platform::placeTwips(box, left, top, width, height);
    // Every box made here joins m_valueBoxes, which focusColors walks to mark the focused box.
    m_valueBoxes << box;
    return box;
}

void OrderBox::focusColors(platform::TextBox* focused)
{
    for (platform::TextBox* box : m_valueBoxes)
        box->setBackColor(box == focused ? Yellow : LightCyan);
}

void OrderBox::orderChanged()
{
    const int race = currentRace();
    // With no valid race, the text stays in the box only and nothing is written.
    if (!race)
        return;
    std::string& entry = state().SnList.v[size_t(race)];
    entry = OrderOf(Text2->text());
    dispList()->setOrderCell(race, TypedCellText(entry));
}

void OrderBox::orderKey(int& key)
{
    // A digit or SPACE is the user's own order for this race; the box emptying itself as
    // it takes the focus is not.
    if (key == 32 || (key >= '0' && key <= '9'))
        m_orderRace = currentRace();
    // Setting key to 0 swallows the keystroke, so SPACE, Enter and any refused key never reach the
    // box's text; m_orderRace is taken before SPACE empties the box, so an erased order still
    // counts as typed for this race.
    if (key == 32) {
        key = 0;
        Text2->setText(QString());
    } else if (key == 13) {
        key = 0;
        orderEnter();
    } else if (key < '0' || key > '9') {
        key = 0;
        platform::beep();
    }
}

void OrderBox::dropUnconfirmed(int keep)
{
    State& s = state();
    for (int r = 1; r <= tables::Races; ++r) {
        const std::string& saved = s.SnSaved.v[size_t(r)];
        // For example, with keep 3, a race 5 whose SnList differs from its SnSaved is set back to
        // the saved order and its cell is redrawn, race 3 keeps its typed order, and races that
        // already match their saved order are left alone without a redraw.
        if (r == keep || s.SnList.v[size_t(r)] == saved)
            continue;
        s.SnList.v[size_t(r)] = saved;
        dispList()->setOrderCell(r, OrderCellText(saved));
    }
}

void OrderBox::finish()
{
    dispList()->boxClosed();
    hide();
}

} // namespace sorvane
