// data's correction box, opened from a grid cell: the box rules, Enter's save, leaving with
// and without an edit, the data number and the restore.
#include "DataDriver.h"

#include <DispList.h>
#include <Form3.h>
#include <ListGrid.h>
#include <State.h>
#include <TestSupport.h>
#include <Windows.h>
#include <platform/Runtime.h>

#include <QApplication>

using namespace data;
using namespace datatest;

namespace {

Form3* openCorrection(int method, int row, int col)
{
    startAt(method);
    clickCell(dispList()->GridList, row, col);
    Form3* f = form3();
    testsupport::showActive(f);
    return f;
}

// Returns box 0 (the data number) first, then boxes 1..6, seven texts in all, in the order the
// restore tests list them.
QStringList boxTexts(Form3* f)
{
    QStringList out;
    for (int n = 0; n <= 6; ++n)
        out << f->box(n)->text();
    return out;
}

} // namespace

class TestDataCorrection : public QObject {
    Q_OBJECT
private slots:
    // Beeps are counted from zero for each slot; slots that open a window reset again so only
    // their own keys count.
    void init() { hooks.resetBeeps(); }
    // Puts the program back to its start so no window, state or focus carries into the next slot.
    void cleanup() { resetProgram(); }
    void boxRules_data();
    void boxRules();
    void boatColour();
    void openEmptyRow_data();
    void openEmptyRow();
    void leaveWithoutEdit_data();
    void leaveWithoutEdit();
    void endWithoutEdit();
    void leaveAfterEdit();
    void endAfterEdit();
    void dataNumberEnterThenEnd();
    void copyToAnotherRow();
    void dataNumberPastRacers_data();
    void dataNumberPastRacers();
    void duplicateColours();
    void restore();
    void restoreKeepsAnEditedNumber();
    void entryAfterCorrectionHasNoRow();

private:
    testsupport::Hooks hooks;
};

// Each row types into one box and checks the box, the echoed cell, the box after Enter, the stored
// field and the beeps. For example, "recent m3 5": under method 3 the box keeps "5" while the cell
// already shows 15, Enter raises the box to 15 and 15 is saved. In "boat digits only" the dot is
// refused, so "4.5" becomes "45", with two beeps: the refused key and the Enter.
void TestDataCorrection::boxRules_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("afterTyping");
    QTest::addColumn<QString>("cell"); // the grid cell while typing
    QTest::addColumn<QString>("afterEnter");
    QTest::addColumn<float>("stored");
    QTest::addColumn<int>("beeps");

    QTest::newRow("recent m3 5") << 3 << 3 << "5" << "5" << "15" << "15" << 15.f << 1;
    QTest::newRow("recent m1 0 kept") << 1 << 3 << "0" << "0" << "1" << "1" << 1.f << 1;
    QTest::newRow("recent m2 0") << 2 << 3 << "0" << "" << "1" << "1" << 1.f << 1;
    QTest::newRow("recent m1 10") << 1 << 3 << "10" << "" << "1" << "1" << 1.f << 1;
    QTest::newRow("recent m3 100") << 3 << 3 << "100" << "" << "15" << "15" << 15.f << 1;
    QTest::newRow("recent m3 80") << 3 << 3 << "80" << "80" << "70" << "70" << 70.f << 1;
    QTest::newRow("recent refuses \\") << 1 << 3 << "\\" << "" << "1" << "1" << 1.f << 2;
    QTest::newRow("local m2 0") << 2 << 4 << "0" << "" << "0" << "15" << 15.f << 1;
    QTest::newRow("local m1 9.5") << 1 << 4 << "9.5" << "9.5" << "9.5" << "9" << 9.f << 1;
    QTest::newRow("current 10") << 1 << 2 << "10" << "10" << "10" << "9" << 9.f << 1;
    QTest::newRow("current 10.5") << 1 << 2 << "10.5" << "" << "0" << "1" << 1.f << 1;
    QTest::newRow("boat 85") << 1 << 5 << "85" << "85" << "85" << "70" << 70.f << 1;
    QTest::newRow("boat 5") << 1 << 5 << "5" << "5" << "5" << "10" << 10.f << 1;
    QTest::newRow("boat 100") << 1 << 5 << "100" << "" << "0" << "10" << 10.f << 1;
    QTest::newRow("boat digits only") << 1 << 5 << "4.5" << "45" << "45" << "45" << 45.f << 2;
    QTest::newRow("registration refuses n") << 1 << 1 << "1n" << "1" << "1" << "1" << 1.f << 2;
    QTest::newRow("Backspace refused") << 1 << 2 << "7\b" << "7" << "7" << "7" << 7.f << 2;
}

void TestDataCorrection::boxRules()
{
    QFETCH(int, method);
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(QString, afterTyping);
    QFETCH(QString, cell);
    QFETCH(QString, afterEnter);
    QFETCH(float, stored);
    QFETCH(int, beeps);
    testsupport::DataDir dir;
    // Row 4 holds a value in every field, so the opened box starts full; the Space below empties
    // it before typing.
    dir.write(RacerFileName, racerFile({{4, {1234, 5, 5, 30, 50, 30, 0}}}));
    Form3* f = openCorrection(method, 4, box);
    QCOMPARE(focused(), f->box(box));
    hooks.resetBeeps();
    key(Qt::Key_Space);
    type(typed);
    QCOMPARE(f->box(box)->text(), afterTyping);
    // The grid echoes the box while typing, but with the range already applied, as the 15 for a
    // typed 5 under method 3 shows.
    QCOMPARE(dispList()->GridList->cellText(4, box), cell);
    key(Qt::Key_Return);
    QCOMPARE(f->box(box)->text(), afterEnter);
    QCOMPARE(hooks.beeps(), beeps);
    QCOMPARE(storedRow(dir.bytes(RacerFileName), 4)[size_t(box - 1)], stored);
    // After Enter the focus moves to Command1 whichever box was edited.
    QCOMPARE(focused(), f->Command1);
}

// The focused box is yellow. The boat box turns red when empty or below 10 and light cyan when in
// range. Typing "0" after "85" would make 850, so the box is emptied and turns red again.
void TestDataCorrection::boatColour()
{
    testsupport::DataDir dir;
    dir.write(RacerFileName, racerFile({{4, {1234, 5, 5, 5, 50, 30, 0}}}));
    Form3* f = openCorrection(1, 4, 5);
    QCOMPARE(f->box(5)->backColor(), Yellow);
    key(Qt::Key_Space);
    QCOMPARE(f->box(5)->backColor(), Red); // empty counts as below 10
    type("8");
    QCOMPARE(f->box(5)->backColor(), Red);
    type("5");
    QCOMPARE(f->box(5)->backColor(), LightCyan);
    type("0");
    QCOMPARE(f->box(5)->text(), QString());
    QCOMPARE(f->box(5)->backColor(), Red);
    // back() gives &H00BBGGRR&, so 0x000000FF is pure red.
    QCOMPARE(back(f->Label17), quint32(0x000000FF));
    QVERIFY(!f->Label10->isVisible());
    click(f->Label3); // a caption puts the focus into its box
    QCOMPARE(focused(), f->box(2));
    QCOMPARE(f->box(2)->backColor(), Yellow);
}

// Row 6 is empty in the file. The boxes show 6 and zeros, except that under methods 2 and 3 the
// recent and local boxes are empty. The grid shows the recent rate already raised to 1 or 15, and
// an empty total.
void TestDataCorrection::openEmptyRow_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("recentCaption");
    QTest::addColumn<QString>("localCaption");
    QTest::newRow("1") << 1 << QStringList{"6", "0", "0", "0", "0", "0", "0"}
                       << QStringList{"0", "0", "1", "0", "0", ""} << "近勝率" << "当地％";
    QTest::newRow("2") << 2 << QStringList{"6", "0", "0", "", "", "0", "0"}
                       << QStringList{"0", "0", "1", "0", "0", ""} << "近勝率" << "当地％";
    QTest::newRow("3") << 3 << QStringList{"6", "0", "0", "", "", "0", "0"}
                       << QStringList{"0", "0", "15", "0", "0", ""} << "近勝％" << "当地％";
}

void TestDataCorrection::openEmptyRow()
{
    QFETCH(int, method);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, cells);
    QFETCH(QString, recentCaption);
    QFETCH(QString, localCaption);
    testsupport::DataDir dir;
    const QByteArray file = racerFile({{5, {1111, 5, 5, 5, 50, 30, 0}}});
    dir.write(RacerFileName, file);
    // Row 5 holds data, but row 6 is opened; the compare below shows that the opening writes
    // nothing.
    Form3* f = openCorrection(method, 6, 2);
    QCOMPARE(f->windowTitle(), QStringLiteral("データ"));
    QCOMPARE(f->Label4->caption(), recentCaption);
    QCOMPARE(f->Label5->caption(), localCaption);
    QCOMPARE(boxTexts(f), boxes);
    QCOMPARE(gridRow(6), cells);
    QCOMPARE(dir.bytes(RacerFileName), file);
    QCOMPARE(focused(), f->box(2));
    for (int n = 0; n <= 6; ++n)
        QCOMPARE(f->box(n)->backColor(), n == 2 ? Yellow : LightCyan);
    DispList* list = dispList();
    // While the correction window is open, the list is disabled and all five of its buttons are
    // hidden.
    QVERIFY(!list->isEnabled());
    QVERIFY(listButtons(false));
}

void TestDataCorrection::leaveWithoutEdit_data()
{
    QTest::addColumn<int>("method");
    QTest::newRow("1") << 1;
    QTest::newRow("2") << 2;
    QTest::newRow("3") << 3;
}

void TestDataCorrection::leaveWithoutEdit()
{
    QFETCH(int, method);
    testsupport::DataDir dir;
    // Row 8 was computed under the third method; under the first its percentages lie
    // outside the boxes' ranges and the opening empties them.
    const QByteArray file = racerFile({{8, {3333, 6.5f, 40, 40, 40, 37.4f, 5}}, {9, {0, 0.5f, 0, 0, 0, 18, 0}}}, '\x5A');
    dir.write(RacerFileName, file);
    Form3* f = openCorrection(method, 8, 3);
    click(f->box(5));
    click(f->Command1);
    // Leaving with Command1 and no edit rewrites nothing, even though the opening emptied boxes.
    QCOMPARE(dir.bytes(RacerFileName), file);
    QCOMPARE(gridRow(8), (QStringList{"3333", "6.5", "40", "40", "40", "37.4"}));
    QVERIFY(!f->isVisible());
    DispList* list = dispList();
    QVERIFY(list->isEnabled());
    QVERIFY(listButtons(true));

    clickCell(list->GridList, 9, 1); // a second opening starts afresh
    // Box 2 is the current rate; row 9's 0.5 shows, with nothing left over from row 8.
    QCOMPARE(boxTexts(f)[2], QStringLiteral("0.5"));
    click(f->Command1);
    QCOMPARE(dir.bytes(RacerFileName), file);
}

void TestDataCorrection::endWithoutEdit()
{
    testsupport::DataDir dir;
    const QByteArray file = racerFile({{8, {3333, 6.5f, 40, 40, 40, 37.4f, 5}}}, '\x5A');
    dir.write(RacerFileName, file);
    openCorrection(1, 8, 1);
    // runExpectingEnd returns the program's end code; Command2 ends with 0 and, with no edit,
    // writes nothing.
    QCOMPARE(testsupport::runExpectingEnd([] { click(form3()->Command2); }), 0);
    QCOMPARE(dir.bytes(RacerFileName), file);
}

void TestDataCorrection::leaveAfterEdit()
{
    testsupport::DataDir dir;
    dir.write(RacerFileName, racerFile({{4, {1234, 6.5f, 7, 6, 40, 38.2f, 9}}}));
    Form3* f = openCorrection(1, 4, 3);
    // Space empties the recent box, so "0" is the whole new value.
    key(Qt::Key_Space);
    type("0");
    click(f->Command1);
    // No ranges on leaving: the recent rate is saved as 0 while its cell shows 1.
    // (6.5 + 0 + 6) * 2.5 / 3 + 18 + 4 = 32.41..., cut to 32.4.
    QCOMPARE(storedRow(dir.bytes(RacerFileName), 4), (Row{1234, 6.5f, 0, 6, 40, 32.4f, 9}));
    // Field 7 (9) is kept as stored, since the six values are the only ones written.
    QCOMPARE(gridRow(4), (QStringList{"1234", "6.5", "1", "6", "40", "32.4"}));
}

void TestDataCorrection::endAfterEdit()
{
    testsupport::DataDir dir;
    dir.write(RacerFileName, racerFile({{4, {1234, 6.5f, 7, 6, 40, 38.2f, 0}}}));
    openCorrection(1, 4, 5);
    key(Qt::Key_Space);
    // The edit is made and Command2 is clicked without Enter, yet the row is saved before the end.
    type("80");
    QCOMPARE(testsupport::runExpectingEnd([] { click(form3()->Command2); }), 0);
    // (6.5 + 7 + 6) * 2.5 / 3 + 18 + 8 = 42.25, cut to 42.2; 80 is saved as typed.
    QCOMPARE(storedRow(dir.bytes(RacerFileName), 4), (Row{1234, 6.5f, 7, 6, 80, 42.2f, 0}));
}

void TestDataCorrection::dataNumberEnterThenEnd()
{
    testsupport::DataDir dir;
    // Under method 1 the stored recent 40 lies outside 1..9, so the opening empties the recent
    // box.
    dir.write(RacerFileName, racerFile({{4, {1234, 6.5f, 40, 6, 40, 0, 0}}}));
    Form3* f = openCorrection(1, 4, 2);
    click(f->box(0));
    hooks.resetBeeps();
    key(Qt::Key_Return);
    // Enter in the data number box saves the whole row, with one beep.
    QCOMPARE(hooks.beeps(), 1);
    QCOMPARE(focused(), f->Command2);
    // The recent box was emptied at opening; Enter forces it to 1 before saving.
    QCOMPARE(storedRow(dir.bytes(RacerFileName), 4), (Row{1234, 6.5f, 1, 6, 40, 33.2f, 0}));
    QCOMPARE(gridRow(4), (QStringList{"1234", "6.5", "1", "6", "40", "33.2"}));
    for (int n = 0; n <= 6; ++n)
        QCOMPARE(f->box(n)->backColor(), LightCyan);
    const QByteArray saved = dir.bytes(RacerFileName);
    // A second Enter, now on Command2, ends the program with 0 and writes nothing more.
    QCOMPARE(testsupport::runExpectingEnd([] { key(Qt::Key_Return); }), 0);
    QCOMPARE(dir.bytes(RacerFileName), saved);
}

void TestDataCorrection::copyToAnotherRow()
{
    testsupport::DataDir dir;
    const QByteArray file = racerFile({{3, {1234, 6.5f, 7, 6, 40, 38.2f, 0}}});
    dir.write(RacerFileName, file);
    Form3* f = openCorrection(1, 3, 1);
    click(f->box(0));
    key(Qt::Key_Space);
    // "09" is read as row 9; the later Enter in box 2 saves the shown row there.
    type("09");
    click(f->box(2));
    key(Qt::Key_Return);
    const QByteArray after = dir.bytes(RacerFileName);
    QCOMPARE(storedRow(after, 9), (Row{1234, 6.5f, 7, 6, 40, 38.2f, 0}));
    // Each row takes seven 20-byte records, so row 3 is records 15..21; it stays as it was.
    QCOMPARE(records(after, 15, 21), records(file, 15, 21));
    QCOMPARE(gridRow(9), (QStringList{"1234", "6.5", "7", "6", "40", "38.2"}));
    QCOMPARE(state().DataNo, 9.f);
}

void TestDataCorrection::dataNumberPastRacers_data()
{
    QTest::addColumn<QString>("number");
    QTest::newRow("65") << "65";
    QTest::newRow("70") << "70";
    QTest::newRow("large") << "99999999";
}

void TestDataCorrection::dataNumberPastRacers()
{
    QFETCH(QString, number);
    testsupport::DataDir dir;
    const QByteArray file =
        racerFile({{3, {1234, 6.5f, 7, 6, 40, 38.2f, 0}}, {65, {1, 2, 3, 4, 5, 6, 7}}}, '\x5A');
    dir.write(RacerFileName, file);
    Form3* f = openCorrection(1, 3, 2);
    click(f->box(0));
    key(Qt::Key_Space);
    type(number);
    click(f->box(2));
    key(Qt::Key_Space);
    type("5");
    hooks.resetBeeps();
    key(Qt::Key_Return);
    // None of these numbers is a row from 1 to 64.
    QCOMPARE(hooks.beeps(), 2); // the refused number and the Enter
    // (5 + 7 + 6) * 2.5 / 3 + 18 + 40 / 10 = 37.
    QCOMPARE(f->box(6)->text(), QStringLiteral("37")); // computed and shown all the same
    click(f->Command1);
    QCOMPARE(dir.bytes(RacerFileName), file);
    // The refused number leaves DataNo at 0 and nothing is written, not even when leaving with
    // Command1.
    QCOMPARE(state().DataNo, 0.f);
}

void TestDataCorrection::duplicateColours()
{
    testsupport::DataDir dir;
    dir.write(RacerFileName, racerFile({{3, {4321, 6.5f, 7, 6, 40, 38.2f, 0}}, {12, {5555, 5, 5, 5, 50, 30, 0}}}));
    Form3* f = openCorrection(1, 3, 2);
    // The registration box is light cyan until it has the focus.
    QCOMPARE(f->box(1)->backColor(), LightCyan);
    click(f->box(1));
    QCOMPARE(f->box(1)->backColor(), Yellow);
    key(Qt::Key_Space);
    type("4321"); // its own number again is no duplicate
    QCOMPARE(f->box(1)->backColor(), Yellow);
    key(Qt::Key_Space);
    type("5555");
    // 5555 belongs to row 12, so the box turns red; Label10 stays hidden in this window.
    QCOMPARE(f->box(1)->backColor(), Red);
    QVERIFY(!f->Label10->isVisible());
}

void TestDataCorrection::restore()
{
    testsupport::DataDir dir;
    const QByteArray file = racerFile({{3, {4321, 6.5f, 7, 6, 40, 38.2f, 0}}}, '\x5A');
    dir.write(RacerFileName, file);
    Form3* f = openCorrection(1, 3, 4);
    // Box 4 is focused first; then box 2 is edited as well, so both edits are undone by the
    // restore.
    key(Qt::Key_Space);
    type("2");
    click(f->box(2));
    key(Qt::Key_Space);
    type("9");
    QCOMPARE(gridRow(3)[1], QStringLiteral("9"));
    hooks.resetBeeps();
    // "n" in a value box refills every value box and the grid from the file, without a beep, and
    // moves the focus to Command1.
    type("n");
    QCOMPARE(hooks.beeps(), 0);
    QCOMPARE(boxTexts(f), (QStringList{"3", "4321", "6.5", "7", "6", "40", "38.2"}));
    QCOMPARE(gridRow(3), (QStringList{"4321", "6.5", "7", "6", "40", "38.2"}));
    QCOMPARE(focused(), f->Command1);
    click(f->Command1);
    // After the restore Command1 finds nothing to save.
    QCOMPARE(dir.bytes(RacerFileName), file);
}

// "n" refills the value boxes but not the data number: one edited to another row still
// has 訂正終了 copy the shown row there.
void TestDataCorrection::restoreKeepsAnEditedNumber()
{
    testsupport::DataDir dir;
    const QByteArray file = racerFile({{3, {4321, 6.5f, 7, 6, 40, 38.2f, 0}}}, '\x5A');
    dir.write(RacerFileName, file);
    Form3* f = openCorrection(1, 3, 2);
    click(f->box(0));
    key(Qt::Key_Space);
    type("7");
    click(f->box(2));
    key(Qt::Key_Space);
    type("9");
    type("n");
    QCOMPARE(boxTexts(f), (QStringList{"7", "4321", "6.5", "7", "6", "40", "38.2"}));
    click(f->Command1);
    const QByteArray now = dir.bytes(RacerFileName);
    // The restored values of row 3 are copied into row 7.
    QCOMPARE(storedRow(now, 7), (Row{4321, 6.5f, 7, 6, 40, 38.2f, 0}));
    QCOMPARE(records(now, 15, 21), records(file, 15, 21)); // row 3 as it was
}

void TestDataCorrection::entryAfterCorrectionHasNoRow()
{
    testsupport::DataDir dir;
    dir.write(RacerFileName, racerFile({{3, {4321, 6.5f, 7, 6, 40, 38.2f, 0}}}));
    Form3* f = openCorrection(1, 3, 2);
    // Enter saves row 3 unchanged, and Command1 closes the correction window.
    key(Qt::Key_Return);
    click(f->Command1);
    const QByteArray saved = dir.bytes(RacerFileName);
    openEntryBox();
    // Tab leaves the data number empty, so the registration typed next belongs to no row.
    key(Qt::Key_Tab);
    type("1234");
    QCOMPARE(gridRow(3), (QStringList{"4321", "6.5", "7", "6", "40", "38.2"}));
    // Neither the grid, the list state nor the file takes the typed 1234.
    QCOMPARE(state().NouriyokuList.at(3, 1), 4321.f);
    QCOMPARE(dir.bytes(RacerFileName), saved);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The application is set up under the name "data" before any slot runs.
    platform::initApplication(app, QStringLiteral("data"));
    TestDataCorrection t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestDataCorrection.moc"
