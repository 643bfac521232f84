// Sorvane driven as a user drives it: the list, the entry box and the correction box,
// with what they show and what lands in SN.Text.
#include <TestSupport.h>
#include <DispList.h>
#include <Form1.h>
#include <Form3.h>
#include <Form4.h>
#include <Orders.h>
#include <State.h>
#include <Windows.h>
#include <platform/Runtime.h>
#include <platform/Vb.h>

#include <QApplication>
#include <QMap>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace sorvane;

namespace {

// The bytes of SN.Text holding these orders for races 1.., blanks for the rest.
QByteArray snFile(const QList<QByteArray>& orders)
{
    // Thirteen records of 20 bytes: the six-byte order and then 14 NUL bytes. Races beyond
    // orders.size() get six blanks, so snFile({}) is 260 bytes of blank orders.
    QByteArray all;
    for (int r = 0; r < 13; ++r) {
        QByteArray rec = r < orders.size() ? orders[r] : QByteArray("      ");
        all += rec + QByteArray(14, '\0');
    }
    return all;
}


// Races 1 to 7 hold an order, a fixed entry, an undecided race, "00    ", two more orders and
// another order; races 8 to 13 stay blank.
const QList<QByteArray> Stored = {"123456", "0     ", "111111", "00    ", "654321", "333444", "162534"};

// Grid row r is race r and column 1 holds its order; row 0 is the heading.
QString cell(int race) { return dispList()->GridList->cellText(race, 1); }

// Keys go to whatever has the focus, as they do for a user.
void keys(const QString& text)
{
    // The focus is looked up again for every character, so a handler that moves the focus
    // mid-string sends the later characters to the new widget. A failing QVERIFY only leaves this
    // helper, but it still fails the test.
    for (QChar c : text) {
        QWidget* w = QApplication::focusWidget();
        QVERIFY(w);
        // toLatin1 turns anything outside Latin-1 into 0; every string typed here is ASCII.
        QTest::keyClick(w, c.toLatin1());
        platform::settle();
    }
}

void press(Qt::Key key)
{
    QWidget* w = QApplication::focusWidget();
    QVERIFY(w);
    QTest::keyClick(w, key);
    platform::settle();
}

void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton);
    platform::settle();
}

void clickCell(int row, int col)
{
    platform::ListGrid* g = dispList()->GridList;
    // Mouse events go to the viewport, at the centre of the cell's visual rectangle.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, col)).center());
    platform::settle();
}

// A run of the program over a data folder whose SN.Text holds `orders`.
struct Run {
    testsupport::DataDir dir;
    // SN.Text is written before the windows load, and the old windows are unloaded first, so each
    // test starts from fresh windows reading this file.
    explicit Run(const QList<QByteArray>& orders = Stored)
    {
        dir.write("SN.Text", snFile(orders));
        unloadWindows();
        dispList()->LoadAndShow();
        testsupport::showActive(dispList());
    }
    // Unloading again on destruction keeps one test's windows from leaking into the next.
    ~Run() { unloadWindows(); }
    // Reads the file afresh each time, so a comparison sees every save made so far.
    QByteArray file() const { return dir.bytes("SN.Text"); }
};

Form3* openEntry()
{
    // Command3 (進入入力) opens the entry box.
    click(dispList()->Command3);
    Form3* f = form3();
    testsupport::showActive(f);
    return f;
}

Form4* openCorrection(int race)
{
    // A click in column 0 of a row opens the correction box for that row's race; row 0 opens it as
    // well.
    clickCell(race, 0);
    Form4* f = form4();
    testsupport::showActive(f);
    return f;
}

bool listIdle()
{
    DispList* d = dispList();
    // Idle means the list is enabled and its END, 進入入力 and 進入表示 buttons are shown.
    return d->formEnabled() && d->Command1->isVisible() && d->Command3->isVisible() && d->Command4->isVisible();
}

bool listBusy()
{
    DispList* d = dispList();
    // While a box is open the list is disabled and three buttons are hidden, but 進入クリア stays
    // visible, so a click on it must be refused by the disabled form.
    return !d->formEnabled() && d->Command1->isHidden() && d->Command3->isHidden() && d->Command4->isHidden()
           && d->Command9->isVisible();
}

} // namespace

class TestSorvaneWindows : public QObject {
    Q_OBJECT
private slots:
    void titleWindowPausesWithoutBlocking();
    void looksAsGiven_data();
    void looksAsGiven();
    void listShowsOrdersOnlyWhenAsked();
    void clearSetsEveryRaceUndecided();
    void entryConfirmsOrders_data();
    void entryConfirmsOrders();
    void raceBoxTakesOnly1To13_data();
    void raceBoxTakesOnly1To13();
    void orderBoxKeysAndColours();
    void orderBelongsToRaceBoxAlsoByMouse();
    void enterWithoutRaceWritesNothingNew();
    void unconfirmedOrderIsDropped_data();
    void unconfirmedOrderIsDropped();
    void finishEntry();
    void finishDoesNotCopyLastOrderIntoNewRace();
    void finishStoresOnlyWhatWasTyped_data();
    void finishStoresOnlyWhatWasTyped();
    void reopeningEmptiesTheRaceBox_data();
    void reopeningEmptiesTheRaceBox();
    void correctionStores_data();
    void correctionStores();
    void gridClickOnlyOnRaceNumbers();
    void closingABoxCancels_data();
    void closingABoxCancels();
    void endEndsAtOnce_data();
    void endEndsAtOnce();
};

void TestSorvaneWindows::titleWindowPausesWithoutBlocking()
{
    testsupport::DataDir dir;
    unloadWindows();
    Form1 title;
    bool tickedDuringPause = false;
    // The timer fires a quarter of the way into the pause only if events keep running during
    // LoadAndShow, and it records whether the list was still hidden at that moment.
    QTimer::singleShot(Form1::StartPauseMs / 4, [&] { tickedDuringPause = !dispList()->isVisible(); });
    title.LoadAndShow();
    QVERIFY(title.isVisible());
    QCOMPARE(title.windowTitle(), QString("進入"));
    QVERIFY(!dispList()->isVisible());
    // The list must appear on its own within 5 s once the pause ends.
    QTRY_VERIFY_WITH_TIMEOUT(dispList()->isVisible(), 5000);
    QVERIFY(tickedDuringPause); // the program kept running its events meanwhile
    QVERIFY(title.isVisible() && title.isEnabled());
    QCOMPARE(dispList()->windowTitle(), QString("進入"));
    unloadWindows();
}

// Place, colours, font and caption of every control of the three windows, in the window
// designer's units.
void TestSorvaneWindows::looksAsGiven_data()
{
    // The -1 colour, 0.0 point size and null text markers let a row skip those checks.
    QTest::addColumn<int>("window"); // 0 the list, 3 the entry box, 4 the correction box
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<qint64>("back"); // -1: not checked
    QTest::addColumn<qint64>("fore");
    QTest::addColumn<double>("points"); // 0: not checked
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("text"); // null: not checked
    const qint64 no = -1;
    QTest::newRow("list Label1") << 0 << "Label1" << QRect(600, 120, 1455, 495) << qint64(0x0000C0C0) << no << 18.0 << true << "進入";
    QTest::newRow("list GridList") << 0 << "GridList" << QRect(960, 840, 2775, 4455) << no << no << 0.0 << false << QString();
    QTest::newRow("list Command3") << 0 << "Command3" << QRect(4680, 840, 1455, 495) << no << no << 11.25 << true << "進入入力(&S)";
    QTest::newRow("list Command4") << 0 << "Command4" << QRect(6720, 840, 1695, 495) << no << no << 11.25 << true << "進入表示(&D)";
    QTest::newRow("list Label2") << 0 << "Label2" << QRect(4440, 3000, 4215, 495) << qint64(0x000080FF) << no << 15.75 << true
                                 << "進入固定は \"0\" を入力";
    QTest::newRow("list Command9") << 0 << "Command9" << QRect(240, 5520, 1695, 495) << no << no << 11.25 << true << "進入クリア(&C)";
    QTest::newRow("list Command1") << 0 << "Command1" << QRect(7440, 5760, 1215, 495) << qint64(0x00E0E0E0) << no << 14.25 << true << "END(&X)";
    for (int w : {3, 4}) {
        const QString n = w == 3 ? "entry " : "correction ";
        // The lambda returns the row so the remaining columns can be appended; rows are named
        // "entry X" or "correction X".
        auto row = [&](const char* control) -> QTestData& {
            return QTest::newRow(qPrintable(n + control)) << w << QString(control);
        };
        row("Label1") << QRect(360, 120, 735, 495) << qint64(0x0080FF80) << no << 12.0 << true << "レースＮＯ";
        row("Text1") << QRect(360, 840, 855, 495) << qint64(0x00FFFF80) << no << 18.0 << false << QString();
        row("Label2") << QRect(1560, 240, 855, 375) << qint64(0x0080FFFF) << qint64(0) << 14.25 << true << "進入";
        row("Text2") << QRect(1680, 840, 3495, 615) << qint64(0x00FFFF80) << no << 20.25 << false << QString();
        // The two boxes differ in this caption: the correction box has two spaces before クリア.
        row("Label4") << QRect(1680, 1560, 3255, 375) << qint64(0x00800000) << qint64(0x0000FFFF) << 15.75 << true
                      << (w == 3 ? "\"SPACE\" は クリア" : "\"SPACE\" は  クリア");
        row("Label3") << QRect(3360, 2040, 1935, 735) << qint64(0x000000FF) << no << 0.0 << false << QString();
        row("Command1") << QRect(3480, 2160, 1695, 495) << qint64(0x000000FF) << no << 12.0 << true
                        << (w == 3 ? "入力終了(&E)" : "訂正終了(&E)");
        // Command2 sits at a different place and width in the two boxes.
        row("Command2") << (w == 3 ? QRect(1680, 2160, 1215, 495) : QRect(1440, 2160, 1335, 495)) << no << no << 14.25 << true
                        << "END(&X)";
    }
    // Text3, the last saved race, exists only in the entry box.
    QTest::newRow("entry Text3") << 3 << "Text3" << QRect(480, 1560, 615, 495) << qint64(0x00FFFF80) << no << 15.75 << true << QString();
}

void TestSorvaneWindows::looksAsGiven()
{
    QFETCH(int, window);
    QFETCH(QString, control);
    QFETCH(QRect, twips);
    QFETCH(qint64, back);
    QFETCH(qint64, fore);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(QString, text);
    Run run;
    DispList* d = dispList();
    QMap<QString, QWidget*> controls;
    if (window == 0) {
        controls = {{"Label1", d->Label1}, {"GridList", d->GridList}, {"Command3", d->Command3}, {"Command4", d->Command4},
                    {"Label2", d->Label2}, {"Command9", d->Command9}, {"Command1", d->Command1}};
    } else {
        OrderBox* b = window == 3 ? static_cast<OrderBox*>(form3()) : form4();
        controls = {{"Label1", b->Label1}, {"Text1", b->Text1},   {"Label2", b->Label2},     {"Text2", b->Text2},
                    {"Label4", b->Label4}, {"Label3", b->Label3}, {"Command1", b->Command1}, {"Command2", b->Command2}};
        if (window == 3)
            controls.insert("Text3", form3()->Text3);
    }
    QWidget* w = controls.value(control);
    QVERIFY(w);
    auto px = [](int t) { return platform::twips(t); };
    // Each twip value is converted on its own, so width and height are rounded separately rather
    // than derived from the rounded edges.
    QCOMPARE(w->geometry(), QRect(px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height())));
    if (back >= 0) {
        // The background role depends on the widget: Base for line edits, Button for push buttons
        // and Window for labels and the grid.
        const QPalette::ColorRole role = qobject_cast<QLineEdit*>(w) ? QPalette::Base
                                         : qobject_cast<QPushButton*>(w) ? QPalette::Button
                                                                          : QPalette::Window;
        QCOMPARE(w->palette().color(role), platform::vbColor(quint32(back)));
    }
    if (fore >= 0)
        QCOMPARE(w->palette().color(QPalette::WindowText), platform::vbColor(quint32(fore)));
    if (points > 0) {
        // Points become pixels at 4/3 and are rounded: 11.25 pt gives 15.5, which truncates to 15
        // px, and 18 pt gives 24 px.
        QCOMPARE(w->font().pixelSize(), int(points * 4 / 3 + 0.5));
        QCOMPARE(w->font().bold(), bold);
        QCOMPARE(w->font().family(), QString::fromUtf8(platform::MsPGothic));
    }
    if (!text.isNull()) {
        if (auto* b = qobject_cast<QPushButton*>(w))
            QCOMPARE(b->text(), text);
        else
            QCOMPARE(static_cast<QLabel*>(w)->text(), text);
    }
    // The window's own colour, size and position are checked again on every row of that window.
    if (window != 0) {
        OrderBox* b = window == 3 ? static_cast<OrderBox*>(form3()) : form4();
        QCOMPARE(b->palette().color(QPalette::Window), platform::vbColor(0x00800000));
        QCOMPARE(b->size(), QSize(px(5445), px(2925)));
        QCOMPARE(b->pos(), window == 3 ? QPoint(px(4515), px(4440)) : QPoint(px(4530), px(4425)));
    } else {
        QCOMPARE(d->palette().color(QPalette::Window), platform::vbColor(0x00C0C000));
        QCOMPARE(d->size(), QSize(px(9435), px(6990)));
    }
}

void TestSorvaneWindows::listShowsOrdersOnlyWhenAsked()
{
    Run run;
    DispList* d = dispList();
    QCOMPARE(d->Label1->text(), QString("進入"));
    QCOMPARE(d->Label2->text(), QString("進入固定は \"0\" を入力"));
    QCOMPARE(d->GridList->rows(), 14);
    QCOMPARE(d->GridList->cols(), 2);
    QCOMPARE(d->GridList->cellText(0, 0), QString("レースNo"));
    QCOMPARE(d->GridList->cellText(0, 1), QString("   進入"));
    QCOMPARE(d->GridList->cellText(1, 0), QString("    1"));
    QCOMPARE(d->GridList->cellText(13, 0), QString("    13"));
    // No order is shown on loading; the cells stay empty until 進入表示 is clicked.
    for (int r = 1; r <= 13; ++r)
        QCOMPARE(cell(r), QString());

    // A file shorter than the table reads blanks from its end on, inside a record too.
    run.dir.write("SN.Text", snFile(Stored).left(5 * 20 + 3));
    click(d->Command4);
    const QStringList shown = {"123456", "進入固定", "未決定", "00    ", "654321", "333   ", "      "};
    for (int r = 1; r <= 7; ++r)
        QCOMPARE(cell(r), shown[r - 1]);
    QCOMPARE(cell(13), QString("      "));
}

void TestSorvaneWindows::clearSetsEveryRaceUndecided()
{
    Run run;
    testsupport::Hooks hooks;
    // Clearing works whether or not the orders were shown first.
    click(dispList()->Command4);
    click(dispList()->Command9);
    // 進入クリア writes "111111" for all 13 races at once, with no message box.
    QCOMPARE(run.file(), snFile(QList<QByteArray>(13, "111111")));
    for (int r = 1; r <= 13; ++r)
        QCOMPARE(cell(r), QString("未決定"));
    QVERIFY(hooks.messages.isEmpty());
    QCOMPARE(dispList()->Label1->text(), QString("進入"));
    QVERIFY(listIdle());
}

void TestSorvaneWindows::entryConfirmsOrders_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("record5");
    QTest::addColumn<QString>("cell5");
    QTest::addColumn<QString>("boxAfter");
    QTest::newRow("123456") << "123456" << QByteArray("123456") << "123456" << "123456";
    QTest::newRow("lone 0 is a fixed entry") << "0" << QByteArray("0     ") << "進入固定" << "0";
    QTest::newRow("00 stays as typed") << "00" << QByteArray("00    ") << "00    " << "00";
    // The cell shows the empty box text rather than the six stored blanks; only 進入表示 shows the
    // record.
    QTest::newRow("empty box") << "" << QByteArray("      ") << "" << "";
    QTest::newRow("333444 adds up to 21") << "333444" << QByteArray("333444") << "333444" << "333444";
    // The box keeps all seven digits while the record takes the first six.
    QTest::newRow("seven digits") << "1234567" << QByteArray("123456") << "123456" << "1234567";
    // A refused order leaves race 5's stored "654321" and empties both the cell and the order box.
    QTest::newRow("123 refused") << "123" << QByteArray("654321") << "" << "";
    QTest::newRow("111111 refused") << "111111" << QByteArray("654321") << "" << "";
    QTest::newRow("112233 refused") << "112233" << QByteArray("654321") << "" << "";
}

void TestSorvaneWindows::entryConfirmsOrders()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, record5);
    QFETCH(QString, cell5);
    QFETCH(QString, boxAfter);
    Run run;
    testsupport::Hooks hooks;
    Form3* f = openEntry();
    QVERIFY(f->isVisible());
    QCOMPARE(f->windowTitle(), QString("進入入力"));
    QVERIFY(listBusy());
    QCOMPARE(QApplication::focusWidget(), f->Text1);

    // Return in the race box confirms race 5 and moves the focus to the order box.
    keys("5");
    press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), f->Text2);
    keys(typed);
    press(Qt::Key_Return);

    QList<QByteArray> expected = Stored;
    expected[4] = record5;
    QCOMPARE(run.file(), snFile(expected));
    QCOMPARE(cell(5), cell5);
    QCOMPARE(f->Text2->text(), boxAfter);
    // After a save, Text3 shows the race just saved, the race box empties and RaceNo goes back to
    // 0, ready for the next race.
    QCOMPARE(f->Text3->text(), QString("5"));
    QCOMPARE(QApplication::focusWidget(), f->Text1);
    QCOMPARE(f->Text1->text(), QString());
    QCOMPARE(state().RaceNo, 0.0f);
    QCOMPARE(hooks.beeps(), 0);
    QVERIFY(f->isVisible());
    QVERIFY(listBusy());

    // The list takes no input meanwhile.
    click(dispList()->Command9);
    QCOMPARE(run.file(), snFile(expected));

    // 進入表示 afterwards shows what the file holds.
    click(f->Command1);
    click(dispList()->Command4);
    QCOMPARE(cell(5), OrderCellText(record5.toStdString()));
}

void TestSorvaneWindows::raceBoxTakesOnly1To13_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("box");
    QTest::newRow("13") << "13" << "13";
    // 1 is accepted, but 14 is out of range, so the whole box is emptied.
    QTest::newRow("1 then 4 empties") << "14" << "";
    QTest::newRow("0 first refused") << "0" << "";
    QTest::newRow("0 refused, then 5") << "05" << "5";
    // Non-digits are swallowed without a beep.
    QTest::newRow("letters swallowed") << "a1x0" << "10";
    QTest::newRow("space empties") << "12 7" << "7";
}

void TestSorvaneWindows::raceBoxTakesOnly1To13()
{
    QFETCH(QString, typed);
    QFETCH(QString, box);
    Run run;
    testsupport::Hooks hooks;
    Form3* f = openEntry();
    keys(typed);
    // Backspace is pressed last and the box still holds the expected text, so Backspace erases
    // nothing in the race box.
    press(Qt::Key_Backspace);
    QCOMPARE(f->Text1->text(), box);
    // RaceNo follows the box text as a number; an empty box gives 0.
    QCOMPARE(state().RaceNo, box.toFloat());
    QCOMPARE(hooks.beeps(), 0);
    QCOMPARE(f->Text1->backColor(), OrderBox::Yellow);
}

void TestSorvaneWindows::orderBoxKeysAndColours()
{
    Run run;
    testsupport::Hooks hooks;
    Form3* f = openEntry();
    QCOMPARE(f->Text1->backColor(), OrderBox::Yellow);
    QCOMPARE(f->Text2->backColor(), OrderBox::LightCyan);
    QCOMPARE(f->Text3->backColor(), OrderBox::LightCyan);

    keys("3");
    press(Qt::Key_Return);
    QCOMPARE(f->Text1->backColor(), OrderBox::LightCyan);
    QCOMPARE(f->Text2->backColor(), OrderBox::Yellow);
    QCOMPARE(f->Text3->backColor(), OrderBox::LightCyan);

    // In the order box a letter beeps, and so does Backspace, which erases nothing here either.
    keys("12a");
    QCOMPARE(hooks.beeps(), 1);
    press(Qt::Key_Backspace);
    QCOMPARE(hooks.beeps(), 2);
    QCOMPARE(f->Text2->text(), QString("12"));
    // The cell follows the box while typing, padded to six characters.
    QCOMPARE(cell(3), QString("12    ")); // shown at once, before any save
    // SPACE empties the order box without a beep.
    keys(" ");
    QCOMPARE(f->Text2->text(), QString());
    QCOMPARE(hooks.beeps(), 2);
    keys("0");
    QCOMPARE(cell(3), QString("進入固定"));
    keys("1");
    keys("1");
    keys("1");
    keys("1");
    keys("1");
    // SPACE clears the five ones typed one by one, and "111111" is typed again. The cell shows it
    // although the entry box would refuse it, and the file is untouched until a save.
    keys(" 111111");
    QCOMPARE(cell(3), QString("111111")); // typed, not yet judged
    QCOMPARE(run.file(), snFile(Stored));
}

void TestSorvaneWindows::orderBelongsToRaceBoxAlsoByMouse()
{
    Run run;
    Form3* f = openEntry();
    keys("6");
    // Entering the order box by mouse ties it to race 6 just as Return would.
    click(f->Text2);
    QCOMPARE(f->Text2->backColor(), OrderBox::Yellow);
    keys("615243");
    press(Qt::Key_Return);
    QList<QByteArray> expected = Stored;
    expected[5] = "615243";
    QCOMPARE(run.file(), snFile(expected));
    QCOMPARE(f->Text3->text(), QString("6"));
}

void TestSorvaneWindows::enterWithoutRaceWritesNothingNew()
{
    Run run;
    click(dispList()->Command4);
    // Opening the entry box with no race typed leaves RaceNo at 0.
    Form3* f = openEntry();
    click(f->Text2);
    keys("123456");
    press(Qt::Key_Return);
    // Return in the order box with no race writes nothing, and Text3 shows 0.
    QCOMPARE(run.file(), snFile(Stored));
    QCOMPARE(f->Text3->text(), QString("0"));
    for (int r = 1; r <= 7; ++r)
        QCOMPARE(cell(r), OrderCellText(Stored[r - 1].toStdString()));
}

// An order typed (or emptied on arrival) for a race and left without Enter is given up:
// the grid shows the stored order again and the next save, of another race, leaves it.
void TestSorvaneWindows::unconfirmedOrderIsDropped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("typed") << "111";
    QTest::newRow("emptied on arrival") << "";
}

void TestSorvaneWindows::unconfirmedOrderIsDropped()
{
    QFETCH(QString, typed);
    Run run;
    Form3* f = openEntry();
    keys("4");
    press(Qt::Key_Return);
    keys("123456");
    // Race 4 is saved, and the order box still holds its text.
    press(Qt::Key_Return); // race 4 saved, the order box still holds its text
    keys("5");
    press(Qt::Key_Return);
    // Arriving in the order box for race 5 empties it, and the cell with it.
    QCOMPARE(cell(5), QString("      "));
    keys(typed);
    // Leaving the order box for the race box without Enter gives up the typed order, and the cell
    // shows race 5's stored order again.
    click(f->Text1); // back to the race box without Enter
    QCOMPARE(cell(5), QString("654321"));
    keys("7");
    press(Qt::Key_Return);
    keys("0");
    press(Qt::Key_Return);

    QList<QByteArray> expected = Stored;
    expected[3] = "123456";
    expected[6] = "0     ";
    QCOMPARE(run.file(), snFile(expected));
    // SnList.v is indexed by race number, so v[5] is race 5 and still holds the stored order.
    QCOMPARE(state().SnList.v[5], std::string("654321"));
}

void TestSorvaneWindows::finishEntry()
{
    Run run;
    Form3* f = openEntry();
    keys("6");
    press(Qt::Key_Return);
    keys("654321");
    // 入力終了 stores the typed order without Enter and closes the box.
    click(f->Command1);
    QList<QByteArray> expected = Stored;
    expected[5] = "654321";
    QCOMPARE(run.file(), snFile(expected));
    QCOMPARE(cell(6), QString("654321"));
    QVERIFY(!f->isVisible());
    QVERIFY(listIdle());

    // A refused order: the stored one stays and its cell shows it.
    openEntry();
    // Reopening the entry box keeps the texts its boxes held when it was hidden.
    QCOMPARE(f->Text2->text(), QString("654321")); // the boxes keep their texts
    keys("2");
    press(Qt::Key_Return);
    keys("111111");
    // "111111" is refused, so the file keeps race 2's fixed entry and its cell shows that again.
    click(f->Command1);
    QCOMPARE(run.file(), snFile(expected));
    QCOMPARE(cell(2), QString("進入固定"));
    QVERIFY(!f->isVisible());
    QVERIFY(listIdle());
}

void TestSorvaneWindows::finishDoesNotCopyLastOrderIntoNewRace()
{
    Run run;
    Form3* f = openEntry();
    keys("5");
    press(Qt::Key_Return);
    keys("123456");
    press(Qt::Key_Return);
    // Race 3 is typed but never confirmed, so finishing must not store race 5's order under race
    // 3.
    keys("3"); // the order box still shows race 5's order
    click(f->Command1);
    QList<QByteArray> expected = Stored;
    expected[4] = "123456";
    QCOMPARE(run.file(), snFile(expected));
    QCOMPARE(cell(3), QString("未決定"));
    QVERIFY(listIdle());
}

// The order box empties itself as it takes the focus; 入力終了 stores it only when the user
// typed or erased in it for the race now in the race box.
void TestSorvaneWindows::finishStoresOnlyWhatWasTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("record13");
    QTest::newRow("only looked") << "" << QByteArray("214365");
    QTest::newRow("erased with SPACE") << " " << QByteArray("      ");
    QTest::newRow("typed") << "654321" << QByteArray("654321");
    QTest::newRow("typed, then erased") << "65 " << QByteArray("      ");
}

void TestSorvaneWindows::finishStoresOnlyWhatWasTyped()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, record13);
    QList<QByteArray> stored = Stored;
    // Races 8 to 12 are padded with blanks so that race 13 gets "214365".
    while (stored.size() < 12)
        stored << "      ";
    stored << "214365";
    Run run(stored);
    Form3* f = openEntry();
    keys("13");
    press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), f->Text2);
    QCOMPARE(f->Text2->text(), QString());
    keys(typed);
    // Alt+E is the accelerator of Command1 (入力終了(&E)).
    QTest::keyClick(f->Text2, Qt::Key_E, Qt::AltModifier);
    platform::settle();
    QVERIFY(!f->isVisible());
    QList<QByteArray> expected = stored;
    expected[12] = record13;
    QCOMPARE(run.file(), snFile(expected));
    QCOMPARE(cell(13), OrderCellText(record13.toStdString()));
    click(dispList()->Command4); // 進入表示 shows what the file holds
    QCOMPARE(cell(13), OrderCellText(record13.toStdString()));
}

// The race box held the focus when the box was last hidden, and the correction box has
// set another race since: the reopened box must not take orders for that race, whether the
// race box still held a race or was already empty.
void TestSorvaneWindows::reopeningEmptiesTheRaceBox_data()
{
    QTest::addColumn<bool>("confirmedFirst");
    QTest::newRow("race box held a race") << false;
    QTest::newRow("race box already empty") << true;
}

void TestSorvaneWindows::reopeningEmptiesTheRaceBox()
{
    QFETCH(bool, confirmedFirst);
    Run run;
    click(dispList()->Command4);
    QList<QByteArray> expected = Stored;
    Form3* f = openEntry();
    keys("5");
    if (confirmedFirst) {
        press(Qt::Key_Return);
        keys("123456");
        press(Qt::Key_Return);
        expected[4] = "123456";
        QCOMPARE(f->Text1->text(), QString());
    }
    // Alt+E pressed while the race box holds the focus hides the entry box.
    QTest::keyClick(f->Text1, Qt::Key_E, Qt::AltModifier);
    platform::settle();
    QVERIFY(!f->isVisible());
    // Closing the correction box for race 3 still leaves RaceNo at 3.
    openCorrection(3)->close();
    platform::settle();
    QCOMPARE(state().RaceNo, 3.0f);

    openEntry();
    // The reopened race box is empty and RaceNo is 0, so the order that follows must be saved
    // nowhere: the file is unchanged and race 3 keeps its cell.
    QCOMPARE(f->Text1->text(), QString());
    QCOMPARE(state().RaceNo, 0.0f);
    press(Qt::Key_Return);
    keys("123456");
    press(Qt::Key_Return);
    QCOMPARE(f->Text3->text(), QString("0"));
    QCOMPARE(run.file(), snFile(expected));
    QCOMPARE(cell(3), OrderCellText(Stored[2].toStdString()));
}

void TestSorvaneWindows::correctionStores_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byMouse");
    QTest::addColumn<QByteArray>("record7");
    QTest::addColumn<QString>("cell7");
    // The correction box never refuses: a refused order becomes "111111", and an empty box or "00"
    // becomes a fixed entry.
    QTest::newRow("1 1 2 2 3 3: undecided") << "112233" << false << QByteArray("111111") << "未決定";
    QTest::newRow("left empty: fixed") << "" << false << QByteArray("0     ") << "進入固定";
    QTest::newRow("00: fixed") << "00" << true << QByteArray("0     ") << "進入固定";
    QTest::newRow("order") << "615243" << true << QByteArray("615243") << "615243";
    QTest::newRow("seven digits") << "1234567" << false << QByteArray("123456") << "123456";
    QTest::newRow("123: undecided") << "123" << false << QByteArray("111111") << "未決定";
}

void TestSorvaneWindows::correctionStores()
{
    QFETCH(QString, typed);
    QFETCH(bool, byMouse);
    QFETCH(QByteArray, record7);
    QFETCH(QString, cell7);
    Run run;
    testsupport::Hooks hooks;
    click(dispList()->Command4);
    Form4* f = openCorrection(7);
    QVERIFY(f->isVisible());
    QCOMPARE(f->windowTitle(), QString("進入訂正"));
    QVERIFY(listBusy());
    QCOMPARE(f->Text1->text(), QString("7"));
    QCOMPARE(QApplication::focusWidget(), f->Text2);
    QCOMPARE(f->Text2->backColor(), OrderBox::Yellow);
    QCOMPARE(f->Text1->backColor(), OrderBox::LightCyan);

    // The trailing x is refused with one beep.
    keys(typed + "x");
    QCOMPARE(hooks.beeps(), 1);
    if (byMouse)
        click(f->Command1);
    else
        press(Qt::Key_Return);
    QList<QByteArray> expected = Stored;
    expected[6] = record7;
    QCOMPARE(run.file(), snFile(expected));
    QCOMPARE(cell(7), cell7);
    QVERIFY(!f->isVisible());
    QVERIFY(listIdle());

    // The next opening empties the box, and the cell with it.
    openCorrection(7);
    QCOMPARE(f->Text2->text(), QString());
    if (!typed.isEmpty())
        QCOMPARE(cell(7), QString("      "));
}

void TestSorvaneWindows::gridClickOnlyOnRaceNumbers()
{
    Run run;
    click(dispList()->Command4);
    // Clicks in the order column, heading included, open no box.
    clickCell(5, 1);
    clickCell(0, 1);
    QVERIFY(!form4()->isVisible());
    QVERIFY(listIdle());

    // The heading cell opens the box with race 0, in which nothing is stored.
    Form4* f = openCorrection(0);
    QVERIFY(f->isVisible());
    QCOMPARE(f->Text1->text(), QString("0"));
    keys("123456");
    press(Qt::Key_Return);
    QCOMPARE(run.file(), snFile(Stored));
    QCOMPARE(dispList()->GridList->cellText(0, 0), QString("レースNo"));
    QCOMPARE(dispList()->GridList->cellText(0, 1), QString("   進入"));
    for (int r = 1; r <= 7; ++r)
        QCOMPARE(cell(r), OrderCellText(Stored[r - 1].toStdString()));
}

void TestSorvaneWindows::closingABoxCancels_data()
{
    QTest::addColumn<bool>("correction");
    QTest::newRow("entry box") << false;
    QTest::newRow("correction box") << true;
}

void TestSorvaneWindows::closingABoxCancels()
{
    QFETCH(bool, correction);
    Run run;
    click(dispList()->Command4);
    OrderBox* box = nullptr;
    if (correction) {
        box = openCorrection(5);
    } else {
        box = openEntry();
        keys("5");
        press(Qt::Key_Return);
    }
    keys("1234");
    QCOMPARE(cell(5), QString("1234  "));
    // Closing a box through its frame cancels it: nothing is saved and the cell shows the stored
    // order again.
    box->close();
    platform::settle();
    QVERIFY(!box->isVisible());
    QVERIFY(listIdle());
    QCOMPARE(run.file(), snFile(Stored));
    QCOMPARE(cell(5), QString("654321"));

    // The list is not closed while a box lies over it.
    if (correction) {
        openCorrection(5);
        // The close request is ignored while the correction box lies over the list.
        dispList()->close();
        platform::settle();
        QVERIFY(dispList()->isVisible());
    }
}

void TestSorvaneWindows::endEndsAtOnce_data()
{
    QTest::addColumn<int>("where");
    QTest::newRow("list") << 0;
    QTest::newRow("entry box") << 1;
    QTest::newRow("correction box") << 2;
    QTest::newRow("list closed through its frame") << 3;
}

void TestSorvaneWindows::endEndsAtOnce()
{
    QFETCH(int, where);
    Run run;
    // In the entry case, race 1 is saved with Return, while race 2's order is typed but the box is
    // ended with END before it is saved.
    const int code = testsupport::runExpectingEnd([where] {
        if (where == 0) {
            click(dispList()->Command1);
        } else if (where == 1) {
            openEntry();
            keys("1");
            press(Qt::Key_Return);
            keys("654321");
            press(Qt::Key_Return);
            keys("2");
            press(Qt::Key_Return);
            keys("123456");
            click(form3()->Command2);
        } else if (where == 2) {
            Form4* f = openCorrection(3);
            keys("123456");
            click(f->Command2);
        } else {
            dispList()->close();
        }
    });
    // Every way of ending gives exit code 0, and only saved orders reach the file.
    QCOMPARE(code, 0);
    QList<QByteArray> expected = Stored;
    // Only the entry case changes the file, and then only race 1.
    if (where == 1)
        expected[0] = "654321";
    QCOMPARE(run.file(), snFile(expected));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::initApplication(app, "Sorvane");
    testsupport::Hooks hooks;
    TestSorvaneWindows t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestSorvaneWindows.moc"
