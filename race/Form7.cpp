/*
 * Corrects one cell of the card table of the list window's kind, the cell at raceRow() and the
 * state's BoatNo. Opening disables the list window, reads the table and remembers the cell. Each
 * edit writes its value into the table in memory and into the list grid. Command1 writes the table
 * out, while closing the frame puts the remembered value back. Either way the list window is
 * enabled again, its buttons are shown and the slot is unloaded.
 */
#include "Form7.h"
#include "DispList.h"
#include "Windows.h"

#include <platform/Runtime.h>
#include <platform/Vb.h>

namespace race {

namespace {

platform::Label* label(QWidget* parent, const QString& caption, int left, int top, int width,
                       int height, quint32 back, double points, bool bold)
{
    platform::Label* l = makeLabel(parent, caption, left, top, width, height, points, bold);
    l->setBackColor(back);
    return l;
}

} // namespace

Form7::Form7()
{
    setCaption(QStringLiteral("Form7"));
    setTwipsClient(5700, 3510, 3855, 3135);
    setBackColor(0x00FF0000);
    const QString pgothic = QString::fromUtf8(platform::MsPGothic);

    Label1 = label(this, QString(), 120, 120, 1335, 375, 0x0000C0C0, 18, false);
    Label1->setForeColor(0x000000FF);
    Label2 = label(this, QStringLiteral("訂正データ"), 240, 600, 1335, 375, 0x0080FF80, 12, true);
    Label5 = label(this, QString(), 240, 1080, 1455, 495, 0x0080FFFF, 18, false);
    Label3 = label(this, QStringLiteral("修正後データ"), 2040, 600, 1455, 375, 0x0000FF00, 11.25, true);

    Text1 = new platform::TextBox(this);
    Text1->setFiltered(true);
    Text1->setAlignment(Qt::AlignCenter);
    Text1->setBackColor(0x0000FFFF);
    Text1->setFontSpec(pgothic, 18);
    platform::placeTwips(Text1, 2040, 1080, 1455, 495);
    Text1->onChange = [this] { textChanged(); };
    Text1->onKeyPress = [this](int& key) { keyPress(key); };

    Label6 = label(this, QStringLiteral("Spaceは クリア"), 1560, 1680, 2175, 375, 0x00FF0000, 14.25, true);
    Label6->setForeColor(0x000000FF);
    Label4 = makeBlock(this, 1680, 2280, 1815, 735, 0x000000FF);

    Command1 = makeButton(this, QStringLiteral("訂正終了(&E)"), 1800, 2400, 1575, 495, 12);
    Command1->onClick = [this] { finish(); };
    setDefaultButton(Command1);
    setTabOrder(Text1, Command1);

    // Closing through the frame cancels: nothing is saved and the list window comes back.
    onCloseRequest = [this] { cancel(); };
}

void Form7::LoadAndShow()
{
    showForm();
    refreshNow();
    dispList()->setFormEnabled(false);
    platform::setFocus(Text1);
    Text1->setText(QString());
    // The kind is fixed here for the rest of the correction: every later edit, the save and the
    // cancel use m_kind.
    m_kind = dispList()->cardKind();
    Label1->setCaption(kindCaption(m_kind));
    ReadCardTable(m_kind);
    const State& s = state();
    m_stored = cardList(m_kind).at(raceRow(), s.BoatNo);
    // Cleared after the stored value is read, so only edits made after opening count as changes
    // for cancel.
    m_changed = false;
    Label5->setCaption(listCellText(m_kind, m_stored));
}

void Form7::textChanged()
{
    const State& s = state();
    float& cell = cardList(m_kind).at(raceRow(), s.BoatNo);
    const BoxValue v = boxValue(Text1->text(), correctionLimit(m_kind));
    cell = v.value;
    m_changed = true;
    if (v.aboveLimit)
        Text1->setText(QString()); // stores 0 and writes the cell itself
    // Row 0 of the list grid is its heading, so a race row below 1 has no cell to update; the grid
    // row equals the race row.
    if (raceRow() >= 1)
        dispList()->setCell(raceRow(), s.BoatNo, platform::shortestText(cell));
}

void Form7::keyPress(int& key)
{
    // Space empties the box, which stores 0 through textChanged, and is swallowed. Any other
    // character code below '.' or above '9' beeps and is swallowed too.
    if (key == ' ') {
        Text1->setText(QString());
        Text1->setBackColor(0x000FFFFF);
        key = 0;
    } else if (key < '.' || key > '9') {
        platform::beep();
        key = 0;
    }
}

void Form7::finish()
{
    WriteCardTable(m_kind);
    dispList()->setFormEnabled(true);
    dispList()->showAllButtons();
    slotOf<Form7>().unload();
}

void Form7::cancel()
{
    // Without an edit the table still holds the value read at opening, so nothing is put back.
    if (m_changed) {
        cardList(m_kind).at(raceRow(), state().BoatNo) = m_stored;
        if (raceRow() >= 1)
            dispList()->setCell(raceRow(), state().BoatNo, listCellText(m_kind, m_stored));
    }
    dispList()->setFormEnabled(true);
    dispList()->showAllButtons();
    // Unloading comes last, after the list window has been enabled again.
    slotOf<Form7>().unload();
}

} // namespace race
