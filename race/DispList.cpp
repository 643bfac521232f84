/*
 * Builds the list window: a grid of races by boats that shows one card table, an entry and a
 * display button for each kind, a clear button and END. Label1's caption records the kind on show,
 * and every action reads the kind back through cardKind. openEntry and clearClicked hide END, and
 * the entry and clear windows show it again as they close; the frame's close works only while END
 * is visible and the window is enabled.
 */
#include "DispList.h"
#include "CardForm.h"
#include "Form20.h"
#include "Form21.h"
#include "Form7.h"
#include "Windows.h"

#include <platform/Runtime.h>
#include <platform/Vb.h>

namespace race {

using platform::CommandButton;
using platform::Label;

namespace {

// The buttons of each kind, one row of the window from the top.
struct ButtonRow {
    CardKind kind;
    const char16_t* entryCaption;
    const char16_t* displayCaption;
    int top;
};
// Each row's top places both of its buttons; the tab order set later differs from this row order.
constexpr ButtonRow buttonRows[] = {
    {CardKind::Touban, u"登番入力(&R)", u"登番表示(&T)", 360},
    {CardKind::Taijiyuu, u"体重入力(&Q)", u"体重表示(&W)", 1320},
    {CardKind::Start, u"START入力(&A)", u"START表示(&S)", 2280},
    {CardKind::FL, u"Ｆ．Ｌ 入力(&D)", u"Ｆ．Ｌ表示(&F)", 3240},
};

const QString Notice = QStringLiteral(
    "\u3000[tolvesta]プログラムでは[START]データの入力は必要ありません。"
    "[MIRELDA]プログラムの実行で[START]のデータを入れるようになっています。");

// Set by the constructor itself, so whichever DispList is built becomes the one that dispList
// returns.
DispList* g_list = nullptr;

CommandButton* button(QWidget* parent, const QString& caption, int left, int top, int width, double points)
{
    return makeButton(parent, caption, left, top, width, 495, points);
}

} // namespace

// Created on first call; nothing here ever deletes it.
DispList* dispList()
{
    if (!g_list)
        g_list = new DispList();
    return g_list;
}

DispList::DispList()
{
    g_list = this;
    setCaption(QStringLiteral("RaceData"));
    setTwipsClient(15, 330, 11940, 8205);
    setBackColor(0x00C0C000);
    {
        // The fore colour is the window's own; buttons and grid keep their black text.
        QPalette p = palette();
        p.setColor(QPalette::WindowText, platform::vbColor(0x00C00000));
        setPalette(p);
    }
    setFont(platform::vbFont(QString::fromUtf8(platform::MsPGothic), 12, true));
    const QString pgothic = QString::fromUtf8(platform::MsPGothic);

    // Starts on the None caption, so cardKind is None until a display or entry button names a
    // kind.
    Label1 = new Label(kindCaption(CardKind::None), this);
    Label1->setBackColor(0x0000C0C0);
    Label1->setForeColor(0x000000FF);
    Label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFontSpec(pgothic, 18, true);
    platform::placeTwips(Label1, 240, 120, 1455, 495);

    GridList = new platform::ListGrid(this);
    platform::placeTwips(GridList, 0, 720, 5490, 5280);
    // Click focus only, which keeps the grid out of the Tab order.
    GridList->setFocusPolicy(Qt::ClickFocus);
    GridList->onMouseClick = [this] { gridClicked(); };

    Label2 = new Label(Notice, this);
    Label2->setBackColor(0x000000C0);
    Label2->setForeColor(0x0000FFFF);
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Four lines in a box drawn for four lines of the original font.
    Label2->setLinesOneEmApart(true);
    platform::placeTwips(Label2, 120, 6240, 4575, 975);

    // Built in buttonRows order and then handed to the named members. Command5, Command2, Command3
    // and Command7 are the entry buttons, and Command6, ReadData, Command4 and Command8 the
    // display buttons, for registration, weight, START and F.L.
    std::array<CommandButton*, 4> entry{}, display{};
    for (size_t i = 0; i < 4; ++i) {
        const ButtonRow& r = buttonRows[i];
        entry[i] = button(this, QString::fromUtf16(r.entryCaption), 7440, r.top, 1815, 11.25);
        display[i] = button(this, QString::fromUtf16(r.displayCaption), 9720, r.top, 1815, 11.25);
        // Copied into a local so that each lambda captures its own kind by value.
        const CardKind kind = r.kind;
        entry[i]->onClick = [this, kind] { openEntry(kind); };
        display[i]->onClick = [this, kind] { ShowCardTable(kind); };
    }
    Command5 = entry[0];
    Command2 = entry[1];
    Command3 = entry[2];
    Command7 = entry[3];
    Command6 = display[0];
    ReadData = display[1];
    Command4 = display[2];
    Command8 = display[3];

    Command9 = button(this, QStringLiteral("データクリア(&C)"), 7440, 6840, 1815, 11.25);
    Command9->onClick = [this] { clearClicked(); };
    Command1 = button(this, QStringLiteral("END(&X)"), 9840, 6840, 1335, 14.25);
    platform::setBackColor(Command1, 0x00E0E0E0);
    Command1->onClick = [] { platform::endProgram(0); };

    QWidget* order[] = {Command6, ReadData, Command4, Command8, Command5, Command2,
                        Command3, Command7, Command9, Command1};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    // The frame's close is taken as END, but only while no window of this one is open:
    // with an entry or a clear under way END is hidden, and closing does nothing.
    onCloseRequest = [this] {
        if (formEnabled() && Command1->isVisible())
            platform::endProgram(0);
    };
}

// One extra row and column hold the headings: row 0 names the boats, and column 0 numbers the
// races and is narrowed to 500 twips.
void DispList::LoadAndShow()
{
    platform::ListGrid* g = GridList;
    g->setSetting(14, 1);
    g->setRows(tables::Races + 1);
    g->setCols(tables::Boats + 1);
    g->setSetting(3, 16);
    g->setSetting(4, 1);
    for (int c = 0; c <= tables::Boats; ++c)
        g->setColWidth(c, 810);
    for (int r = 0; r <= tables::Races; ++r)
        g->setRowHeight(r, 360);
    g->setColWidth(0, 500);
    g->setSetting(14, 2);
    for (int c = 0; c <= tables::Boats; ++c) {
        g->setFixedAlignment(c, 2);
        g->setColAlignment(c, 2);
    }
    for (int c = 0; c <= tables::Boats; ++c) {
        // Each heading cell of row 0 is made current in turn so that the setting applies to it.
        g->setRow(0);
        g->setCol(c);
        g->setSetting(3, 14);
    }
    setCell(0, 0, QStringLiteral(" "));
    for (int boat = 1; boat <= tables::Boats; ++boat)
        setCell(0, boat, QString::number(boat) + QStringLiteral("号艇"));
    for (int race = 1; race <= tables::Races; ++race)
        setCell(race, 0, QString::number(race));
    showForm();
    refreshNow();
}

// Moves the grid's current cell, so after a call the grid stays on the last cell written.
void DispList::setCell(int race, int boat, const QString& text)
{
    GridList->setRow(race);
    GridList->setCol(boat);
    GridList->setText(text);
}

void DispList::showAllButtons()
{
    for (CommandButton* b : findChildren<CommandButton*>())
        b->show();
}

CommandButton* DispList::entryButton(CardKind kind) const
{
    // Indexed by the enum's integer with a null for None, so the order must match CardKind.
    const std::array<CommandButton*, 5> b{nullptr, Command5, Command2, Command3, Command7};
    return b[size_t(kind)];
}

CommandButton* DispList::displayButton(CardKind kind) const
{
    const std::array<CommandButton*, 5> b{nullptr, Command6, ReadData, Command4, Command8};
    return b[size_t(kind)];
}

// Names the kind first so that later clicks and clears act on it, then reloads the file and fills
// every race row; the headings are left untouched.
void DispList::ShowCardTable(CardKind kind)
{
    Label1->setCaption(kindCaption(kind));
    ReadCardTable(kind);
    const tables::CardTable& list = cardList(kind);
    for (int race = 1; race <= tables::Races; ++race)
        for (int boat = 1; boat <= tables::Boats; ++boat)
            setCell(race, boat, listCellText(kind, list.at(race, boat)));
}

// Resets the race and the grid origin so the entry window opens empty on its race box, and hides
// END until that window leaves.
void DispList::openEntry(CardKind kind)
{
    Label1->setCaption(kindCaption(kind));
    Command1->hide();
    state().RaceNo = 0;
    state().FromGrid = 0;
    CardForm::open(kind);
}

// The clicked row and column are recorded even when no kind is shown, but then nothing opens.
// Column 0 opens the entry window preset to that race; a boat column opens Form7 for that cell.
void DispList::gridClicked()
{
    State& s = state();
    s.RaceNo = float(GridList->row());
    s.BoatNo = qint16(GridList->col());
    const CardKind kind = cardKind();
    if (kind == CardKind::None)
        return;
    if (s.BoatNo == 0) {
        s.FromGrid = 1;
        CardForm::open(kind);
    } else {
        slotOf<Form7>().get()->LoadAndShow();
    }
}

// END is hidden before either choice. Form20 asks for confirmation when a kind is shown, and
// Form21 opens otherwise.
void DispList::clearClicked()
{
    Command1->hide();
    if (cardKind() != CardKind::None)
        slotOf<Form20>().get()->LoadAndShow();
    else
        slotOf<Form21>().get()->LoadAndShow();
}

} // namespace race
