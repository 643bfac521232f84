// race driven as a user drives it: buttons and grid cells clicked, keys typed into the real
// boxes, and then what the windows show and what the card files hold.
#include <CardForm.h>
#include <DispList.h>
#include <Form1.h>
#include <Form20.h>
#include <Form21.h>
#include <Form7.h>
#include <RecordFile20.h>
#include <TestSupport.h>
#include <Windows.h>
#include <platform/Runtime.h>
#include <platform/Vb.h>

#include <QApplication>
#include <QTest>

#include <memory>

using namespace race;

// Lets CardKind travel through the QTest data columns below.
Q_DECLARE_METATYPE(race::CardKind)

namespace {

// The name each kind's card file has inside the test data folder; None and any other value give an
// empty name.
const char* fileOf(CardKind kind)
{
    switch (kind) {
    case CardKind::Touban: return "Touban.Text";
    case CardKind::Taijiyuu: return "Taijiyuu.Text";
    case CardKind::Start: return "Start.Text";
    case CardKind::FL: return "FL.Text";
    default: return "";
    }
}

// A full card file: every (race, boat) 0 except those given.
struct Cell {
    // Races 1..13 and boats 1..6, as cardBytes indexes them.
    int race, boat;
    float value;
};
// Builds the exact bytes of a full card file with the given cells set; race 3, boat 2 lands at
// index (3 - 1) * 6 + 2 - 1 = 13.
QByteArray cardBytes(std::initializer_list<Cell> cells)
{
    // 78 records, the count every full save writes, 1560 bytes in all.
    std::vector<float> v(78, 0.0f);
    for (const Cell& c : cells)
        v[size_t((c.race - 1) * 6 + c.boat - 1)] = c.value;
    QByteArray out;
    for (float f : v)
        out += recordfile::singleRecord(f);
    return out;
}

} // namespace

class TestRaceWindows : public QObject {
    Q_OBJECT
private slots:
    // The title window and the list window are made once and shared by every test; init and
    // cleanup bring them back to a known state around each one.
    void initTestCase();
    void init();
    void cleanup();

    void startShowsHeadingsAndIgnoresClicks();
    void displayButtons_data();
    void displayButtons();
    void entryButtonKeepsTheGrid();
    void gridClickRouting_data();
    void gridClickRouting();

    void raceBox_data();
    void raceBox();
    void boatBoxes_data();
    void boatBoxes();
    void fill_data();
    void fill();
    void enterInLastBox_data();
    void enterInLastBox();
    void clampTestsTheStoredValue();
    void typingWithoutRaceStoresNothing();
    void backToRaceBoxStartsTheRaceAfresh();

    void wholeDayOfCards_data();
    void wholeDayOfCards();
    void nextSavesTheRaceByteExactly();
    void flSavesZeroRace13_data();
    void flSavesZeroRace13();
    void openFromGridAndFinish_data();
    void openFromGridAndFinish();
    void reopeningKeepsOrDropsText7();
    void leftRaceIsNotZeroedInTheFile();
    void closingThroughTheFrameCancels_data();
    void closingThroughTheFrameCancels();

    void correction();
    void correctionKeys();
    void correctionOfRace13AndHeadingRow();
    void clearYesAndNo();
    void endEndsTheProgram();

private:
    // Replaced before each test, so each test starts with its own empty data folder.
    std::unique_ptr<testsupport::DataDir> m_dir;
    // Made in initTestCase and kept for the whole run; tests read its beep count.
    testsupport::Hooks* m_hooks = nullptr;
    // The single list window from dispList(), the same object in every test.
    DispList* d = nullptr;
    Form1* m_title = nullptr;

    static void settle() { platform::settle(); }
    // The old folder goes first: its end puts back the variable it found.
    void freshDataDir()
    {
        // Building the new folder before resetting the old one would let the old one's end
        // overwrite what the new one set.
        m_dir.reset();
        m_dir = std::make_unique<testsupport::DataDir>();
    }
    static void click(QWidget* w)
    {
        QTest::mouseClick(w, Qt::LeftButton);
        settle();
    }
    void clickCell(int row, int col)
    {
        // visualRect is in viewport coordinates, so the click goes to the viewport at the cell's
        // centre.
        const QRect r = d->GridList->visualRect(d->GridList->model()->index(row, col));
        QTest::mouseClick(d->GridList->viewport(), Qt::LeftButton, {}, r.center());
        settle();
    }
    // Types into whatever has the focus: "\r" is Enter, "\b" Backspace.
    static void type(const QString& keys)
    {
        for (QChar c : keys) {
            // Read again for every key because Enter moves the focus from box to box.
            QWidget* w = QApplication::focusWidget();
            // A failing QVERIFY returns from this helper only; the calling test goes on.
            QVERIFY(w);
            if (c == u'\r')
                QTest::keyClick(w, Qt::Key_Return);
            else if (c == u'\b')
                QTest::keyClick(w, Qt::Key_Backspace);
            else
                QTest::keyClicks(w, QString(c));
            settle();
        }
    }
    // Returns null when the entry button loaded no window of that kind.
    CardForm* openEntry(CardKind kind)
    {
        click(d->entryButton(kind));
        CardForm* f = CardForm::loaded(kind);
        // Waits until the window is active so the typed keys reach its focused box; a timeout is
        // ignored.
        if (f)
            (void)QTest::qWaitForWindowActive(f, 1000);
        settle();
        return f;
    }
    QString cell(int row, int col) const { return d->GridList->cellText(row, col); }
    QStringList rowTexts(int race) const
    {
        QStringList out;
        for (int boat = 1; boat <= 6; ++boat)
            out << cell(race, boat);
        return out;
    }
    // Passes record number (race - 1) * 6 + boat: race 4, boat 1 gives 19, one more than
    // cardBytes' index for the same cell.
    float stored(CardKind kind, int race, int boat) const
    {
        return m_dir->single(fileOf(kind), (race - 1) * 6 + boat);
    }
};

void TestRaceWindows::initTestCase()
{
    // Created before any window is made.
    m_hooks = new testsupport::Hooks;
    freshDataDir();
    m_title = new Form1;
    m_title->LoadAndShow();
    d = dispList();
    testsupport::showActive(d);
}

// A fresh folder and beep count per test; the list window is made active again so clicks and keys
// reach it.
void TestRaceWindows::init()
{
    freshDataDir();
    m_hooks->resetBeeps();
    testsupport::showActive(d);
}

// Closes any entry, correction, confirmation or hint window a test left open, then requires the
// list window enabled with END showing.
void TestRaceWindows::cleanup()
{
    for (CardKind k : {CardKind::Touban, CardKind::Taijiyuu, CardKind::Start, CardKind::FL})
        if (CardForm* f = CardForm::loaded(k); f && f->isVisible())
            f->close();
    if (slotOf<Form7>().loaded())
        slotOf<Form7>().get()->close();
    // Form20 stays loaded but hidden after NO, so it is closed only while shown.
    if (slotOf<Form20>().loaded() && slotOf<Form20>().get()->isVisible())
        slotOf<Form20>().get()->close();
    if (slotOf<Form21>().loaded())
        slotOf<Form21>().get()->close();
    settle();
    QVERIFY(d->formEnabled());
    QVERIFY(d->Command1->isVisible());
}

// ------------------------------------------------------------------ list window

void TestRaceWindows::startShowsHeadingsAndIgnoresClicks()
{
    QCOMPARE(m_title->windowTitle(), QString("RaceTitle"));
    QVERIFY(m_title->isVisible() && m_title->formEnabled());
    QCOMPARE(d->windowTitle(), QString("RaceData"));
    QCOMPARE(d->size(), QSize(796, 547)); // 11940 x 8205 twips inside, as the other windows
    QCOMPARE(d->Label1->caption(), QString("データ"));
    QCOMPARE(d->GridList->rows(), 14);
    QCOMPARE(d->GridList->cols(), 7);
    // The corner cell holds a single space, not empty text.
    QCOMPARE(cell(0, 0), QString(" "));
    QCOMPARE(cell(0, 1), QString("1号艇"));
    QCOMPARE(cell(0, 6), QString("6号艇"));
    QCOMPARE(cell(1, 0), QString("1"));
    QCOMPARE(cell(13, 0), QString("13"));
    // Data cells stay empty until a display button lists a table.
    QCOMPARE(cell(5, 3), QString());

    // With no table chosen, grid clicks record the race and boat but open no window and keep the
    // list enabled.
    clickCell(5, 0);
    clickCell(5, 3);
    QVERIFY(d->formEnabled());
    QVERIFY(!CardForm::loaded(CardKind::Taijiyuu));
    QVERIFY(!slotOf<Form7>().loaded());
    // RaceNo is held as a float and BoatNo as a qint16.
    QCOMPARE(state().RaceNo, 5.0f);
    QCOMPARE(state().BoatNo, qint16(3));

    // Clear with no table chosen: the hint, END hidden until its YES.
    click(d->Command9);
    QVERIFY(slotOf<Form21>().loaded());
    Form21* hint = slotOf<Form21>().get();
    // The hint carries the same title as the clear confirmation.
    QCOMPARE(hint->windowTitle(), QString("Form20"));
    QCOMPARE(hint->Label5->caption(), QString("データ"));
    QVERIFY(!d->Command1->isVisible());
    QVERIFY(d->formEnabled());
    // The hint's Command1 closes and unloads it, and END shows again.
    click(hint->Command1);
    QVERIFY(!slotOf<Form21>().loaded());
    QVERIFY(d->Command1->isVisible());
    click(d->Command9);
    slotOf<Form21>().get()->close(); // the frame's close is the hint's YES
    settle();
    QVERIFY(!slotOf<Form21>().loaded());
    QVERIFY(d->Command1->isVisible());
    // Clearing with no table chosen writes no card file.
    QVERIFY(!m_dir->exists("Touban.Text"));
}

// zero is how a stored 0 lists for that kind.
void TestRaceWindows::displayButtons_data()
{
    QTest::addColumn<CardKind>("kind");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("zero");
    QTest::newRow("touban") << CardKind::Touban << "登番" << "-";
    QTest::newRow("weight") << CardKind::Taijiyuu << "体重" << "-";
    QTest::newRow("start") << CardKind::Start << "ＳＴＡＲＴ" << "-";
    QTest::newRow("fl") << CardKind::FL << "Ｆ．Ｌ" << "0";
}

void TestRaceWindows::displayButtons()
{
    QFETCH(CardKind, kind);
    QFETCH(QString, label);
    QFETCH(QString, zero);
    // Race 13, boat 6 is the last record of the file.
    m_dir->write(fileOf(kind), cardBytes({{3, 2, 52.5f}, {13, 6, 1}}));
    click(d->displayButton(kind));
    QCOMPARE(d->Label1->caption(), label);
    QCOMPARE(cell(3, 2), QString("52.5"));
    QCOMPARE(cell(13, 6), QString("1"));
    QCOMPARE(cell(3, 1), zero);
    QCOMPARE(cell(1, 1), zero);
    // Listing a table leaves the heading row and the race column as they were.
    QCOMPARE(cell(0, 2), QString("2号艇"));
    QCOMPARE(cell(3, 0), QString("3"));

    // A missing file lists as all zeros and is created empty.
    freshDataDir();
    click(d->displayButton(kind));
    QCOMPARE(cell(3, 2), zero);
    QCOMPARE(m_dir->bytes(fileOf(kind)).size(), 0);
    QVERIFY(m_dir->exists(fileOf(kind)));
}

void TestRaceWindows::entryButtonKeepsTheGrid()
{
    m_dir->write("Touban.Text", cardBytes({{1, 1, 4012}}));
    // Command6 lists 登番, so the grid holds 4012 before the weight window opens.
    click(d->Command6);
    CardForm* f = openEntry(CardKind::Taijiyuu);
    QVERIFY(f);
    // The entry button sets the caption to its own kind but leaves the grid listing the earlier
    // table.
    QCOMPARE(d->Label1->caption(), QString("体重"));
    QCOMPARE(cell(1, 1), QString("4012"));
    QCOMPARE(cell(1, 2), QString("-"));
    // While an entry window is open the list window is disabled and END is hidden.
    QVERIFY(!d->formEnabled());
    QVERIFY(!d->Command1->isVisible());
    // Disabled, the list window takes no click and no access key.
    QTest::mouseClick(d->Command6, Qt::LeftButton);
    QTest::keyClick(d, Qt::Key_W, Qt::AltModifier);
    clickCell(2, 0);
    QCOMPARE(d->Label1->caption(), QString("体重"));
    QVERIFY(f->isVisible());
    // FromGrid 0 marks a window opened by its button, not by a grid click.
    QCOMPARE(state().FromGrid, 0);
    QCOMPARE(f->windowTitle(), QString("体重"));
    QVERIFY(f->Text0->hasFocus());
    QCOMPARE(state().RaceNo, 0.0f);
}

// Clicks in column 0, corner included, open the entry window of the listed kind with that race;
// any other cell opens the correction window.
void TestRaceWindows::gridClickRouting_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("entry");
    QTest::addColumn<QString>("raceBox");
    QTest::newRow("race column") << 5 << 0 << true << "5";
    QTest::newRow("data cell") << 5 << 3 << false << "";
    // The corner counts as column 0, so it opens the entry window with race 0.
    QTest::newRow("corner") << 0 << 0 << true << "0";
    QTest::newRow("boat heading") << 0 << 3 << false << "";
    QTest::newRow("race 13 label") << 13 << 0 << true << "13";
}

void TestRaceWindows::gridClickRouting()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(bool, entry);
    QFETCH(QString, raceBox);
    m_dir->write("Taijiyuu.Text", cardBytes({{5, 1, 50}, {5, 3, 52.5f}}));
    // ReadData lists weights, so both routes lead to the weight windows.
    click(d->ReadData);
    clickCell(row, col);
    // Every grid click records its row and column, heading row included.
    QCOMPARE(state().RaceNo, float(row));
    QCOMPARE(state().BoatNo, qint16(col));
    QVERIFY(!d->formEnabled());
    QVERIFY(d->Command1->isVisible()); // a grid click never hides END
    if (entry) {
        CardForm* f = CardForm::loaded(CardKind::Taijiyuu);
        QVERIFY(f && f->isVisible());
        QCOMPARE(state().FromGrid, 1);
        QCOMPARE(f->Text0->text(), raceBox);
        // The race is already filled in, so the focus goes straight to box 1.
        QVERIFY(f->box(1)->hasFocus());
        // Opening a race from the grid empties that race's row.
        if (row > 0)
            QCOMPARE(rowTexts(row), QStringList(6, QString()));
        QCOMPARE(cell(0, 1), QString("1号艇")); // the heading row is never emptied
    } else {
        QVERIFY(slotOf<Form7>().loaded());
        Form7* f = slotOf<Form7>().get();
        QCOMPARE(f->Label1->caption(), QString("体重"));
        // The correction window shows the clicked cell's stored value; row 0 holds 0, which lists
        // as "-".
        QCOMPARE(f->Label5->caption(), row == 5 ? QString("52.5") : QString("-"));
        QVERIFY(f->Text1->hasFocus());
    }
}

// ------------------------------------------------------------------ entry boxes

void TestRaceWindows::raceBox_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("race");
    QTest::addColumn<int>("beeps");
    // "1" passes, then "14" is refused: the box empties with one beep and the race goes back to 0.
    QTest::newRow("14 refused") << "14" << "" << 0.0f << 1;
    QTest::newRow("13") << "13" << "13" << 13.0f << 0;
    // "13" passes, then "130" is refused and the box empties.
    QTest::newRow("130 refused") << "130" << "" << 0.0f << 1;
    QTest::newRow("2.5") << "2.5" << "2.5" << 2.0f << 0;
    QTest::newRow("3.5") << "3.5" << "3.5" << 4.0f << 0;
    QTest::newRow("13.5 refused") << "13.5" << "" << 0.0f << 1;
    QTest::newRow("05") << "05" << "05" << 5.0f << 0;
    QTest::newRow("lone point") << "." << "." << 0.0f << 0;
    QTest::newRow("slash") << "/" << "/" << 0.0f << 0;
    // Letters and the minus are dropped without a beep.
    QTest::newRow("letters and minus swallowed") << "1a-z" << "1" << 1.0f << 0;
    QTest::newRow("backspace swallowed") << "12\b" << "12" << 12.0f << 0;
    // A space empties the box and sets race 0, with no beep.
    QTest::newRow("space empties") << "12 " << "" << 0.0f << 0;
    // "99" is refused and empties the box with a beep, so the third 9 starts afresh as race 9.
    QTest::newRow("99 then 9") << "999" << "9" << 9.0f << 1;
}

// Typing only into the race box never touches box 1, Text7, the table in memory or the file.
void TestRaceWindows::raceBox()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(float, race);
    QFETCH(int, beeps);
    const QByteArray before = cardBytes({{1, 1, 50}, {4, 1, 60}});
    m_dir->write("Taijiyuu.Text", before);
    CardForm* f = openEntry(CardKind::Taijiyuu);
    // Preset so that any clearing of Text7 by race typing would show.
    f->Text7->setText("7");
    type(keys);
    QCOMPARE(f->Text0->text(), text);
    QCOMPARE(state().RaceNo, race);
    QCOMPARE(m_hooks->beeps(), beeps);
    QCOMPARE(f->box(1)->text(), QString());
    QCOMPARE(f->Text7->text(), QString("7"));
    QCOMPARE(cardList(CardKind::Taijiyuu).at(1, 1), 50.0f);
    QCOMPARE(cardList(CardKind::Taijiyuu).at(4, 1), 60.0f);
    QCOMPARE(m_dir->bytes("Taijiyuu.Text"), before);
    // The race box keeps the colour box 1 has while it holds the focus.
    QCOMPARE(f->Text0->backColor(), 0x000FFFFFu);
}

void TestRaceWindows::boatBoxes_data()
{
    QTest::addColumn<CardKind>("kind");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("box");   // the text of box 1 afterwards
    QTest::addColumn<QString>("grid");  // grid cell (4, 1)
    QTest::addColumn<float>("value");   // stored for race 4, boat 1

    // 71 is above the weight limit of 70, so the box empties and 0 is stored, listed as "0".
    QTest::newRow("weight 71 emptied") << CardKind::Taijiyuu << "71" << "" << "0" << 0.0f;
    // Without Enter a value within the limit stays as typed, even above the range Enter clamps to.
    QTest::newRow("weight 70 stays") << CardKind::Taijiyuu << "70" << "70" << "70" << 70.0f;
    // Enter pulls a weight into 45..65: 70 gives 65 and 44.5 gives 45, and an empty box gives 45.
    QTest::newRow("weight 70 Enter") << CardKind::Taijiyuu << "70\r" << "65" << "65" << 65.0f;
    QTest::newRow("weight 44.5 Enter") << CardKind::Taijiyuu << "44.5\r" << "45" << "45" << 45.0f;
    QTest::newRow("weight 52.5") << CardKind::Taijiyuu << "52.5" << "52.5" << "52.5" << 52.5f;
    QTest::newRow("weight empty Enter") << CardKind::Taijiyuu << "\r" << "45" << "45" << 45.0f;
    QTest::newRow("start 41 emptied") << CardKind::Start << "41" << "" << "0" << 0.0f;
    QTest::newRow("start 40 stays") << CardKind::Start << "40" << "40" << "40" << 40.0f;
    // Enter raises a start of 5 to 8.
    QTest::newRow("start 5 Enter") << CardKind::Start << "5\r" << "8" << "8" << 8.0f;
    QTest::newRow("touban 9999 emptied") << CardKind::Touban << "9999" << "" << "0" << 0.0f;
    // 9998 is not above the 登番 limit and Enter leaves it unchanged, while 9999 empties.
    QTest::newRow("touban 9998 stays") << CardKind::Touban << "9998\r" << "9998" << "9998" << 9998.0f;
    QTest::newRow("touban z swallowed") << CardKind::Touban << "40z" << "40" << "40" << 40.0f;
    QTest::newRow("fl 4 emptied") << CardKind::FL << "4" << "" << "0" << 0.0f;
    QTest::newRow("fl 3 stays") << CardKind::FL << "3\r" << "3" << "3" << 3.0f;
    QTest::newRow("fl 2.5 stays") << CardKind::FL << "2.5" << "2.5" << "2.5" << 2.5f;
    // The box keeps "5/3" as typed while the grid and the table get the leading 5.
    QTest::newRow("5/3 stores 5") << CardKind::Taijiyuu << "5/3" << "5/3" << "5" << 5.0f;
    QTest::newRow("1.2.3 stores 1.2") << CardKind::FL << "1.2.3" << "1.2.3" << "1.2" << 1.2f;
    // Backspace is refused in the boat boxes as in the race box.
    QTest::newRow("backspace refused") << CardKind::Start << "12\b" << "12" << "12" << 12.0f;
    QTest::newRow("space empties all") << CardKind::Touban << "4012 " << "" << "0" << 0.0f;
    QTest::newRow("capital Z swallowed") << CardKind::Start << "1Z" << "1" << "1" << 1.0f;
    QTest::newRow("letters and minus swallowed") << CardKind::Taijiyuu << "-5a" << "5" << "5" << 5.0f;
}

// Race 4 is typed first; after the keys, 次入力 saves and the value is read back from the file.
void TestRaceWindows::boatBoxes()
{
    QFETCH(CardKind, kind);
    QFETCH(QString, keys);
    QFETCH(QString, box);
    QFETCH(QString, grid);
    QFETCH(float, value);
    CardForm* f = openEntry(kind);
    type("4\r");
    QVERIFY(f->box(1)->hasFocus());
    // Once Enter leaves the race box, it takes the colour of a box without focus.
    QCOMPARE(f->box(1)->backColor(), 0x000FFFFFu);
    QCOMPARE(f->Text0->backColor(), 0x00FFFF80u);
    type(keys);
    QCOMPARE(f->box(1)->text(), box);
    QCOMPARE(cell(4, 1), grid);
    QCOMPARE(cardList(kind).at(4, 1), value);
    QCOMPARE(m_hooks->beeps(), 0); // only a refused race number makes a sound
    click(f->Command2);
    QCOMPARE(stored(kind, 4, 1), value);
}

// A lower-case z in box 1 fills all six boxes with the kind's default; 登番 has none.
void TestRaceWindows::fill_data()
{
    QTest::addColumn<CardKind>("kind");
    QTest::addColumn<QString>("fill");
    QTest::newRow("weight") << CardKind::Taijiyuu << "50";
    QTest::newRow("start") << CardKind::Start << "20";
    QTest::newRow("fl") << CardKind::FL << "0";
    QTest::newRow("touban: none") << CardKind::Touban << "";
}

void TestRaceWindows::fill()
{
    QFETCH(CardKind, kind);
    QFETCH(QString, fill);
    // The weights listed stay in the grid for rows the entry window does not touch.
    m_dir->write("Taijiyuu.Text", cardBytes({{2, 1, 55}, {2, 6, 56}, {3, 3, 57}}));
    click(d->ReadData); // the grid lists weights whatever the window fills
    CardForm* f = openEntry(kind);
    type("3\r");
    type("z");
    for (int boat = 1; boat <= 6; ++boat)
        QCOMPARE(f->box(boat)->text(), fill);
    if (fill.isEmpty()) {
        QVERIFY(f->box(1)->hasFocus());
        // 登番 fills nothing, so race 3's grid row keeps the listed weight.
        QCOMPARE(cell(3, 3), QString("57"));
        return;
    }
    for (int boat = 1; boat <= 6; ++boat)
        QCOMPARE(f->box(boat)->backColor(), 0x00FFFF80u);
    // Row 3 shows the filled values even when the listed table is the weights: the row follows the
    // entry window.
    QCOMPARE(rowTexts(3), QStringList(6, fill));
    QCOMPARE(cell(2, 1), QString("55"));
    // After a fill the focus jumps to 次入力, and its label turns red.
    QVERIFY(f->Command2->hasFocus());
    QCOMPARE(f->Label20->palette().color(QPalette::Window), QColor(Qt::red));
    QCOMPARE(f->Text0->backColor(), 0x00FFFF80u);
    type("\r"); // Enter on the focused 次入力 saves
    QCOMPARE(stored(kind, 3, 6), fill.toFloat());
    // After a save the focus goes back to the race box.
    QVERIFY(f->Text0->hasFocus());
}

// text7 is what Enter in box 6 leaves in Text7: weight empties it, the other kinds show the race.
void TestRaceWindows::enterInLastBox_data()
{
    QTest::addColumn<CardKind>("kind");
    QTest::addColumn<QString>("text7");
    QTest::newRow("weight empties") << CardKind::Taijiyuu << "";
    QTest::newRow("start shows race") << CardKind::Start << "9";
    QTest::newRow("touban shows race") << CardKind::Touban << "9";
    QTest::newRow("fl shows race") << CardKind::FL << "9";
}

void TestRaceWindows::enterInLastBox()
{
    QFETCH(CardKind, kind);
    QFETCH(QString, text7);
    CardForm* f = openEntry(kind);
    // Race 9, then five values, each Enter moving on one box, up to box 6.
    type("9\r1\r1\r1\r1\r1\r");
    QVERIFY(f->box(6)->hasFocus());
    // Preset so Enter's effect on Text7 can be seen.
    f->Text7->setText("x");
    type("1\r");
    QCOMPARE(f->Text7->text(), text7);
    QVERIFY(f->Command2->hasFocus());
    QCOMPARE(f->Label20->palette().color(QPalette::Window), QColor(Qt::red));
    // Label20 and Label13 swap colours as the focus moves between 次入力 and 入力終了.
    QCOMPARE(f->Label13->palette().color(QPalette::Window), QColor(0, 0, 0x80));
    for (int boat = 1; boat <= 6; ++boat)
        QCOMPARE(f->box(boat)->backColor(), 0x00FFFF80u);
    QTest::keyClick(f->Command2, Qt::Key_Tab);
    settle();
    QVERIFY(f->Command1->hasFocus());
    QCOMPARE(f->Label13->palette().color(QPalette::Window), QColor(Qt::red));
    QCOMPARE(f->Label20->palette().color(QPalette::Window), QColor(0, 0, 0x80));
}

// Enter's clamp looks at the stored value, not the box text: an empty box over a stored 52 stays
// empty, one over 0 gets 45.
void TestRaceWindows::clampTestsTheStoredValue()
{
    m_dir->write("Taijiyuu.Text", cardBytes({{3, 1, 52}}));
    CardForm* f = openEntry(CardKind::Taijiyuu);
    type("3\r\r"); // box 1 untouched: the stored 52 lies within 45..65
    QCOMPARE(f->box(1)->text(), QString());
    QVERIFY(f->box(2)->hasFocus());
    type("\r"); // nothing stored for boat 2
    QCOMPARE(f->box(2)->text(), QString("45"));

    // A value left with Tab is stored as typed.
    type("30");
    // Leaving by Tab skips the clamp, so 30 is kept though below 45.
    QTest::keyClick(f->box(3), Qt::Key_Tab);
    settle();
    QVERIFY(f->box(4)->hasFocus());
    QCOMPARE(cardList(CardKind::Taijiyuu).at(3, 3), 30.0f);
}

// With no race typed, race is 0: values go to row 0 of the table, which the grid and the file
// never show.
void TestRaceWindows::typingWithoutRaceStoresNothing()
{
    m_dir->write("Taijiyuu.Text", cardBytes({{1, 1, 50}}));
    click(d->ReadData);
    CardForm* f = openEntry(CardKind::Taijiyuu);
    type("\r52");
    QVERIFY(f->box(1)->hasFocus());
    QCOMPARE(cardList(CardKind::Taijiyuu).at(0, 1), 52.0f);
    QCOMPARE(cell(1, 1), QString("50"));
    // The space empties box 1, and Enter then fills it with 45.
    type(" \r");
    QCOMPARE(f->box(1)->text(), QString("45"));
    click(f->Command2); // 次入力 with no race: row 0 is never written
    QCOMPARE(m_dir->bytes("Taijiyuu.Text"), cardBytes({{1, 1, 50}}));
    QCOMPARE(f->Text7->text(), QString());
    QVERIFY(f->Text0->hasFocus());
    QCOMPARE(f->box(1)->text(), QString());
}

// Clicking back into the race box keeps the race number but empties the boxes and zeroes that race
// in memory.
void TestRaceWindows::backToRaceBoxStartsTheRaceAfresh()
{
    CardForm* f = openEntry(CardKind::Taijiyuu);
    type("4\r50\r51\r52\r53\r54\r55\r");
    QCOMPARE(rowTexts(4), (QStringList{"50", "51", "52", "53", "54", "55"}));
    click(f->Text0);
    QVERIFY(f->Text0->hasFocus());
    QCOMPARE(f->Text0->text(), QString("4"));
    QCOMPARE(f->Text0->backColor(), 0x000FFFFFu);
    for (int boat = 1; boat <= 6; ++boat) {
        QCOMPARE(f->box(boat)->text(), QString());
        QCOMPARE(cardList(CardKind::Taijiyuu).at(4, boat), 0.0f);
    }
    // The zeroed row lists as "0", not "-".
    QCOMPARE(rowTexts(4), QStringList(6, "0"));
}

// ------------------------------------------------------------------ saves

void TestRaceWindows::wholeDayOfCards_data()
{
    QTest::addColumn<CardKind>("kind");
    QTest::newRow("touban") << CardKind::Touban;
    QTest::newRow("weight") << CardKind::Taijiyuu;
    QTest::newRow("start") << CardKind::Start;
    QTest::newRow("fl") << CardKind::FL;
}

void TestRaceWindows::wholeDayOfCards()
{
    QFETCH(CardKind, kind);
    // Values inside each kind's limits and clamps, different in every cell.
    auto value = [kind](int race, int boat) -> float {
        switch (kind) {
        case CardKind::Touban: return float(4000 + race * 10 + boat);
        // Weights run from 47.5 for race 1, boat 1 to 62 for race 13, boat 6, inside 45..65.
        case CardKind::Taijiyuu: return 46.0f + float(race) + float(boat) * 0.5f;
        case CardKind::Start: return float(8 + race + boat);
        default: return float((race + boat) % 4) * 0.5f + 1.0f;
        }
    };
    CardForm* f = openEntry(kind);
    for (int race = 1; race <= 13; ++race) {
        QString keys = QString::number(race) + "\r";
        for (int boat = 1; boat <= 6; ++boat)
            keys += platform::shortestText(value(race, boat)) + "\r";
        type(keys + "\r"); // the last Enter presses the focused 次入力
        // After each 次入力, Text7 shows the race just saved.
        QCOMPARE(f->Text7->text(), QString::number(race));
    }
    click(f->Command1);

    // Read back through the table reader, apart from the window.
    const tables::CardTable t = tables::readCardTable(cardFile(kind));
    for (int race = 1; race <= 13; ++race)
        for (int boat = 1; boat <= 6; ++boat) {
            // Every F.L save stores race 13 as 0, whatever was typed for it.
            const float expected = kind == CardKind::FL && race == 13 ? 0.0f : value(race, boat);
            QCOMPARE(t.at(race, boat), expected);
        }
    click(d->displayButton(kind));
    QCOMPARE(cell(7, 3), platform::shortestText(value(7, 3)));
}

void TestRaceWindows::nextSavesTheRaceByteExactly()
{
    m_dir->write("Taijiyuu.Text", cardBytes({{1, 1, 50}, {13, 6, 60}}));
    CardForm* f = openEntry(CardKind::Taijiyuu);
    // Race 2: 50, 51.5, an empty Enter that gives 45, then 53; box 5 takes the focus but no value.
    type("2\r50\r51.5\r\r53\r");
    f->box(5)->setFocus();
    settle();
    // Alt+N presses 次入力 while the focus is still in box 5.
    QTest::keyClick(f, Qt::Key_N, Qt::AltModifier); // 次入力(&N)
    settle();
    // Record n holds race (n - 1) div 6 + 1, boat (n - 1) mod 6 + 1, at byte 20 (n - 1).
    QCOMPARE(m_dir->bytes("Taijiyuu.Text"),
             cardBytes({{1, 1, 50}, {2, 1, 50}, {2, 2, 51.5f}, {2, 3, 45}, {2, 4, 53}, {13, 6, 60}}));
    // Boxes never typed into list as empty text, not "0".
    QCOMPARE(rowTexts(2), (QStringList{"50", "51.5", "45", "53", "", ""}));
    QCOMPARE(f->Text7->text(), QString("2"));
    QCOMPARE(f->Text0->text(), QString());
    QVERIFY(f->Text0->hasFocus());
    QVERIFY(f->isVisible());
    QVERIFY(!d->formEnabled());
    QCOMPARE(state().FromGrid, 0);

    // 入力終了 saves race 3 and hides the weight window, which keeps its Text7.
    type("3\r60\r");
    // Alt+E presses 入力終了.
    QTest::keyClick(f, Qt::Key_E, Qt::AltModifier);
    settle();
    QCOMPARE(stored(CardKind::Taijiyuu, 3, 1), 60.0f);
    QCOMPARE(stored(CardKind::Taijiyuu, 2, 2), 51.5f);
    QVERIFY(!f->isVisible());
    // Hidden, not unloaded: the same window is still loaded.
    QCOMPARE(CardForm::loaded(CardKind::Taijiyuu), f);
    QCOMPARE(f->Text7->text(), QString("3"));
    QVERIFY(d->formEnabled());
    QVERIFY(d->Command1->isVisible());
}

void TestRaceWindows::flSavesZeroRace13_data()
{
    QTest::addColumn<QString>("keys");
    QTest::newRow("race 1 saved") << "1\r2\r";
    // Even with race 13 typed and 2 and 1 given, race 13 is saved as 0.
    QTest::newRow("race 13 saved") << "13\r2\r1\r";
    QTest::newRow("no race") << "\r2\r";
}

void TestRaceWindows::flSavesZeroRace13()
{
    QFETCH(QString, keys);
    m_dir->write("FL.Text", cardBytes({{12, 6, 1}, {13, 1, 2}, {13, 6, 3}}));
    CardForm* f = openEntry(CardKind::FL);
    type(keys);
    click(f->Command2);
    for (int boat = 1; boat <= 6; ++boat)
        QCOMPARE(stored(CardKind::FL, 13, boat), 0.0f);
    QCOMPARE(stored(CardKind::FL, 12, 6), 1.0f);
    // The file stays full size, 78 records.
    QCOMPARE(m_dir->bytes("FL.Text").size(), 1560);
}

// emptied is the grid text of the opened race; unloads says whether 入力終了 unloads the window, as it
// does for 登番 and F.L.
void TestRaceWindows::openFromGridAndFinish_data()
{
    QTest::addColumn<CardKind>("kind");
    QTest::addColumn<QString>("emptied");
    QTest::addColumn<bool>("unloads");
    QTest::newRow("touban") << CardKind::Touban << "" << true;
    QTest::newRow("weight") << CardKind::Taijiyuu << "" << false;
    QTest::newRow("start") << CardKind::Start << "" << false;
    QTest::newRow("fl") << CardKind::FL << "0" << true;
}

void TestRaceWindows::openFromGridAndFinish()
{
    QFETCH(CardKind, kind);
    QFETCH(QString, emptied);
    QFETCH(bool, unloads);
    m_dir->write(fileOf(kind), cardBytes({{5, 1, 2}, {5, 4, 3}, {6, 1, 1}}));
    click(d->displayButton(kind));
    clickCell(5, 0);
    CardForm* f = CardForm::loaded(kind);
    QVERIFY(f);
    QCOMPARE(rowTexts(5), QStringList(6, emptied));
    // 入力終了 with nothing typed saves race 5 as zeros while race 6 keeps its 1.
    click(f->Command1);
    for (int boat = 1; boat <= 6; ++boat)
        QCOMPARE(stored(kind, 5, boat), 0.0f);
    QCOMPARE(stored(kind, 6, 1), 1.0f);
    QCOMPARE(rowTexts(5), QStringList(6, emptied));
    QCOMPARE(CardForm::loaded(kind) == nullptr, unloads);
    QVERIFY(d->formEnabled());
    QVERIFY(d->Command1->isVisible());
}

void TestRaceWindows::reopeningKeepsOrDropsText7()
{
    CardForm* weight = openEntry(CardKind::Taijiyuu);
    type("7\r50\r");
    click(weight->Command1);
    QCOMPARE(openEntry(CardKind::Taijiyuu), weight);
    QCOMPARE(weight->Text7->text(), QString("7"));
    QCOMPARE(weight->Text0->text(), QString());
    QCOMPARE(weight->box(1)->text(), QString());
    type("\r");
    // Enter in an empty race box clears the weight window's Text7.
    QCOMPARE(weight->Text7->text(), QString());
    click(weight->Command1);

    CardForm* start = openEntry(CardKind::Start);
    type("5\r10\r");
    click(start->Command2); // 次入力 shows 5
    type("7");
    // The typed 7 never reaches Text7, which still shows the race of the last save.
    click(start->Command1); // 入力終了 leaves Text7 alone
    openEntry(CardKind::Start);
    QCOMPARE(start->Text7->text(), QString("5"));
    click(start->Command1);

    CardForm* touban = openEntry(CardKind::Touban);
    type("7\r4012\r");
    click(touban->Command2);
    QCOMPARE(touban->Text7->text(), QString("7"));
    click(touban->Command1);
    // 登番 was unloaded by 入力終了, so this is a new window.
    touban = openEntry(CardKind::Touban); // unloaded: a fresh window
    QCOMPARE(touban->Text7->text(), QString());
    // A fresh window's Label20 has the colour it takes while 次入力 lacks the focus.
    QCOMPARE(touban->Label20->palette().color(QPalette::Window), QColor(0, 0, 0x80));
}

void TestRaceWindows::leftRaceIsNotZeroedInTheFile()
{
    const QByteArray before = cardBytes({{5, 1, 50}, {5, 2, 51}, {5, 3, 52}, {5, 4, 53}, {5, 5, 54}, {5, 6, 55}});
    m_dir->write("Taijiyuu.Text", before);
    click(d->ReadData);
    CardForm* f = openEntry(CardKind::Taijiyuu);
    type("5\r60\r");
    QCOMPARE(cell(5, 1), QString("60"));
    click(f->Text0); // back to the race box: race 5's typed box empties
    QCOMPARE(rowTexts(5), (QStringList{"0", "51", "52", "53", "54", "55"}));
    QCOMPARE(cardList(CardKind::Taijiyuu).at(5, 1), 0.0f);
    // The space empties the race box and race 6 follows.
    type(" 6\r61\r");
    // Leaving race 5 unsaved gives it back what the file holds.
    QCOMPARE(rowTexts(5), (QStringList{"50", "51", "52", "53", "54", "55"}));
    // Leaving race 5 unsaved reloads it from the file.
    QCOMPARE(cardList(CardKind::Taijiyuu).at(5, 1), 50.0f);
    click(f->Command2);
    const QByteArray afterSave =
        cardBytes({{5, 1, 50}, {5, 2, 51}, {5, 3, 52}, {5, 4, 53}, {5, 5, 54}, {5, 6, 55}, {6, 1, 61}});
    // Only race 6, boat 1 is added to the file.
    QCOMPARE(m_dir->bytes("Taijiyuu.Text"), afterSave);

    // From the grid: race 5 opened and left for race 7 unsaved.
    click(f->Command1);
    // The weight window, hidden by 入力終了, is shown again for race 5.
    clickCell(5, 0);
    QVERIFY(f->isVisible());
    QCOMPARE(rowTexts(5), QStringList(6, QString()));
    type("1");
    click(f->Text0);
    type(" 7\r62\r");
    QCOMPARE(rowTexts(5), (QStringList{"50", "51", "52", "53", "54", "55"}));
    click(f->Command1);
    QCOMPARE(stored(CardKind::Taijiyuu, 5, 1), 50.0f);
    QCOMPARE(stored(CardKind::Taijiyuu, 7, 1), 62.0f);

    // A saved race stays as saved when the next race is typed.
    openEntry(CardKind::Taijiyuu);
    type("5\r46\r");
    click(f->Command2);
    type("8\r");
    // Race 5 keeps its saved 46, with 0 for the boats left empty, after race 8 is typed.
    QCOMPARE(stored(CardKind::Taijiyuu, 5, 1), 46.0f);
    QCOMPARE(stored(CardKind::Taijiyuu, 5, 2), 0.0f);
    QCOMPARE(cell(5, 1), QString("46"));
}

void TestRaceWindows::closingThroughTheFrameCancels_data()
{
    QTest::addColumn<CardKind>("kind");
    QTest::newRow("touban") << CardKind::Touban;
    QTest::newRow("weight") << CardKind::Taijiyuu;
    QTest::newRow("start") << CardKind::Start;
    QTest::newRow("fl") << CardKind::FL;
}

// Closing an entry window through its frame saves nothing and brings back the list window.
void TestRaceWindows::closingThroughTheFrameCancels()
{
    QFETCH(CardKind, kind);
    const QByteArray before = cardBytes({{2, 1, 2}, {2, 2, 1}});
    m_dir->write(fileOf(kind), before);
    click(d->displayButton(kind));
    CardForm* f = openEntry(kind);
    type("2\r3\r");
    f->close();
    settle();
    QVERIFY(d->formEnabled());
    QVERIFY(d->Command1->isVisible());
    QCOMPARE(m_dir->bytes(fileOf(kind)), before);
    // The row comes back from the file; its zeros show as empty text except for F.L, which shows
    // them as "0".
    const QStringList restored = kind == CardKind::FL ? QStringList{"2", "1", "0", "0", "0", "0"}
                                                      : QStringList{"2", "1", "", "", "", ""};
    QCOMPARE(rowTexts(2), restored);

    // Form7 through the frame: nothing saved, the cell shows the stored value again.
    clickCell(2, 1);
    // Clicking a data cell opens the correction window.
    Form7* c = slotOf<Form7>().get();
    type("1");
    // The grid shows the typed correction at once.
    QCOMPARE(cell(2, 1), QString("1"));
    c->close();
    settle();
    QVERIFY(!slotOf<Form7>().loaded());
    QVERIFY(d->formEnabled());
    // Closing through the frame gives the cell its stored value again.
    QCOMPARE(cell(2, 1), QString("2"));
    QCOMPARE(m_dir->bytes(fileOf(kind)), before);

    // Form20 and Form21 through the frame: as NO, and as the hint's YES.
    click(d->Command9);
    // The confirmation closed through its frame acts as NO: END returns and the file is unchanged.
    slotOf<Form20>().get()->close();
    settle();
    QVERIFY(d->Command1->isVisible());
    QCOMPARE(m_dir->bytes(fileOf(kind)), before);
}

// ------------------------------------------------------------------ correction and clear

void TestRaceWindows::correction()
{
    const QByteArray before = cardBytes({{3, 2, 52.5f}, {3, 3, 0}});
    m_dir->write("Taijiyuu.Text", before);
    click(d->ReadData);
    clickCell(3, 2);
    Form7* f = slotOf<Form7>().get();
    // The correction window's title is its class name, Form7.
    QCOMPARE(f->windowTitle(), QString("Form7"));
    QCOMPARE(f->Label1->caption(), QString("体重"));
    QCOMPARE(f->Label5->caption(), QString("52.5"));
    QVERIFY(!d->formEnabled());
    QVERIFY(d->Command1->isVisible());
    type("10");
    QCOMPARE(cell(3, 2), QString("10"));
    // "101" is above the weight limit of 70: the box empties and the cell shows "0".
    type("1");
    QCOMPARE(f->Text1->text(), QString());
    QCOMPARE(cell(3, 2), QString("0"));
    // Enter stores the emptied box as 0, with no clamp to 45, and unloads the window.
    type("\r");
    QCOMPARE(stored(CardKind::Taijiyuu, 3, 2), 0.0f);
    QVERIFY(!slotOf<Form7>().loaded());
    QVERIFY(d->formEnabled());

    // Enter at once stores the table unchanged; a 0 shows as "-".
    m_dir->write("Taijiyuu.Text", before);
    clickCell(3, 3);
    f = slotOf<Form7>().get();
    QCOMPARE(f->Label5->caption(), QString("-"));
    QCOMPARE(f->Text1->text(), QString());
    type("\r");
    // Enter at once gives back the rewritten bytes exactly: the 0 from the first correction is not
    // written over 52.5.
    QCOMPARE(m_dir->bytes("Taijiyuu.Text"), before);
}

void TestRaceWindows::correctionKeys()
{
    m_dir->write("Start.Text", cardBytes({{1, 1, 12}}));
    // Command4 lists the start table.
    click(d->Command4);
    clickCell(1, 1);
    Form7* f = slotOf<Form7>().get();
    // Unlike the entry boxes, the correction box beeps for the letter, the Backspace and the
    // minus: three beeps, leaving "19".
    type("1a\b-9");
    QCOMPARE(f->Text1->text(), QString("19"));
    QCOMPARE(m_hooks->beeps(), 3);
    // The space empties the box without a beep.
    type(" ");
    QCOMPARE(f->Text1->text(), QString());
    QCOMPARE(f->Text1->backColor(), 0x000FFFFFu);
    QCOMPARE(m_hooks->beeps(), 3);
    // The box keeps "5/1" while the grid and the file get the leading 5.
    type("5/1");
    QCOMPARE(f->Text1->text(), QString("5/1"));
    QCOMPARE(cell(1, 1), QString("5"));
    type("\r");
    QCOMPARE(stored(CardKind::Start, 1, 1), 5.0f);
}

void TestRaceWindows::correctionOfRace13AndHeadingRow()
{
    m_dir->write("FL.Text", cardBytes({{13, 4, 1}}));
    // Command8 lists F.L.
    click(d->Command8);
    clickCell(13, 5);
    Form7* f = slotOf<Form7>().get();
    QCOMPARE(f->Label5->caption(), QString("0")); // F.L shows 0 itself
    type("2\r");
    QCOMPARE(stored(CardKind::FL, 13, 5), 2.0f); // unlike the F.L window, race 13 is kept
    QCOMPARE(stored(CardKind::FL, 13, 4), 1.0f);

    // The heading row: race 0, nothing reaches the grid or the file.
    const QByteArray before = m_dir->bytes("FL.Text");
    // The heading row opens the correction window for race 0.
    clickCell(0, 4);
    type("3");
    QCOMPARE(cell(0, 4), QString("4号艇"));
    type("\r");
    QCOMPARE(m_dir->bytes("FL.Text"), before);
}

// Clear asks through Form20, naming the listed kind; NO hides it, YES writes the listed kind's
// file as all zeros and leaves the others alone.
void TestRaceWindows::clearYesAndNo()
{
    const QByteArray touban = cardBytes({{1, 1, 4012}, {13, 6, 3001}});
    const QByteArray weight = cardBytes({{1, 1, 50}});
    m_dir->write("Touban.Text", touban);
    m_dir->write("Taijiyuu.Text", weight);
    click(d->Command6);

    click(d->Command9);
    Form20* f = slotOf<Form20>().get();
    QVERIFY(f->isVisible());
    QCOMPARE(f->windowTitle(), QString("Form20"));
    QCOMPARE(f->Label5->caption(), QString("登番"));
    QVERIFY(!d->Command1->isVisible());
    QVERIFY(d->formEnabled());
    // Command2 is NO; the window is hidden, not unloaded, and reused below.
    click(f->Command2); // NO
    QVERIFY(!f->isVisible());
    QVERIFY(d->Command1->isVisible());
    QCOMPARE(m_dir->bytes("Touban.Text"), touban);
    QCOMPARE(cell(1, 1), QString("4012"));

    click(d->Command9);
    QTest::keyClick(f, Qt::Key_Y, Qt::AltModifier); // YES(&Y)
    settle();
    // A full 78-record file of zero bytes.
    QCOMPARE(m_dir->bytes("Touban.Text"), QByteArray(1560, '\0'));
    QCOMPARE(m_dir->bytes("Taijiyuu.Text"), weight);
    // Zeros list as "-" for 登番 after the clear.
    QCOMPARE(cell(1, 1), QString("-"));
    QCOMPARE(cell(13, 6), QString("-"));
    QVERIFY(!f->isVisible());
    QVERIFY(d->Command1->isVisible());

    // F.L clears to 0s shown as 0.
    m_dir->write("FL.Text", cardBytes({{2, 2, 1}}));
    click(d->Command8);
    click(d->Command9);
    // Command1 is YES.
    click(f->Command1);
    QCOMPARE(cell(2, 2), QString("0"));
    QCOMPARE(m_dir->bytes("FL.Text"), QByteArray(1560, '\0'));
}

void TestRaceWindows::endEndsTheProgram()
{
    m_dir->write("Touban.Text", cardBytes({{1, 1, 4012}}));
    // runExpectingEnd gives 0 when the action ends the program.
    const int code = testsupport::runExpectingEnd([this] { QTest::mouseClick(d->Command1, Qt::LeftButton); });
    QCOMPARE(code, 0);
    // Closing the list window through its frame is END too, unless END is hidden.
    QCOMPARE(testsupport::runExpectingEnd([this] { d->close(); }), 0);
    // Command9 opens the clear window and hides END, so closing the list window then ends nothing
    // and gives -1.
    click(d->Command9);
    QCOMPARE(testsupport::runExpectingEnd([this] { d->close(); }), -1);
    QVERIFY(d->isVisible());
    // Ending writes nothing to the card files.
    QCOMPARE(m_dir->bytes("Touban.Text"), cardBytes({{1, 1, 4012}}));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::initApplication(app, "race");
    // No Hooks here: the fixture makes its own in initTestCase.
    TestRaceWindows t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestRaceWindows.moc"
