// The toolkit rules the windows are written against.
#include <TestSupport.h>
#include <Assets.h>
#include <ListGrid.h>
#include <platform/Controls.h>
#include <platform/Runtime.h>
#include <platform/Vb.h>

#include <QApplication>
#include <QFile>
#include <QTest>
#include <cfloat>
#include <cmath>
#include <limits>

using namespace platform;

// Each private slot is one Qt Test case, run in the order declared by qExec; a slot with a _data
// twin runs once per row that the twin adds, and reads its row back with QFETCH.
class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void colours_data();
    void colours();
    void shortest_data();
    void shortest();
    void leading_data();
    void leading();
    void halfEven_data();
    void halfEven();

    void nestedChangeEmptiesItsOwnBox();
    void sameTextRaisesNoChange();
    void keyPressReplacesAndSwallows();
    void enterGoesToDefaultButtonOnly();
    void enterPressesFocusedButton();
    void gotFocusRunsAfterTheStep();
    void reactivationIsNoFocusArrival();
    void sendTabMovesToNextControl();
    void endRunsNothingFurther();
    void gridReportsClickedCell();
    void hiddenWindowGivesBackItsPictures();
};

void TestPlatform::colours_data()
{
    // The numbers are laid out as 0x00BBGGRR, lowest byte first as red: in the first row, 0x80
    // becomes red and the two 0xFF bytes become green and blue.
    QTest::addColumn<uint>("bgr");
    QTest::addColumn<QColor>("rgb");
    QTest::newRow("light cyan") << 0x00FFFF80u << QColor(0x80, 0xFF, 0xFF);
    QTest::newRow("yellow") << 0x000FFFFFu << QColor(0xFF, 0xFF, 0x0F);
    QTest::newRow("dark blue") << 0x00C00000u << QColor(0x00, 0x00, 0xC0);
    // Only the lowest byte is set, so 0x000000FF must come out as pure red, not blue.
    QTest::newRow("red") << 0x000000FFu << QColor(0xFF, 0x00, 0x00);
}

void TestPlatform::colours()
{
    QFETCH(uint, bgr);
    QFETCH(QColor, rgb);
    QCOMPARE(vbColor(bgr), rgb);
}

void TestPlatform::shortest_data()
{
    // The rows expect the shortest decimal for the float, not its exact binary value: 0.35f lies
    // slightly off 0.35 but must still print as "0.35".
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("0.35") << 0.35f << "0.35";
    QTest::newRow("0.3") << 0.3f << "0.3";
    QTest::newRow("20") << 20.0f << "20";
    QTest::newRow("100000") << 100000.0f << "100000";
    QTest::newRow("0") << 0.0f << "0";
    // Negative zero prints with no sign, as plain "0".
    QTest::newRow("-0") << -0.0f << "0";
    QTest::newRow("-1.5") << -1.5f << "-1.5";
    QTest::newRow("41.8") << 41.8f << "41.8";
    QTest::newRow("4321") << 4321.0f << "4321";
    // 6.0000005f is the float one step above 6, since floats between 4 and 8 are spaced about
    // 4.8e-7 apart, so every digit is needed to tell it from 6.
    QTest::newRow("6.0000005") << 6.0000005f << "6.0000005";
    // Large values switch to an exponent form with a capital E and an explicit plus sign.
    QTest::newRow("huge") << 1e20f << "1E+20";
}

void TestPlatform::shortest()
{
    QFETCH(float, value);
    QFETCH(QString, text);
    QCOMPARE(shortestText(value), text);
}

void TestPlatform::leading_data()
{
    // The rows describe a parse of the leading part of the text: reading stops at the first
    // character that cannot continue the number, so "12abc" gives 12 and "1.2.3" gives 1.2, and
    // text with no number gives 0.
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("digits") << "12" << 12.0;
    QTest::newRow("trailing letters") << "12abc" << 12.0;
    QTest::newRow("fraction") << "2.5" << 2.5;
    QTest::newRow("leading point") << ".5" << 0.5;
    QTest::newRow("negative") << "-3" << -3.0;
    QTest::newRow("letters only") << "abc" << 0.0;
    // Blanks are skipped even between digits, so " 1 2" reads as 12.
    QTest::newRow("blanks inside") << " 1 2" << 12.0;
    QTest::newRow("zero padded") << "05" << 5.0;
    QTest::newRow("two points") << "1.2.3" << 1.2;
    // An exponent belongs to the number, so "1e3" is 1000 rather than 1.
    QTest::newRow("exponent") << "1e3" << 1000.0;
    // A sign with no digits after it reads as 0.
    QTest::newRow("lone sign") << "-" << 0.0;
    // An exponent too large for a double gives the largest finite double, not infinity.
    QTest::newRow("overflow stays finite") << "1e999" << DBL_MAX;
}

void TestPlatform::leading()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(leadingNumber(text), value);
}

void TestPlatform::halfEven_data()
{
    // Called as roundHalfEven(value, 0, 13): a tie goes to the even neighbour, so 1.5 and 2.5 both
    // give 2 and 3.5 gives 4; any result outside 0..13 gives 0, as 13.6 rounds to 14 and -0.6
    // rounds to -1.
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("row");
    QTest::newRow("1.5") << 1.5 << 2;
    QTest::newRow("2.5") << 2.5 << 2;
    QTest::newRow("3.5") << 3.5 << 4;
    QTest::newRow("2.4") << 2.4 << 2;
    QTest::newRow("12.6") << 12.6 << 13;
    QTest::newRow("above") << 13.6 << 0;
    QTest::newRow("below") << -0.6 << 0;
    // NaN has no nearest integer and gives 0 like the out-of-range rows.
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0;
    // 1e300 cannot fit an int; 0 is expected here too, not an overflowed value.
    QTest::newRow("huge") << 1e300 << 0;
}

void TestPlatform::halfEven()
{
    QFETCH(double, value);
    QFETCH(int, row);
    QCOMPARE(roundHalfEven(value, 0, 13), row);
}

void TestPlatform::nestedChangeEmptiesItsOwnBox()
{
    Form form;
    auto* box = new TextBox(&form);
    QStringList seen;
    // The handler reads and may rewrite its own box, so a setText inside it starts a second,
    // nested run of the same handler before the first one returns.
    box->onChange = [&] {
        seen << box->text();
        if (leadingNumber(box->text()) > 13)
            box->setText(QString()); // runs this rule again, nested
    };
    testsupport::showActive(&form);
    box->setFocus();
    // Each key raises a change: "1" passes, "14" is over 13 and gets emptied, and the emptying
    // itself raises a third change that sees "".
    QTest::keyClicks(box, "14");
    QCOMPARE(box->text(), QString());
    QCOMPARE(seen, (QStringList{"1", "14", ""}));

    seen.clear();
    box->setText("99"); // a step of the program: the rule runs as on typing
    QCOMPARE(box->text(), QString());
    // Only two changes happen, because the nested run sees an empty text whose leading number, 0,
    // is not over 13, so the nesting stops there.
    QCOMPARE(seen, (QStringList{"99", ""}));
}

void TestPlatform::sameTextRaisesNoChange()
{
    // The box is used on its own, with no form and never shown; setText with the text it already
    // holds raises no change, so the count stays at 1 after the second call.
    TextBox box;
    int changes = 0;
    box.onChange = [&] { ++changes; };
    box.setText("5");
    box.setText("5");
    QCOMPARE(changes, 1);
}

void TestPlatform::keyPressReplacesAndSwallows()
{
    Form form;
    auto* box = new TextBox(&form);
    box->setFiltered(true);
    QList<int> codes;
    // The handler gets each typed character's code by reference: writing a different code types
    // that one instead, and writing 0 swallows the key, so 'a' becomes 'b' and Backspace (8),
    // Space (32) and Ctrl+V (22) are dropped.
    box->onKeyPress = [&](int& key) {
        codes << key;
        if (key == 'a')
            key = 'b';
        else if (key == 8 || key == ' ')
            key = 0;
        else if (key == 22)
            key = 0; // Ctrl+V
    };
    testsupport::showActive(&form);
    box->setFocus();
    QTest::keyClicks(box, "1a");
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Space);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Left); // types nothing: no KeyPress
    QTest::keyClick(box, Qt::Key_Delete);
    // Left and Delete type no character, so neither is recorded, while Backspace reports code 8
    // like a typed character.
    QCOMPARE(codes, (QList<int>{'1', 'a', 8, 32, 22}));
    QCOMPARE(box->text(), QString("1")); // Delete at the cursor removed the "b"
}

void TestPlatform::enterGoesToDefaultButtonOnly()
{
    Form form;
    auto* box = new TextBox(&form);
    auto* next = new CommandButton("次へ(&N)", &form);
    next->move(0, 40);
    // With a default button set, Enter in the text box clicks that button and never reaches the
    // box's KeyPress handler or its text.
    form.setDefaultButton(next);
    int clicks = 0, keys = 0;
    next->onClick = [&] { ++clicks; };
    box->onKeyPress = [&](int&) { ++keys; };
    testsupport::showActive(&form);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(clicks, 1);
    QCOMPARE(keys, 0);
    QCOMPARE(box->text(), QString());

    // A hidden default button does not take Enter; the box sees it.
    next->hide();
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(clicks, 1);
    QCOMPARE(keys, 1);
}

void TestPlatform::enterPressesFocusedButton()
{
    Form form;
    auto* a = new CommandButton("A", &form);
    auto* b = new CommandButton("B", &form);
    auto* c = new CommandButton("次へ(&N)", &form);
    b->move(0, 40);
    c->move(0, 80);
    form.setDefaultButton(a);
    int ca = 0, cb = 0, cc = 0;
    a->onClick = [&] { ++ca; };
    b->onClick = [&] { ++cb; };
    c->onClick = [&] { ++cc; };
    testsupport::showActive(&form);
    b->setFocus();
    // Enter on a focused button clicks that button, not the form's default one, so b counts and a
    // stays at 0.
    QTest::keyClick(b, Qt::Key_Return);
    QCOMPARE(cb, 1);
    QCOMPARE(ca, 0);
    QTest::keyClick(b, Qt::Key_N, Qt::AltModifier); // the access key of "次へ(&N)"
    // The access key clicks c even while focus is on b.
    QCOMPARE(cc, 1);
}

void TestPlatform::gotFocusRunsAfterTheStep()
{
    Form form;
    auto* box = new TextBox(&form);
    auto* other = new TextBox(&form);
    other->move(0, 40);
    auto* go = new CommandButton("go", &form);
    go->move(0, 80);
    QStringList order;
    other->onGotFocus = [&] { order << "gotfocus"; };
    go->onClick = [&] {
        // This is the platform-level setFocus, not the widget method: the target's GotFocus
        // handler runs only after this click handler returns, which is why "after focus move" is
        // logged first.
        setFocus(other);
        order << "after focus move";
    };
    testsupport::showActive(&form);
    box->setFocus();
    // Pending events run here so that box has finished taking focus before the click happens.
    settle();
    QTest::mouseClick(go, Qt::LeftButton);
    settle();
    QCOMPARE(order, (QStringList{"after focus move", "gotfocus"}));
}

void TestPlatform::reactivationIsNoFocusArrival()
{
    Form form;
    auto* box = new TextBox(&form);
    int arrivals = 0;
    box->onGotFocus = [&] { ++arrivals; };
    testsupport::showActive(&form);
    box->setFocus();
    settle();
    QCOMPARE(arrivals, 1);
    // Switching to another window and back gives box focus again at the toolkit level, but the
    // count must stay at 1: coming back to the window is not counted as an arrival.
    Form other;
    testsupport::showActive(&other);
    testsupport::showActive(&form);
    QCOMPARE(arrivals, 1);
}

void TestPlatform::sendTabMovesToNextControl()
{
    Form form;
    auto* a = new TextBox(&form);
    auto* b = new TextBox(&form);
    b->move(0, 40);
    int bFocus = 0;
    b->onGotFocus = [&] { ++bFocus; };
    a->onKeyPress = [&](int& key) {
        // Code 13 is the Return key; it is swallowed and a Tab is sent in its place.
        if (key == 13) {
            key = 0;
            sendTab();
        }
    };
    testsupport::showActive(&form);
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    QVERIFY(a->hasFocus()); // the keystroke arrives once the step has ended
    // Once pending events run, the Tab moves focus on to b, and b's GotFocus runs exactly once.
    settle();
    QVERIFY(b->hasFocus());
    QCOMPARE(bFocus, 1);
}

void TestPlatform::endRunsNothingFurther()
{
    testsupport::DataDir dir;
    const QString marker = dir.file("after-end");
    // runExpectingEnd runs the body and gives back the code endProgram was called with, here 3;
    // the statements after endProgram in the handler must not run, so the marker file must never
    // appear.
    const int code = testsupport::runExpectingEnd([&] {
        Form form;
        auto* quit = new CommandButton("END(&X)", &form);
        quit->onClick = [&] {
            endProgram(3);
            QFile f(marker); // never reached
            f.open(QIODevice::WriteOnly);
        };
        testsupport::showActive(&form);
        QTest::mouseClick(quit, Qt::LeftButton);
    });
    QCOMPARE(code, 3);
    QVERIFY(!QFile::exists(marker));
}

void TestPlatform::gridReportsClickedCell()
{
    Form form;
    form.resize(600, 400);
    auto* grid = new ListGrid(&form);
    grid->setGeometry(0, 0, 600, 400);
    grid->setRows(14);
    grid->setCols(7);
    for (int c = 0; c < 7; ++c)
        grid->setColWidth(c, 1200);
    for (int r = 0; r < 14; ++r)
        grid->setRowHeight(r, 300);
    grid->setRow(3);
    grid->setCol(2);
    // setText with a float writes into the current cell chosen by setRow and setCol, and 4321.0f
    // is shown with no decimal part.
    grid->setText(4321.0f);
    QCOMPARE(grid->cellText(3, 2), QString("4321"));
    int clicked = 0, row = -1, col = -1;
    grid->onMouseClick = [&] {
        ++clicked;
        row = grid->row();
        col = grid->col();
    };
    testsupport::showActive(&form);
    // Row 5, column 0: the fixed label column reports its clicks too.
    const QRect cell = grid->visualRect(grid->model()->index(5, 0));
    // The click is sent to the viewport at the cell's centre, as a real mouse would send it;
    // onMouseClick then reads the clicked cell through row() and col().
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(clicked, 1);
    QCOMPARE(row, 5);
    QCOMPARE(col, 0);
    // Cell 0,0 is the top-left corner, where the fixed row and the fixed column meet, and clicking
    // it still sets row and col to 0.
    const QRect corner = grid->visualRect(grid->model()->index(0, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, corner.center());
    QCOMPARE(row, 0);
    QCOMPARE(col, 0);
}

// A picture is decoded for its first painting; its window hidden, the decoded pixels are given
// back, and shown again the window paints the same picture.
void TestPlatform::hiddenWindowGivesBackItsPictures()
{
    assets::initAssets();
    Form form;
    form.resize(300, 200);
    auto* picture = new Picture(&form);
    picture->setPicture(QString::fromLatin1(assets::Emblem));
    picture->setGeometry(10, 10, 49, 49);
    // Setting a picture does not decode it yet; decoding waits for the first painting, which
    // grab() forces.
    QVERIFY(!picture->isDecoded());
    testsupport::showActive(&form);
    const QImage first = form.grab().toImage();
    QVERIFY(picture->isDecoded());
    // Point 34,34 lies inside the picture, which is placed at 10,10 with a size of 49 by 49, so
    // its colour must differ from the window background.
    const QColor inside = first.pixelColor(34, 34);
    QVERIFY(inside != form.palette().color(QPalette::Window));

    form.hide();
    // The pixels are given back some time after the hide, so QTRY_VERIFY polls for it; the native
    // window is also destroyed.
    QTRY_VERIFY(!picture->isDecoded());
    QVERIFY(!form.testAttribute(Qt::WA_WState_Created));

    testsupport::showActive(&form);
    const QImage again = form.grab().toImage();
    QVERIFY(picture->isDecoded());
    QCOMPARE(again.pixelColor(34, 34), inside);

    // A window hidden and shown again before its turn keeps what it has.
    form.hide();
    form.show();
    // This window is shown again before pending events run, so it keeps its decoded pixels.
    QCoreApplication::processEvents();
    QVERIFY(picture->isDecoded());
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::initApplication(app, "test");
    // One Hooks object lives across every case in this file, while TestForm70 makes a new one for
    // each case in init.
    testsupport::Hooks hooks;
    TestPlatform t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestPlatform.moc"
