// data's entry box, driven key by key: the box rules, the saves and what they write, the
// duplicate mark, the restore and the echo into the list.
#include "DataDriver.h"

#include <DispList.h>
#include <Form2.h>
#include <ListGrid.h>
#include <State.h>
#include <TestSupport.h>
#include <Windows.h>
#include <platform/Runtime.h>

#include <QApplication>

using namespace data;
using namespace datatest;

namespace {

// Tests of data's entry window, opened from the list's データＩＮ button. openEntry starts the program
// at a method and opens the window; typeRow fills boxes in order with Tab between them. Slots
// check each box's rules per method, which records a save writes, the echo into the grid and list
// state, the duplicate mark, the restore with "n", and focus colours and Alt keys. A file size of
// 0 means the fresh data directory still has no racer file.
Form2* openEntry(int method)
{
    startAt(method);
    openEntryBox();
    return form2();
}

// Types each value and moves on with Tab, so that no Enter clamps anything.
void typeRow(const QStringList& values)
{
    // Tab comes after every value but the last, so the focus stays in the last box and the caller
    // chooses the key that follows.
    for (int i = 0; i < values.size(); ++i) {
        type(values[i]);
        if (i + 1 < values.size())
            key(Qt::Key_Tab);
    }
}

} // namespace

class TestDataEntry : public QObject {
    Q_OBJECT
private slots:
    // Beeps restart at zero for each slot.
    void init() { hooks.resetBeeps(); }
    // resetProgram closes the entry window and clears state so that slots do not affect each
    // other.
    void cleanup() { resetProgram(); }
    void boxRules_data();
    void boxRules();
    void captions_data();
    void captions();
    void nextRowWritesOnlyItsRecords();
    void finishLeavesEmptyCells();
    void newFileHoldsTheRowOnly();
    void boatEnterSaves();
    void noDataNumberStoresNothing();
    void emptyRowSavesEighteen();
    void tabOntoFinishSaves();
    void duplicateMark();
    void restore();
    void restoreNeedsRegistration();
    void echoAndFreshStart();
    void backslashCopiesCurrentRate();
    void focusColoursAndKeys();

private:
    testsupport::Hooks hooks;
};

// For example, "data number 65" is refused at once and emptied, with one beep, while 64 is kept
// and its Enter is silent. "current 10 stays" keeps 10 while typing, and Enter lowers it to 9. In
// "current letter, Backspace" the letter and the Backspace are both refused and beep, and with the
// Enter that makes 3. "current SPACE": the space empties the box and Enter gives 1.
void TestDataEntry::boxRules_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("afterTyping");
    QTest::addColumn<QString>("afterEnter");
    QTest::addColumn<int>("beeps");

    QTest::newRow("data number 65") << 1 << 0 << "65" << "" << "" << 1;
    QTest::newRow("data number 64") << 1 << 0 << "64" << "64" << "64" << 0;
    QTest::newRow("data number keys silent") << 1 << 0 << "5a-" << "5" << "5" << 0;
    QTest::newRow("registration 9998") << 1 << 1 << "9998" << "9998" << "9998" << 1;
    QTest::newRow("registration 9999") << 1 << 1 << "9999" << "" << "" << 1;
    QTest::newRow("current 10 stays") << 1 << 2 << "10" << "10" << "9" << 1;
    QTest::newRow("current 10.5") << 1 << 2 << "10.5" << "" << "1" << 1;
    QTest::newRow("current empty") << 1 << 2 << "" << "" << "1" << 1;
    QTest::newRow("current 0.5") << 1 << 2 << "0.5" << "0.5" << "1" << 1;
    QTest::newRow("current in range") << 1 << 2 << "5/" << "5/" << "5/" << 1;
    QTest::newRow("current letter, Backspace") << 1 << 2 << "6a\b" << "6" << "6" << 3;
    QTest::newRow("current SPACE") << 1 << 2 << "7 " << "" << "1" << 1;
    QTest::newRow("recent m1 10") << 1 << 3 << "10" << "" << "1" << 1;
    QTest::newRow("recent m2 9.5") << 2 << 3 << "9.5" << "9.5" << "9" << 1;
    QTest::newRow("recent m3 80") << 3 << 3 << "80" << "80" << "70" << 1;
    QTest::newRow("recent m3 12") << 3 << 3 << "12" << "12" << "15" << 1;
    QTest::newRow("recent m3 100") << 3 << 3 << "100" << "" << "15" << 1;
    QTest::newRow("local m1 10") << 1 << 4 << "10" << "" << "1" << 1;
    QTest::newRow("local m2 99") << 2 << 4 << "99" << "99" << "70" << 1;
    QTest::newRow("local m3 0") << 3 << 4 << "0" << "0" << "15" << 1;
    QTest::newRow("boat 75") << 1 << 5 << "75" << "75" << "70" << 1;
    QTest::newRow("boat 5") << 1 << 5 << "5" << "5" << "10" << 1;
    QTest::newRow("boat 100") << 1 << 5 << "100" << "" << "10" << 1;
    QTest::newRow("boat digits only") << 1 << 5 << "4.5" << "45" << "45" << 2;
}

void TestDataEntry::boxRules()
{
    QFETCH(int, method);
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(QString, afterTyping);
    QFETCH(QString, afterEnter);
    QFETCH(int, beeps);
    testsupport::DataDir dir;
    Form2* f = openEntry(method);
    // A click puts the focus into the box, which the next line checks.
    click(f->box(box));
    QCOMPARE(focused(), f->box(box));
    hooks.resetBeeps();
    type(typed);
    QCOMPARE(f->box(box)->text(), afterTyping);
    key(Qt::Key_Return);
    QCOMPARE(f->box(box)->text(), afterEnter);
    QCOMPARE(hooks.beeps(), beeps);
    QCOMPARE(dir.bytes(RacerFileName).size(), 0); // no data number: nothing stored
}

void TestDataEntry::captions_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("recent");
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("recentRange");
    QTest::addColumn<QString>("localRange");
    QTest::addColumn<bool>("copyHint");
    // Only method 1 shows Label17, and its local caption has no ％; its ranges are both 1-9.
    QTest::newRow("1") << 1 << "近勝率(&K)" << "当地 (&J)" << "1-9" << "1-9" << true;
    QTest::newRow("2") << 2 << "近勝率(&K)" << "当地％(&J)" << "1-9" << "15-70" << false;
    QTest::newRow("3") << 3 << "近勝％(&K)" << "当地％(&J)" << "15-70" << "15-70" << false;
}

void TestDataEntry::captions()
{
    QFETCH(int, method);
    QFETCH(QString, recent);
    QFETCH(QString, local);
    QFETCH(QString, recentRange);
    QFETCH(QString, localRange);
    QFETCH(bool, copyHint);
    testsupport::DataDir dir;
    Form2* f = openEntry(method);
    QCOMPARE(f->Label4->caption(), recent);
    QCOMPARE(f->Label5->caption(), local);
    QCOMPARE(f->Label12->text(), recentRange);
    QCOMPARE(f->Label13->text(), localRange);
    QCOMPARE(f->Label17->isVisible(), copyHint);
    QVERIFY(!f->Label10->isVisible());
}

void TestDataEntry::nextRowWritesOnlyItsRecords()
{
    testsupport::DataDir dir;
    const QByteArray before =
        racerFile({{4, {1111, 5, 5, 5, 50, 30, 3}}, {5, {9999, 9, 9, 9, 9, 9, 77}}, {70, {1, 2, 3, 4, 5, 6, 7}}}, '\x5A');
    dir.write(RacerFileName, before);
    Form2* f = openEntry(1);
    typeRow({"5", "4321", "6.5", "7", "", "40"});
    click(f->Command2);

    const QByteArray after = dir.bytes(RacerFileName);
    // Rows take seven 20-byte records, so row 5 is records 29..35; only 29..34 may change.
    QCOMPARE(after.size(), before.size());
    QCOMPARE(records(after, 1, 28), records(before, 1, 28));
    QCOMPARE(records(after, 35, 490), records(before, 35, 490));
    // (6.5 + 7 + 0) * 2.5 / 3 + 18 + 40 / 10 = 33.25, cut to 33.2; field 7 stays.
    QCOMPARE(storedRow(after, 5), (Row{4321, 6.5f, 7, 0, 40, 33.2f, 77}));
    // After Command2 the empty local value shows as "-".
    QCOMPARE(gridRow(5), (QStringList{"4321", "6.5", "7", "-", "40", "33.2"}));
    for (int n = 0; n <= 6; ++n)
        QCOMPARE(f->box(n)->text(), QString());
    // Command2 empties the boxes and returns to box 0 with the window still open and the list
    // still disabled.
    QCOMPARE(focused(), f->box(0));
    QVERIFY(f->isVisible());
    QVERIFY(!dispList()->isEnabled());
}

void TestDataEntry::finishLeavesEmptyCells()
{
    testsupport::DataDir dir;
    Form2* f = openEntry(1);
    typeRow({"5", "4321", "6.5", "7", "", "40"});
    // Command1 saves, unloads the entry window and gives the focus back to the list.
    click(f->Command1);
    QCOMPARE(storedRow(dir.bytes(RacerFileName), 5), (Row{4321, 6.5f, 7, 0, 40, 33.2f, 0}));
    // Unlike after Command2, the empty local cell stays empty.
    QCOMPARE(gridRow(5), (QStringList{"4321", "6.5", "7", "", "40", "33.2"}));
    QVERIFY(!form2Loaded());
    DispList* list = dispList();
    QVERIFY(list->isEnabled());
    QVERIFY(listButtons(true));
    QCOMPARE(focused(), list->Command1);
}

void TestDataEntry::newFileHoldsTheRowOnly()
{
    testsupport::DataDir dir;
    Form2* f = openEntry(2);
    typeRow({"5", "4321", "6.5", "7", "40", "40"});
    click(f->Command2);
    const QByteArray after = dir.bytes(RacerFileName);
    // With no file before, the save writes 34 records: 28 zero records for rows 1..4, then row 5's
    // six values.
    QCOMPARE(after.size(), 34 * 20);
    QCOMPARE(records(after, 1, 28), QByteArray(28 * 20, '\0'));
    QCOMPARE(storedRow(after, 5), (Row{4321, 6.5f, 7, 40, 40, 38.2f, 0}));
}

void TestDataEntry::boatEnterSaves()
{
    testsupport::DataDir dir;
    Form2* f = openEntry(1);
    // The current rate is left empty, and 75 lies past the boat range.
    typeRow({"5", "4321", "", "7", "6", "75"});
    hooks.resetBeeps();
    key(Qt::Key_Return);
    QCOMPARE(hooks.beeps(), 1);
    // Enter lowers 75 to 70 and saves the row at once.
    QCOMPARE(f->box(5)->text(), QStringLiteral("70"));
    // (0 + 7 + 6) * 2.5 / 3 + 18 + 7 = 35.83..., cut to 35.8; the empty current rate is 0.
    QCOMPARE(storedRow(dir.bytes(RacerFileName), 5), (Row{4321, 0, 7, 6, 70, 35.8f, 0}));
    QCOMPARE(gridRow(5), (QStringList{"4321", "0", "7", "6", "70", "35.8"}));
    QCOMPARE(f->box(6)->text(), QStringLiteral("35.8"));
    QCOMPARE(focused(), f->Command2);
    for (int n = 0; n <= 6; ++n)
        QCOMPARE(f->box(n)->backColor(), LightCyan);
}

void TestDataEntry::noDataNumberStoresNothing()
{
    testsupport::DataDir dir;
    Form2* f = openEntry(1);
    // Tab skips the data number, so the typed values echo into no row.
    key(Qt::Key_Tab);
    typeRow({"4321", "6.5", "7", "6", "40"});
    QCOMPARE(gridRow(1), (QStringList{"", "", "", "", "", ""}));
    key(Qt::Key_Return);
    // (6.5 + 7 + 6) * 2.5 / 3 + 18 + 40 / 10 = 38.25, cut to 38.2.
    QCOMPARE(f->box(6)->text(), QStringLiteral("38.2"));
    QCOMPARE(focused(), f->Command2);
    click(f->Command2);
    QCOMPARE(dir.bytes(RacerFileName).size(), 0);
    // No row's total cell is filled either.
    for (int r = 1; r <= 64; ++r)
        QCOMPARE(dispList()->GridList->cellText(r, 6), QString());
}

void TestDataEntry::emptyRowSavesEighteen()
{
    testsupport::DataDir dir;
    Form2* f = openEntry(3);
    // The focus starts in box 0, so "2" is the data number and nothing else is typed.
    type("2");
    click(f->Command2);
    // All values are 0, so the total is 18 + 0 / 10 = 18.
    QCOMPARE(storedRow(dir.bytes(RacerFileName), 2), (Row{0, 0, 0, 0, 0, 18, 0}));
    QCOMPARE(gridRow(2), (QStringList{"-", "-", "-", "-", "-", "18"}));
}

void TestDataEntry::tabOntoFinishSaves()
{
    testsupport::DataDir dir;
    Form2* f = openEntry(1);
    typeRow({"3", "1234", "5", "5", "5", "50"});
    // (5 + 5 + 5) * 2.5 / 3 + 18 + 50 / 10 = 35.5.
    key(Qt::Key_Tab); // the total box
    QCOMPARE(dir.bytes(RacerFileName).size(), 0);
    key(Qt::Key_Tab); // 入力終了: its arrival saves
    QCOMPARE(focused(), f->Command1);
    QCOMPARE(storedRow(dir.bytes(RacerFileName), 3), (Row{1234, 5, 5, 5, 50, 35.5f, 0}));
    // The red frame follows the focused 入力終了, and Label8 shows &H00800000&.
    QCOMPARE(back(f->Label18), quint32(0x000000FF));
    QCOMPARE(back(f->Label8), quint32(0x00800000));
    QVERIFY(f->isVisible());
}

void TestDataEntry::duplicateMark()
{
    testsupport::DataDir dir;
    // Row 12 already holds 4321.
    dir.write(RacerFileName, racerFile({{12, {4321, 5, 5, 5, 50, 30, 0}}}));
    Form2* f = openEntry(1);
    typeRow({"3", "4321"});
    QCOMPARE(f->box(1)->backColor(), Red);
    // Typed for row 3, the number marks the box red and shows Label10.
    QVERIFY(f->Label10->isVisible());
    key(Qt::Key_Return);
    // Enter hides Label10; Space then empties the box, which turns back to yellow.
    QVERIFY(!f->Label10->isVisible());
    click(f->box(1));
    key(Qt::Key_Space);
    QCOMPARE(f->box(1)->text(), QString());
    QCOMPARE(f->box(1)->backColor(), Yellow);
    QVERIFY(!f->Label10->isVisible());

    // Row 12 typing its own number again is no duplicate.
    click(f->box(0));
    key(Qt::Key_Space);
    typeRow({"12", "4321"});
    QCOMPARE(f->box(1)->backColor(), Yellow);
    QVERIFY(!f->Label10->isVisible());
}

void TestDataEntry::restore()
{
    testsupport::DataDir dir;
    const QByteArray file = racerFile({{7, {2222, 5.5f, 6, 7, 50, 37.1f, 0}}});
    dir.write(RacerFileName, file);
    Form2* f = openEntry(1);
    // Box 0 is 7, box 1 is 1 and box 2 is 3; the "n" goes into box 2.
    typeRow({"7", "1", "3"});
    QCOMPARE(dispList()->GridList->cellText(7, 2), QStringLiteral("3"));
    hooks.resetBeeps();
    type("n");
    const QStringList shown = {"2222", "5.5", "6", "7", "50", "37.1"};
    for (int n = 1; n <= 6; ++n)
        QCOMPARE(f->box(n)->text(), shown[n - 1]);
    QCOMPARE(gridRow(7), shown);
    QCOMPARE(focused(), f->Command2);
    QCOMPARE(hooks.beeps(), 0);
    QCOMPARE(dir.bytes(RacerFileName), file);
    QVERIFY(!f->Label10->isVisible()); // its own row is no duplicate
}

void TestDataEntry::restoreNeedsRegistration()
{
    testsupport::DataDir dir;
    dir.write(RacerFileName, racerFile({{7, {2222, 5.5f, 6, 7, 50, 37.1f, 0}}}));
    Form2* f = openEntry(1);
    typeRow({"7", "", "4"});
    hooks.resetBeeps();
    type("n");
    // With the registration box empty, "n" only beeps and changes no box.
    QCOMPARE(hooks.beeps(), 1);
    QCOMPARE(f->box(2)->text(), QStringLiteral("4"));
    QCOMPARE(f->box(1)->text(), QString());
}

void TestDataEntry::echoAndFreshStart()
{
    testsupport::DataDir dir;
    Form2* f = openEntry(1);
    typeRow({"5", "4321", "6.5", "7", "6", "40"});
    platform::ListGrid* g = dispList()->GridList;
    QCOMPARE(g->cellText(5, 1), QStringLiteral("4321"));
    QCOMPARE(g->cellText(5, 2), QStringLiteral("6.5"));
    // Typing echoes both into the grid and into state().NouriyokuList at once.
    QCOMPARE(state().NouriyokuList.at(5, 2), 6.5f);
    // Text7 shows the data number being entered.
    QCOMPARE(f->Text7->text(), QStringLiteral("5"));
    QCOMPARE(dir.bytes(RacerFileName).size(), 0); // shown, not saved

    click(f->Label1); // back to the data number: the row starts afresh
    QCOMPARE(focused(), f->box(0));
    for (int n = 1; n <= 6; ++n)
        QCOMPARE(f->box(n)->text(), QString());
    // The echoed row is reset to zeros with an empty total, not to the file's values.
    QCOMPARE(gridRow(5), (QStringList{"0", "0", "0", "0", "0", ""}));
}

void TestDataEntry::backslashCopiesCurrentRate()
{
    testsupport::DataDir dir;
    Form2* f = openEntry(1);
    // Tab moves the focus from box 0 through box 2, so the lone "\" lands in the recent box and
    // copies 6.5 there.
    typeRow({"", "", "6.5", "\\"});
    QCOMPARE(f->box(3)->text(), QStringLiteral("6.5"));
    QCOMPARE(state().RecentRate, 6.5f);
    key(Qt::Key_Space);
    // Space empties the box first, and RecentRate follows the 5 that is typed.
    type("5\\");
    QCOMPARE(f->box(3)->text(), QStringLiteral("5\\")); // only a lone "\" copies
    QCOMPARE(state().RecentRate, 5.f);
}

void TestDataEntry::focusColoursAndKeys()
{
    testsupport::DataDir dir;
    Form2* f = openEntry(1);
    // Alt+K goes to the recent box and Alt+B to the boat box, after the (&K) and (&B) keys of
    // their captions.
    key(Qt::Key_K, Qt::AltModifier);
    QCOMPARE(focused(), f->box(3));
    for (int n = 0; n <= 6; ++n)
        QCOMPARE(f->box(n)->backColor(), n == 3 ? Yellow : LightCyan);
    key(Qt::Key_B, Qt::AltModifier);
    QCOMPARE(focused(), f->box(5));
    QCOMPARE(f->box(5)->backColor(), Yellow);
    QCOMPARE(f->box(3)->backColor(), LightCyan);
    click(f->box(6)); // the total box takes any key and nothing reads it
    type("ab");
    QCOMPARE(f->box(6)->text(), QStringLiteral("ab"));
    key(Qt::Key_Tab);
    // From the total box Tab goes to Command1 and then to Command2.
    key(Qt::Key_Tab);
    QCOMPARE(focused(), f->Command2);
    QCOMPARE(back(f->Label8), quint32(0x000000FF));
    QCOMPARE(back(f->Label18), quint32(0x00800000));
    QCOMPARE(f->box(5)->backColor(), LightCyan); // a button leaves the box colours alone
    QCOMPARE(f->box(6)->backColor(), Yellow);
    key(Qt::Key_Tab);
    QCOMPARE(focused(), f->Text7);
    key(Qt::Key_Tab);
    // After Text7, Tab wraps round to box 0.
    QCOMPARE(focused(), f->box(0));
    QCOMPARE(f->box(6)->text(), QString()); // back in the data number: emptied
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The application is set up under the name "data" before the slots run.
    platform::initApplication(app, QStringLiteral("data"));
    TestDataEntry t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestDataEntry.moc"
