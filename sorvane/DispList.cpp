/*
 * Builds the list window and drives it. The constructor lays out the controls in twips and wires
 * their clicks, and LoadAndShow fills the grid's header and race numbers. ShowOrders reads the
 * stored orders into SnList and makes them the saved baseline in SnSaved. ClearOrders writes every
 * race as undecided, and GridClick opens the correction box for a clicked race number. The boxes
 * call boxOpened and boxClosed around their lifetime, so the list takes no input while one is
 * open.
 */
#include "DispList.h"
#include "Form3.h"
#include "Form4.h"
#include "Orders.h"
#include "State.h"
#include "Windows.h"

#include <platform/Runtime.h>
#include <platform/Vb.h>

namespace sorvane {

namespace {
const QString PGothic = QString::fromUtf8(platform::MsPGothic);
} // namespace

DispList::DispList()
{
    setCaption(QStringLiteral("進入"));
    setTwipsClient(75, 345, 9435, 6990);
    setBackColor(0x00C0C000);
    // The window draws no text of its own, so its fore colour shows nowhere; the controls
    // keep their own text colours.
    setFont(platform::vbFont(PGothic, 9));

    Label1 = new platform::Label(QString(), this);
    Label1->setBackColor(0x0000C0C0);
    Label1->setForeColor(0x00000000);
    Label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFontSpec(PGothic, 18, true);
    platform::placeTwips(Label1, 600, 120, 1455, 495);

    GridList = new platform::ListGrid(this);
    platform::placeTwips(GridList, 960, 840, 2775, 4455);

    Command3 = new platform::CommandButton(QStringLiteral("進入入力(&S)"), this);
    Command3->setFontSpec(PGothic, 11.25, true);
    platform::placeTwips(Command3, 4680, 840, 1455, 495);

    Command4 = new platform::CommandButton(QStringLiteral("進入表示(&D)"), this);
    Command4->setFontSpec(PGothic, 11.25, true);
    platform::placeTwips(Command4, 6720, 840, 1695, 495);

    Label2 = new platform::Label(QStringLiteral("進入固定は \"0\" を入力"), this);
    Label2->setBackColor(0x000080FF);
    Label2->setForeColor(0x00000000);
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label2->setFontSpec(PGothic, 15.75, true);
    platform::placeTwips(Label2, 4440, 3000, 4215, 495);

    Command9 = new platform::CommandButton(QStringLiteral("進入クリア(&C)"), this);
    Command9->setFontSpec(PGothic, 11.25, true);
    platform::placeTwips(Command9, 240, 5520, 1695, 495);

    Command1 = new platform::CommandButton(QStringLiteral("END(&X)"), this);
    Command1->setFontSpec(PGothic, 14.25, true);
    platform::setBackColor(Command1, 0x00E0E0E0);
    platform::placeTwips(Command1, 7440, 5760, 1215, 495);

    Command1->onClick = [] { platform::endProgram(0); };
    Command3->onClick = [this] { OpenEntry(); };
    Command4->onClick = [this] { ShowOrders(); };
    Command9->onClick = [this] { ClearOrders(); };
    GridList->onMouseClick = [this] { GridClick(); };

    // Every save is written when it is made, so closing the list loses nothing: it ends
    // the program as END does.
    onCloseRequest = [] { platform::endProgram(0); };
}

void DispList::LoadAndShow()
{
    showForm();
    // The window is shown on every call, but this guard keeps the grid from being sized and
    // labelled a second time.
    if (m_loaded)
        return;
    m_loaded = true;
    Label1->setCaption(QStringLiteral("進入"));

    platform::ListGrid* g = GridList;
    g->setSetting(14, 1);
    // Row 0 is the header and rows 1 to tables::Races hold the races, so tables::Races must not
    // exceed 13 with the 14 rows set here.
    g->setRows(14);
    g->setCols(2);
    g->setSetting(3, 14);
    g->setSetting(4, 1);
    for (int r = 1; r <= tables::Races; ++r)
        g->setRowHeight(r, 300);
    g->setColWidth(0, 1300);
    g->setColWidth(1, 1430);
    g->setColAlignment(1, 2);
    g->setSetting(14, 2);

    g->setRow(0);
    g->setCol(0);
    g->setText(QStringLiteral("レースNo"));
    g->setCol(1);
    g->setText(QStringLiteral("   進入"));
    // Only the row changes in the loop below, so every race number lands in column 0, the only
    // column GridClick answers to.
    g->setCol(0);
    for (int r = 1; r <= tables::Races; ++r) {
        g->setRow(r);
        g->setText(QStringLiteral("    ") + QString::number(r));
    }
}

void DispList::setOrderCell(int race, const QString& text)
{
    // The grid writes through its current cell, so the row and column are moved before the text is
    // set.
    GridList->setRow(race);
    GridList->setCol(1);
    GridList->setText(text);
}

void DispList::boxOpened()
{
    // Disabling the whole form also stops Command9, which stays visible.
    setFormEnabled(false);
    Command1->hide();
    Command3->hide();
    Command4->hide();
}

void DispList::boxClosed()
{
    setFormEnabled(true);
    Command1->show();
    Command3->show();
    Command4->show();
    // Gives the list the focus back from the box that is about to hide.
    activateWindow();
}

void DispList::ShowOrders()
{
    State& s = state();
    ReadSnTable(s.SnList);
    // The freshly read orders become the baseline that OrderBox::dropUnconfirmed restores
    // unconfirmed races to.
    s.SnSaved = s.SnList;
    for (int r = 1; r <= tables::Races; ++r)
        setOrderCell(r, OrderCellText(s.SnList.v[size_t(r)]));
}

void DispList::ClearOrders()
{
    State& s = state();
    for (int r = 1; r <= tables::Races; ++r)
        s.SnList.v[size_t(r)] = tables::SnUndecided;
    WriteSnTable();
    // These cells get the undecided text directly rather than through OrderCellText.
    for (int r = 1; r <= tables::Races; ++r)
        setOrderCell(r, QStringLiteral("未決定"));
}

void DispList::OpenEntry()
{
    form3()->LoadAndShow();
    boxOpened();
}

void DispList::GridClick()
{
    if (GridList->col() != 0)
        return;
    // Row r holds race r, so the clicked row is the race number; it is set before the correction
    // box loads, because that box reads RaceNo.
    state().RaceNo = float(GridList->row());
    boxOpened();
    form4()->LoadAndShow();
}

} // namespace sorvane
