// data's start, its method window and its list window: display, sort, clear and END.
#include "DataDriver.h"

#include <DispList.h>
#include <Form1.h>
#include <Form2.h>
#include <Form20.h>
#include <Form3.h>
#include <Form5.h>
#include <ListGrid.h>
#include <State.h>
#include <TestSupport.h>
#include <Windows.h>
#include <platform/Runtime.h>

#include <QApplication>

using namespace data;
using namespace datatest;

// Tests of data's start: the first window, the method window (Form5), and the list window
// (DispList) with its grid. They cover the display (Command3), the sort (Command5), the clear
// through Form20 (Command4), END (Command1) and the routes into the entry box. Most slots start
// with startAt; the method-window slots call resetProgram and form1()->LoadAndShow() themselves.
// The racer file is 490 records of 20 bytes, 9800 bytes in all. Rows 1..64 take the first 448
// records; records 449..490 must survive the sort and the clear byte for byte.
class TestDataList : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { resetProgram(); }
    void methodWindow();
    void lastMethodClickCounts();
    void endOnMethodWindow();
    void gridAfterStart();
    void display();
    void sortWritesWholeRows();
    void sortOfMissingFile();
    void clearYes();
    void clearNo();
    void totalColumnClickDoesNothing();
    void entryBoxRoutes_data();
    void entryBoxRoutes();
    void endOnList();
    void windowsHoldTheirControls();
};

void TestDataList::methodWindow()
{
    testsupport::DataDir dir;
    resetProgram();
    form1()->LoadAndShow();
    platform::settle();
    Form5* f5 = form5();
    testsupport::showActive(f5);
    QCOMPARE(form1()->windowTitle(), QStringLiteral("Mirelda"));
    QVERIFY(!form1()->isEnabled());
    // Every weight starts at 2.5.
    QCOMPARE(state().WeightNow, 2.5f);
    QCOMPARE(state().WeightRecent, 2.5f);
    QCOMPARE(state().WeightLocal, 2.5f);
    QCOMPARE(f5->windowTitle(), QStringLiteral("Form5"));
    QVERIFY(f5->isVisible());
    QVERIFY(!f5->Command1->isVisible()); // END only until a method is chosen
    QVERIFY(!f5->Label4->isVisible());
    QVERIFY(f5->Command2->isVisible());
    QCOMPARE(state().AbilityMethod, short(0));

    click(f5->Method[1]);
    // Method[1] sets AbilityMethod to 2, so a button's index is one below its method.
    QCOMPARE(state().AbilityMethod, short(2));
    QVERIFY(f5->Command1->isVisible());
    QCOMPARE(focused(), f5->Command1);
    // The red frame is Label4, round the focused Command1; Label7 shows &H00008080&.
    QCOMPARE(back(f5->Label4), quint32(0x000000FF));
    QCOMPARE(back(f5->Label7), quint32(0x00008080));

    key(Qt::Key_Tab); // onto END: its frame turns red
    QCOMPARE(focused(), f5->Command2);
    QCOMPARE(back(f5->Label7), quint32(0x000000FF));
    QCOMPARE(back(f5->Label4), quint32(0x00008080));

    // Command1 opens the list while the first window stays disabled.
    click(f5->Command1);
    QVERIFY(!f5->isVisible());
    QVERIFY(dispList()->isVisible());
    QCOMPARE(dispList()->windowTitle(), QStringLiteral("選手データ"));
    QVERIFY(!form1()->isEnabled());
}

void TestDataList::lastMethodClickCounts()
{
    testsupport::DataDir dir;
    resetProgram();
    form1()->LoadAndShow();
    Form5* f5 = form5();
    testsupport::showActive(f5);
    click(f5->Method[2]);
    click(f5->Method[0]);
    QCOMPARE(state().AbilityMethod, short(1));
    // Only the last button clicked is red; the others show &H00FFFF80&.
    QCOMPARE(back(f5->Method[0]), quint32(0x000000FF));
    QCOMPARE(back(f5->Method[1]), quint32(0x00FFFF80));
    QCOMPARE(back(f5->Method[2]), quint32(0x00FFFF80));
}

void TestDataList::endOnMethodWindow()
{
    testsupport::DataDir dir;
    resetProgram();
    form1()->LoadAndShow();
    testsupport::showActive(form5());
    const int code = testsupport::runExpectingEnd([] {
        click(form5()->Command2);
        dispList(); // not reached
    });
    // END on the method window ends the program with code 0.
    QCOMPARE(code, 0);
}

void TestDataList::gridAfterStart()
{
    testsupport::DataDir dir;
    dir.write(RacerFileName, racerFile({{3, {4321, 6.5f, 7, 6, 40, 38.2f, 0}}}));
    startAt(1);
    platform::ListGrid* g = dispList()->GridList;
    // One heading row and 64 racer rows, with a label column and six value columns.
    QCOMPARE(g->rows(), 65);
    QCOMPARE(g->cols(), 7);
    const QStringList headings = {" ", "登番", "現勝率", "近勝率", "当地勝率", "ボート率", "総合能力"};
    for (int c = 0; c <= 6; ++c)
        QCOMPARE(g->cellText(0, c), headings[c]);
    // Row labels carry two leading spaces whatever their width.
    QCOMPARE(g->cellText(1, 0), QStringLiteral("  1"));
    QCOMPARE(g->cellText(64, 0), QStringLiteral("  64"));
    for (int c = 1; c <= 6; ++c)
        QCOMPARE(g->cellText(3, c), QString()); // no data until a display
}

void TestDataList::display()
{
    testsupport::DataDir dir;
    dir.write(RacerFileName, racerFile({{3, {4321, 6.5f, 7, 6, 40, 38.2f, 0}}, {4, {1234, 0, 5, 0, 30, 20, 0}}}));
    startAt(1);
    // Command3 fills the grid from the file.
    click(dispList()->Command3);
    platform::ListGrid* g = dispList()->GridList;
    const QStringList row3 = {"4321", "6.5", "7", "6", "40", "38.2"};
    // Zero fields show as "-", and so does every cell of a row that holds nothing.
    const QStringList row4 = {"1234", "-", "5", "-", "30", "20"};
    for (int c = 1; c <= 6; ++c) {
        QCOMPARE(g->cellText(3, c), row3[c - 1]);
        QCOMPARE(g->cellText(4, c), row4[c - 1]);
        QCOMPARE(g->cellText(1, c), QStringLiteral("-"));
        QCOMPARE(g->cellText(64, c), QStringLiteral("-"));
    }
    QVERIFY(dispList()->Command1->isVisible());
}

void TestDataList::sortWritesWholeRows()
{
    testsupport::DataDir dir;
    // Two rows with one number and a row that holds rates without a number; rows 65..70
    // carry values and unread bytes that another program put there.
    QByteArray file = racerFile({{1, {4500, 5, 6, 7, 40, 30, 11}},
                                 {3, {3200, 6, 7, 8, 50, 31, 13}},
                                 {5, {4321, 5.5f, 5, 5, 50, 30.5f, 15}},
                                 {9, {4321, 8, 8, 8, 60, 40, 19}},
                                 {10, {0, 6.5f, 7, 6, 40, 38.2f, 20}}});
    QByteArray reserved = racerFile({{65, {1, 2, 3, 4, 5, 6, 7}}, {70, {7, 6, 5, 4, 3, 2, 1}}}, '\x5A');
    // Records 449..490 (offset 448 * 20) are taken from the second file, so rows 65..70 carry
    // values and the 0x5A filler.
    file.replace(448 * 20, 42 * 20, reserved.mid(448 * 20));
    dir.write(RacerFileName, file);

    startAt(1);
    click(dispList()->Command5);
    const QByteArray after = dir.bytes(RacerFileName);
    QCOMPARE(after.size(), 9800);
    QCOMPARE(records(after, 449, 490), records(file, 449, 490));
    // Rows with a number go to the top in ascending order, equal numbers keeping their file order
    // (the row 5 4321 before the row 9 one). Rows that held a number are zeroed, and row 10, with
    // no number, stays where it was. Field 7 does not move with its row: row 1 keeps 11 and row 3
    // keeps 13.
    const std::vector<std::pair<int, Row>> expected = {
        {1, {3200, 6, 7, 8, 50, 31, 11}},   {2, {4321, 5.5f, 5, 5, 50, 30.5f, 0}},
        {3, {4321, 8, 8, 8, 60, 40, 13}},   {4, {4500, 5, 6, 7, 40, 30, 0}},
        {5, {0, 0, 0, 0, 0, 0, 15}},        {9, {0, 0, 0, 0, 0, 0, 19}},
        {10, {0, 6.5f, 7, 6, 40, 38.2f, 20}}, {64, {0, 0, 0, 0, 0, 0, 0}}};
    for (const auto& [row, fields] : expected)
        QCOMPARE(storedRow(after, row), fields);
    platform::ListGrid* g = dispList()->GridList;
    QCOMPARE(g->cellText(2, 1), QStringLiteral("4321"));
    QCOMPARE(g->cellText(2, 2), QStringLiteral("5.5"));
    QCOMPARE(g->cellText(3, 2), QStringLiteral("8"));
    QCOMPARE(g->cellText(10, 6), QStringLiteral("38.2"));
    QCOMPARE(g->cellText(5, 1), QStringLiteral("-"));
}

void TestDataList::sortOfMissingFile()
{
    testsupport::DataDir dir;
    startAt(2);
    click(dispList()->Command5);
    // With no file, the sort writes 9800 zero bytes.
    QCOMPARE(dir.bytes(RacerFileName), QByteArray(9800, '\0'));
    QCOMPARE(dispList()->GridList->cellText(64, 6), QStringLiteral("-"));
}

void TestDataList::clearYes()
{
    testsupport::DataDir dir;
    // Row 65 and the 0x11 filler sit past row 64; the clear must leave them alone.
    QByteArray file = racerFile({{1, {4500, 5, 6, 7, 40, 30, 11}}, {64, {9, 9, 9, 9, 9, 9, 9}}, {65, {1, 2, 3, 4, 5, 6, 7}}},
                                '\x11');
    dir.write(RacerFileName, file);
    startAt(1);
    DispList* list = dispList();
    click(list->Command3);
    click(list->Command4);
    Form20* f20 = form20();
    QVERIFY(f20->isVisible());
    QCOMPARE(f20->windowTitle(), QStringLiteral("Form20"));
    QVERIFY(!list->isEnabled());
    QVERIFY(listButtons(false));
    // Command4 only opens Form20, disabling the list and hiding its buttons.
    QCOMPARE(dir.bytes(RacerFileName), file); // nothing before YES

    click(f20->Command1);
    const QByteArray after = dir.bytes(RacerFileName);
    for (int r = 1; r <= 64; ++r)
        QCOMPARE(storedRow(after, r), Row{});
    // YES zeroes rows 1..64 and nothing past them.
    QCOMPARE(records(after, 449, 490), records(file, 449, 490));
    QVERIFY(!f20->isVisible());
    QVERIFY(list->isEnabled());
    QVERIFY(listButtons(true));
    for (int c = 1; c <= 6; ++c) {
        QCOMPARE(list->GridList->cellText(1, c), QStringLiteral("-"));
        QCOMPARE(list->GridList->cellText(64, c), QStringLiteral("-"));
    }
}

void TestDataList::clearNo()
{
    testsupport::DataDir dir;
    const QByteArray file = racerFile({{1, {4500, 5, 6, 7, 40, 30, 11}}});
    dir.write(RacerFileName, file);
    startAt(1);
    DispList* list = dispList();
    click(list->Command3);
    click(list->Command4);
    click(form20()->Command2);
    QCOMPARE(dir.bytes(RacerFileName), file);
    QVERIFY(!form20()->isVisible());
    QVERIFY(list->isEnabled());
    QVERIFY(listButtons(true));
    // NO leaves the file as it was, and the grid keeps the values from the earlier display.
    QCOMPARE(list->GridList->cellText(1, 1), QStringLiteral("4500"));
}

void TestDataList::totalColumnClickDoesNothing()
{
    testsupport::DataDir dir;
    startAt(1);
    DispList* list = dispList();
    // Column 6 is the total, and a click there opens neither the entry nor the correction window.
    clickCell(list->GridList, 4, 6);
    QVERIFY(list->isEnabled());
    QVERIFY(!form2Loaded());
    QVERIFY(!form3()->isVisible());
    QVERIFY(listButtons(true));
}

void TestDataList::entryBoxRoutes_data()
{
    QTest::addColumn<int>("route");       // 0 データＩＮ, 1 bare window, 2 row label
    QTest::addColumn<bool>("clearShown"); // データクリア stays visible
    QTest::newRow("データＩＮ") << 0 << true;
    QTest::newRow("bare window") << 1 << false;
    QTest::newRow("row label") << 2 << false;
}

void TestDataList::entryBoxRoutes()
{
    QFETCH(int, route);
    QFETCH(bool, clearShown);
    testsupport::DataDir dir;
    startAt(1);
    DispList* list = dispList();
    if (route == 0)
        click(list->Command2);
    else if (route == 1)
        QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(560, 300));
    else
        clickCell(list->GridList, 7, 0);
    platform::settle();
    QVERIFY(form2Loaded());
    Form2* f2 = form2();
    QVERIFY(f2->isVisible());
    QCOMPARE(f2->windowTitle(), QStringLiteral("データ"));
    QVERIFY(!list->isEnabled());
    // Only the データＩＮ route leaves データクリア showing.
    QCOMPARE(list->Command4->isVisible(), clearShown);
    for (QWidget* b : {list->Command1, list->Command2, list->Command3, list->Command5})
        QVERIFY(!b->isVisible());
    QCOMPARE(f2->box(0)->text(), QString()); // the clicked row is not passed on
    QCOMPARE(focused(), f2->box(0));

    // A click on the notice is the label's, not the bare window's.
    click(f2->Command1);
    QVERIFY(list->isEnabled());
    // The notice is Label1; the click falls on it and opens nothing.
    QTest::mouseClick(list->Label1, Qt::LeftButton);
    platform::settle();
    QVERIFY(!form2Loaded());
}

void TestDataList::endOnList()
{
    testsupport::DataDir dir;
    startAt(1);
    // END on the list ends the program with code 0.
    QCOMPARE(testsupport::runExpectingEnd([] { click(dispList()->Command1); }), 0);
}

// The sizes of data's windows are their inside: every control lies within it, down to the
// notice under the list, the last hint of the entry box and the frame of 訂正終了.
void TestDataList::windowsHoldTheirControls()
{
    testsupport::DataDir dir;
    startAt(3);
    // Method 3 and the open entry box make sure that all five windows exist.
    openEntryBox();
    const QList<QWidget*> windows = {form5(), dispList(), form20(), form2(), form3()};
    for (QWidget* w : windows) {
        const QRect inside = w->rect();
        // Only direct children are checked, and child windows are skipped, since they have their
        // own frame.
        for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (c->isWindow())
                continue;
            if (!inside.contains(c->geometry()))
                QFAIL(qPrintable(QStringLiteral("%1: a control at %2,%3 %4x%5 reaches past %6x%7")
                                     .arg(w->windowTitle())
                                     .arg(c->x()).arg(c->y()).arg(c->width()).arg(c->height())
                                     .arg(inside.width()).arg(inside.height())));
        }
    }
    // The designer's sizes, in pixels of 15 twips.
    QCOMPARE(form5()->size(), QSize(452, 340));
    QCOMPARE(dispList()->size(), QSize(792, 545));
    QCOMPARE(form20()->size(), QSize(375, 222));
    QCOMPARE(form2()->size(), QSize(585, 250));
    QCOMPARE(form3()->size(), QSize(534, 185));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::initApplication(app, QStringLiteral("data"));
    // TestDataList has no Hooks member, so one is made here for the whole run.
    testsupport::Hooks hooks;
    TestDataList t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestDataList.moc"
