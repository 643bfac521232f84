// The race board and its entry-order box, driven as the user drives them.
#include <MireldaDriver.h>
#include <TestSupport.h>
#include <Board.h>
#include <Form3.h>
#include <Form50.h>
#include <Form20.h>
#include <Form6.h>
#include <Screens.h>
#include <State.h>
#include <platform/Printing.h>
#include <platform/Runtime.h>
#include <platform/Vb.h>

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPrinter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>

using namespace mirelda;
using mireldadriver::lanesOf;

namespace {

// Shorthands for the form in each slot. Every test calls them again rather than keeping a pointer,
// because init unloads both slots before each test.
Form3* boardForm() { return slotOf<Form3>().get(); }
Form50* boxForm() { return slotOf<Form50>().get(); }

// Painted into the board's Text1 before a set-up runs, so a row that still expects this value
// proves the set-up left the colour alone.
constexpr quint32 Untouched = 0x00123456; // a colour no set-up paints

// What a print saw: the image, the buttons on it and where the moved controls stood.
struct Printed {
    QImage image;
    QStringList buttons;
    // Widget positions of these controls while the image was being made.
    QPoint text6, text1, text5, text2, picture1;
    // Boat 1's float position from the boats arrays, not the rounded position of its widget.
    QPointF boat1;
};

// The board's eleven command buttons, in Command1 to Command11 order. shownButtons and the
// hidden-button checks walk this list.
QList<platform::CommandButton*> allButtons()
{
    Form3* f = boardForm();
    return {f->Command1, f->Command2, f->Command3, f->Command4, f->Command5, f->Command6,
            f->Command7, f->Command8, f->Command9, f->Command10, f->Command11};
}

// Uses isHidden rather than isVisible, so the result follows each button's own state even when the
// board window itself is not on screen. The captions are sorted so a comparison ignores button
// order.
QStringList shownButtons()
{
    QStringList shown;
    for (auto* b : allButtons())
        if (!b->isHidden())
            shown << b->text();
    shown.sort();
    return shown;
}

// Takes the list by value, so the caller's list keeps its order.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// Boats somewhere off the lanes, with a drift and a course value no lane gives.
void scatterBoats()
{
    // Fractional positions let the tests tell exact float placement apart from rounded widget
    // positions. For example, k = 2 puts boat 3 at left 302.5 and top 130.25. Drift 9 and course
    // value 7 act as markers: setUp checks that boats shown as '-' in the lanes string still carry
    // them.
    for (size_t k = 0; k < 6; ++k) {
        boardForm()->boats.left[k] = 300.5f + float(k);
        boardForm()->boats.top[k] = 10.25f + 60 * float(k);
        boardForm()->boats.drift[k] = 9;
        boardForm()->boats.courseAdj[k] = 7;
    }
    // Moves the widgets to the float positions just written.
    boardForm()->placeBoats();
}

void typeAsUser(const QString& keys)
{
    // Each key goes to whichever widget has focus at that moment. When the box moves focus part
    // way through, for example to Command2 once the digits reach 21, the remaining keys land
    // there.
    for (QChar c : keys) {
        QWidget* w = QApplication::focusWidget();
        QVERIFY(w);
        // The rows only type ASCII digits and space, so the character code serves directly as the
        // key.
        QTest::keyClick(w, char(c.unicode()));
        // Lets the box react to each key before the next one arrives.
        platform::settle();
    }
}

void waitForRaceEnd()
{
    // Timer1 drives the race, so its stopping marks the race end. The wait gives up after ten
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!boardForm()->Timer1->isActive(), 10000);
    // Runs anything queued during the last tick, such as a click posted from the pause hook.
    platform::settle();
}

void postClick(QWidget* w)
{
    // The middle of the widget, in local and global coordinates as QMouseEvent needs both.
    const QPointF local = QRectF(w->rect()).center();
    const QPointF global = w->mapToGlobal(local);
    // The press and release are posted rather than sent. They are delivered only when the event
    // loop next runs, the way a real click made during a busy race would be.
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, local, global, Qt::LeftButton,
                                                   Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, local, global, Qt::LeftButton,
                                                   Qt::NoButton, Qt::NoModifier));
}

} // namespace

// QTest::qExec runs each private slot as a test, calling init before each one. The members collect
// what the board did during the current test.
class TestBoard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void layout();
    void setUp_data();
    void setUp();
    void typedOrder_data();
    void typedOrder();
    void entryButtonOnlyOpensBox();

    void startRunsRaceOnTimer();
    void clicksWaitForRace();
    void replayAfterRace();
    void runawayScoresFinish();

    void printNormal_data();
    void printNormal();
    void printSmall_data();
    void printSmall();
    void printIntoPdf();
    void printFailures_data();
    void printFailures();

    void leave_data();
    void leave();
    void backToResult();
    void fromResultAndCorrection();
    void notesOverBoard();
    void endButtons();

private:
    // Counts beeps and records messages. printFailures also sets onMessage, closeWhen and overdue,
    // and its scope guard puts the hooks back.
    testsupport::Hooks hooks;
    // One entry per print, appended by the printTarget set in init.
    QList<Printed> printed;
    QList<Screen> opened;
};

void TestBoard::initTestCase()
{
    // Stand-ins for the screens the board leaves to, so the test sees which one opens.
    for (Screen s : {Screen::Form6, Screen::Form40, Screen::Form30, Screen::Form10, Screen::Form70})
        registerScreen(s, {[this, s] { opened << s; }, {}, {}});
}

void TestBoard::init()
{
    // The box is unloaded before the board.
    slotOf<Form50>().unload();
    slotOf<Form3>().unload();
    // Delivers pending deferred deletes at once, so any form removed through deleteLater is gone
    // before this test builds a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A fresh State for every test, then the values most tests rely on. Text2 lists slots 1 to 6
    // of the two score arrays in ascending order: "30 38 40 45 48 50" from KekkaPlain, and "33 37
    // 41 46 47 51" from HoseiKekka when HoseiOn is set. Slots 0 and 7 hold 0 and never appear.
    state() = State{};
    State& s = state();
    s.BoatSpeed = 50;
    s.RaceNo = 3;
    s.KekkaPlain = {0, 50, 48, 45, 40, 38, 30, 0};
    s.HoseiKekka = {0, 51, 47, 46, 41, 37, 33, 0};
    // Race 3 starts with the plain order 123456, which loads without opening the box.
    s.SnList.v[3] = "123456";
    hooks.resetBeeps();
    hooks.messages.clear();
    printed.clear();
    opened.clear();
    // Stands in for real printing. It records the image together with the shown buttons and the
    // control positions at that instant, then reports success, so print tests can inspect the
    // board as it stood mid-print.
    boardForm()->printTarget = [this](const QImage& image) {
        Form3* f = boardForm();
        printed << Printed{image, shownButtons(), f->Text6->pos(), f->Text1->pos(), f->Text5->pos(),
                           f->Text2->pos(), f->Picture1->pos(), {f->boats.left[0], f->boats.top[0]}};
        return platform::PrintResult{true, {}};
    };
}

void TestBoard::layout()
{
    QCOMPARE(boardForm()->Main[4]->geometry(), QRect(85, 344, 97, 23)); // as drawn; lane 5 starts at 336
    boardForm()->LoadAndShow();
    platform::settle();
    Form3* f = boardForm();
    QCOMPARE(f->windowTitle(), QString("Mirelda"));
    QVERIFY(f->windowState() & Qt::WindowMaximized);
    // A widget, its expected geometry and a caption that is checked only when non-empty.
    struct Place {
        QWidget* w;
        QRect at;
        QString caption;
    };
    const QList<Place> places{
        {f->Main[0], {85, 120, 97, 23}, {}},         {f->Main[4], {85, 336, 97, 23}, {}},
        {f->Text6, {112, 8, 41, 28}, {}},            {f->Text1, {176, 8, 85, 33}, {}},
        {f->Text5, {120, 448, 217, 28}, {}},         {f->Text2, {120, 488, 217, 28}, {}},
        {f->C[1], {744, 392, 49, 24}, {}},           {f->C[6], {744, 512, 49, 24}, {}},
        {f->Picture1, {664, 40, 49, 49}, {}},
        {f->Command1, {8, 8, 89, 33}, "Start(&S)"},  {f->Command2, {8, 56, 97, 33}, "Replay(&R)"},
        {f->Command4, {8, 432, 105, 33}, "最初へ(&A)"}, {f->Command11, {8, 472, 105, 33}, "コースへ(&C)"},
        {f->Command8, {8, 512, 105, 33}, "タイムへ(&T)"}, {f->Command3, {344, 480, 81, 41}, "END(&X)"},
        {f->Command9, {432, 480, 89, 41}, "戻る(&M)"},  {f->Command7, {528, 480, 89, 41}, "進入(&N)"},
        {f->Command10, {528, 432, 113, 41}, "６選手(&V)"}, {f->Command6, {624, 480, 105, 33}, "PRINT(小)"},
        {f->Command5, {648, 440, 89, 33}, "PRINT(&P)"},
    };
    for (const Place& p : places) {
        QCOMPARE(p.w->geometry(), p.at);
        if (!p.caption.isEmpty())
            QCOMPARE(static_cast<QPushButton*>(p.w)->text(), p.caption);
    }
    QCOMPARE(f->Text6->font().bold(), true);
    // Font sizes are compared against vbFont's conversion of the point sizes 14.25 and 12, not
    // against fixed pixel counts.
    QCOMPARE(f->Text6->font().pixelSize(), platform::vbFont(platform::MsGothic, 14.25).pixelSize());
    QCOMPARE(f->C[3]->font().pixelSize(), platform::vbFont(platform::MsGothic, 12).pixelSize());
    // backColor is compared as the raw colour value, while palette colours go through vbColor.
    QCOMPARE(f->Text5->backColor(), 0x0080C0FFu);
    QCOMPARE(f->Command1->palette().color(QPalette::Button), platform::vbColor(0x000000C0));
    QCOMPARE(f->Timer1->interval(), 100);
    QVERIFY(!f->Timer1->isActive());
    // After loading, focus lands on Start.
    QCOMPARE(QApplication::focusWidget(), f->Command1);

    // The ground: light cyan from the top left, the board's blue beyond the picture.
    const QImage image = f->grab().toImage();
    // The same point (700, 300) serves as the ground colour sample again in printNormal.
    QCOMPARE(image.pixelColor(700, 300), QColor(0x80, 0xFF, 0xFF).toRgb());

    boxForm()->LoadAndShow();
    QCOMPARE(boxForm()->windowTitle(), QString("SORVANE"));
    QCOMPARE(boxForm()->palette().color(QPalette::Window), platform::vbColor(0x00800000));
    QCOMPARE(boxForm()->Label50->text(), QString("進入"));
    QCOMPARE(boxForm()->Command2->text(), QString("閉じる(&R)"));
    QCOMPARE(boxForm()->Command1->text(), QString("END(&X)"));
    // Command2 being the default button is what lets Enter close the box in typedOrder.
    QCOMPARE(boxForm()->defaultButton(), boxForm()->Command2);
    QCOMPARE(boxForm()->Text1->backColor(), 0x0080FFFFu);
    QVERIFY(boxForm()->Text1->alignment() & Qt::AlignHCenter);
}

// One set-up per row: how the board was reached, the stored order, an order still in the box
// from another race, and what the board and the box show afterwards.
void TestBoard::setUp_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("held");       // typed in the box for race 5 earlier
    QTest::addColumn<QString>("boardOrder"); // the order the box left (mode 3)
    QTest::addColumn<int>("hoseiOn");
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("back");
    QTest::addColumn<double>("fontSize");
    QTest::addColumn<bool>("boxOpen");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<QString>("lanes");
    QTest::addColumn<QString>("snAfter");

    // ok and red are the two back colours the board gives Text1 when it shows an order. Rows that
    // show 進入固定 at 14 points expect Text1's colour to stay Untouched.
    const quint32 ok = board::OrderBack, red = board::OrderRed;
    // clang-format off
    QTest::newRow("stored 123456")           << 1 << "123456" << "" << "" << 0 << "123456" << ok << 18.0 << false << 0 << "123456" << "123456";
    QTest::newRow("fixed entry")             << 1 << "0     " << "" << "" << 0 << "進入固定" << Untouched << 14.0 << false << 0 << "123456" << "0     ";
    QTest::newRow("six blanks")              << 1 << "      " << "" << "" << 1 << "進入固定" << Untouched << 14.0 << false << 0 << "123456" << "      ";
    // 111111 shows 未決定 in red, opens the box and beeps once. Only boat 1 is placed.
    QTest::newRow("undecided")               << 1 << "111111" << "" << "" << 0 << "未決定" << red << 18.0 << true << 1 << "1-----" << "111111";
    // When the box already holds text from race 5, no boat is placed, and the race-3 slot ends up
    // as six blanks while race 5 keeps its order.
    QTest::newRow("undecided, box held one") << 1 << "111111" << "654321" << "" << 0 << "未決定" << red << 18.0 << true << 1 << "------" << "      ";
    // The digits of "12345 " sum to 15. The row expects the order in red, the box opened and boat
    // 6 left off the lanes.
    QTest::newRow("sum 15")                  << 1 << "12345 " << "" << "" << 0 << "12345 " << red << 18.0 << true << 1 << "12345-" << "12345 ";
    QTest::newRow("sum 15, box held one")    << 1 << "12345 " << "654321" << "" << 0 << "進入固定" << Untouched << 14.0 << true << 0 << "123456" << "      ";
    // The digits of 336630 sum to 21 but include no 1. The board treats it as fixed entry and
    // keeps the stored string.
    QTest::newRow("sum 21 without a 1")      << 1 << "336630" << "" << "" << 0 << "進入固定" << Untouched << 14.0 << false << 0 << "123456" << "336630";
    // 444441 also sums to 21 but contains a 1. It is shown as an order, and only two boats are
    // placed.
    QTest::newRow("five 4s and a 1")         << 1 << "444441" << "" << "" << 0 << "444441" << ok << 18.0 << false << 0 << "6--1--" << "444441";
    QTest::newRow("reverse, corrected")      << 1 << "654321" << "" << "" << 1 << "654321" << ok << 18.0 << false << 0 << "654321" << "654321";
    // Mode 2 (Replay) rows follow mode 1, except where the box already held an order.
    QTest::newRow("replay, fixed entry")     << 2 << "0     " << "" << "" << 0 << "進入固定" << Untouched << 14.0 << false << 0 << "123456" << "0     ";
    QTest::newRow("replay, sum 15")          << 2 << "12345 " << "" << "" << 0 << "12345 " << red << 18.0 << true << 1 << "12345-" << "12345 ";
    QTest::newRow("replay, box held one")    << 2 << "12345 " << "654321" << "" << 0 << "12345 " << red << 18.0 << true << 1 << "------" << "      ";
    QTest::newRow("replay, undecided")       << 2 << "111111" << "" << "" << 0 << "未決定" << red << 18.0 << true << 1 << "1-----" << "111111";
    // Mode 3 takes the order from BoardEntryOrder and leaves the stored race-3 order untouched.
    QTest::newRow("box order")               << 3 << "123456" << "" << "214365" << 0 << "214365" << ok << 18.0 << false << 0 << "214365" << "123456";
    QTest::newRow("box order, sum 15")       << 3 << "123456" << "" << "12345 " << 1 << "12345 " << red << 18.0 << true << 1 << "12345-" << "123456";
    // A blank box order falls back to fixed entry.
    QTest::newRow("box blanked the order")   << 3 << "123456" << "" << "      " << 0 << "進入固定" << Untouched << 14.0 << false << 0 << "123456" << "123456";
    // clang-format on
}

void TestBoard::setUp()
{
    QFETCH(int, mode);
    QFETCH(QString, stored);
    QFETCH(QString, held);
    QFETCH(QString, boardOrder);
    QFETCH(int, hoseiOn);
    QFETCH(QString, text);
    QFETCH(quint32, back);
    QFETCH(double, fontSize);
    QFETCH(bool, boxOpen);
    QFETCH(int, beeps);
    QFETCH(QString, lanes);
    QFETCH(QString, snAfter);

    State& s = state();
    // Text typed into the box while RaceNo is 5 is stored into SnList[5] at once, as the next line
    // checks. That leaves text in the box for the race-3 set-up to find.
    if (!held.isEmpty()) {
        s.RaceNo = 5;
        boxForm()->Text1->setText(held);
        QCOMPARE(s.SnList.v[5], held.toStdString());
        s.RaceNo = 3;
    }
    s.SnList.v[3] = stored.toStdString();
    s.BoardMode = short(mode);
    s.BoardEntryOrder = boardOrder.toStdString();
    // DigitSum is filled from BoardEntryOrder so the two agree for the mode 3 rows.
    s.DigitSum = short(tables::DigitSum(s.BoardEntryOrder));
    s.HoseiOn = hoseiOn;
    // The colour is painted and the boats scattered before loading, so any marker that survives
    // proves the set-up did not touch it.
    boardForm()->Text1->setBackColor(Untouched);
    scatterBoats();

    boardForm()->LoadAndShow();
    platform::settle();

    Form3* f = boardForm();
    QCOMPARE(f->Text1->text(), text);
    QCOMPARE(f->Text1->backColor(), back);
    QCOMPARE(f->Text1->font().pixelSize(), platform::vbFont(platform::MsGothic, fontSize).pixelSize());
    // HoseiOn picks which score array Text2 lists.
    QCOMPARE(f->Text2->text(), hoseiOn ? QString("33 37 41 46 47 51") : QString("30 38 40 45 48 50"));
    QCOMPARE(f->Text6->text(), QString("3R"));
    QCOMPARE(boxForm()->isVisible(), boxOpen);
    // Whenever the box opens, the mode switches to 3, the box is emptied and it takes focus.
    // Otherwise Start has focus.
    if (boxOpen) {
        QCOMPARE(s.BoardMode, short(3));
        QCOMPARE(boxForm()->Text1->text(), QString());
        QCOMPARE(QApplication::focusWidget(), boxForm()->Text1);
    } else {
        QCOMPARE(QApplication::focusWidget(), f->Command1);
    }
    QCOMPARE(hooks.beeps(), beeps);
    QCOMPARE(lanesOf(f->boats), lanes);
    // Every widget sits exactly at its boat's float position, whether or not the boat was placed
    // on a lane.
    for (size_t k = 0; k < 6; ++k) {
        QCOMPARE(f->Main[k]->leftF(), double(f->boats.left[k]));
        QCOMPARE(f->Main[k]->topF(), double(f->boats.top[k]));
        if (lanes[int(k)] == u'-') { // left where it was, drift and course value too
            QCOMPARE(f->boats.drift[k], 9.0f);
            QCOMPARE(f->boats.courseAdj[k], 7.0f);
        }
    }
    QCOMPARE(s.SnList.v[3], snAfter.toStdString());
    if (!held.isEmpty())
        QCOMPARE(s.SnList.v[5], held.toStdString());
    // Loading never starts the race.
    QVERIFY(!f->Timer1->isActive());
}

// The user types an order into the box and closes it with Enter; Replay later uses it again.
void TestBoard::typedOrder_data()
{
    QTest::addColumn<QString>("keys");
    // Focus moves to the box's Command2 once the typed digits reach 21.
    QTest::addColumn<bool>("focusOnClose"); // the digits reached 21 on the way
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lanes");
    QTest::addColumn<QString>("snAfter");

    QTest::newRow("five 4s and a 1") << "444441" << true << "444441" << "6--1--" << "444441";
    // The seventh key arrives after focus has moved to Command2, so the box keeps only six digits.
    QTest::newRow("keys after 21 go to the button") << "6543219" << true << "654321" << "654321" << "654321";
    // The space empties the box, so only the six digits typed after it remain.
    QTest::newRow("SPACE empties the box") << "12 654321" << true << "654321" << "654321" << "654321";
    // "12345" sums to 15. After Enter the board shows fixed entry and the stored order becomes six
    // blanks.
    QTest::newRow("sum 15") << "12345" << false << "進入固定" << "123456" << "      ";
    // 063363 sums to 21 without a 1, so the board shows fixed entry but keeps the typed order
    // stored.
    QTest::newRow("sum 21 without a 1") << "063363" << true << "進入固定" << "123456" << "063363";
    QTest::newRow("nothing typed") << "" << false << "進入固定" << "123456" << "      ";
}

void TestBoard::typedOrder()
{
    QFETCH(QString, keys);
    QFETCH(bool, focusOnClose);
    QFETCH(QString, text);
    QFETCH(QString, lanes);
    QFETCH(QString, snAfter);

    // An undecided stored order makes loading open the box with focus in it, as in setUp's
    // undecided rows.
    state().SnList.v[3] = tables::SnUndecided;
    boardForm()->LoadAndShow();
    platform::settle();
    QVERIFY(boxForm()->isVisible());
    QCOMPARE(QApplication::focusWidget(), boxForm()->Text1);
    scatterBoats();
    // The count is reset after the load's beep, so the later check covers typing and closing only.
    hooks.resetBeeps();

    typeAsUser(keys);
    QCOMPARE(QApplication::focusWidget() == boxForm()->Command2, focusOnClose);
    if (!keys.isEmpty()) // every keystroke stores the order at once
        QCOMPARE(state().SnList.v[3], board::orderString(board::sixCharacters(boxForm()->Text1->text())));
    // Enter goes to whichever widget has focus. Either way the box closes, relying on Command2
    // being its default button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    platform::settle();

    QVERIFY(!boxForm()->isVisible());
    QCOMPARE(state().BoardMode, short(3));
    QCOMPARE(boardForm()->Text1->text(), text);
    QCOMPARE(lanesOf(boardForm()->boats), lanes);
    QCOMPARE(state().SnList.v[3], snAfter.toStdString());
    QCOMPARE(hooks.beeps(), 0);
    QCOMPARE(QApplication::focusWidget(), boardForm()->Command1);

    // Replay places the boats again from the same order and switches to mode 2, without reopening
    // the box.
    scatterBoats();
    boardForm()->Command2->click(); // Replay
    platform::settle();
    QCOMPARE(state().BoardMode, short(2));
    QCOMPARE(boardForm()->Text1->text(), text);
    QCOMPARE(lanesOf(boardForm()->boats), lanes);
    QVERIFY(!boxForm()->isVisible());
}

void TestBoard::entryButtonOnlyOpensBox()
{
    boardForm()->LoadAndShow();
    state().RaceNo = 3;
    // Typing while RaceNo is 3 stores this order for race 3 right away.
    boxForm()->Text1->setText("214365"); // typed at an earlier opening
    platform::settle();
    scatterBoats();
    // Command7 empties the box. Because each change to the box text is stored, the race-3 slot
    // becomes six blanks, while the board's Text1 still shows the order from loading.
    boardForm()->Command7->click();
    platform::settle();
    QVERIFY(boxForm()->isVisible());
    QCOMPARE(boxForm()->Text1->text(), QString());
    QCOMPARE(QApplication::focusWidget(), boxForm()->Text1);
    QCOMPARE(state().BoardMode, short(3));
    QCOMPARE(state().SnList.v[3], std::string("      "));
    QCOMPARE(boardForm()->Text1->text(), QString("123456")); // the board shows it only after closing
    // No boat is moved to a lane: all stay where scatterBoats left them.
    QCOMPARE(lanesOf(boardForm()->boats), QString("------"));
}

void TestBoard::startRunsRaceOnTimer()
{
    State& s = state();
    // Boat 1 gets a course value of +3. With BoatSpeed 20, each step pauses 30 ms, as checked
    // below.
    s.CourseAdj[1] = 3;
    s.BoatSpeed = 20;
    QList<double> pauses;
    // Each wait the race asks for is recorded here instead of being slept.
    boardForm()->pause = [&](double ms) { pauses << ms; };
    boardForm()->LoadAndShow();
    platform::settle();

    boardForm()->Command1->click();
    // While the race runs, Start and the four leave buttons (最初へ, コースへ, タイムへ, 戻る) are hidden.
    QCOMPARE(sorted(shownButtons()), sorted({"Replay(&R)", "END(&X)", "PRINT(&P)", "PRINT(小)", "進入(&N)", "６選手(&V)"}));
    QVERIFY(boardForm()->Timer1->isActive());
    QCOMPARE(boardForm()->boats.left[0], 85.0f); // nothing runs before the tick
    waitForRaceEnd();

    // The whole race runs inside the timer's tick, with one pause per step.
    QCOMPARE(pauses.size(), board::Steps);
    QVERIFY(std::all_of(pauses.begin(), pauses.end(), [](double ms) { return ms == 30.0; }));
    const board::Boats& b = boardForm()->boats;
    QVERIFY(std::fabs(b.left[0] - 592.0f) < 0.01f); // point 55, course value +3
    QVERIFY(std::fabs(b.top[0] - 125.2f) < 0.01f);
    // Boat 6 ends at 85 + 130 × (1.5 + 10/15) ≈ 366.67. Its widget then stands at x 367, as
    // checked two lines below.
    QVERIFY(std::fabs(b.left[5] - (85 + 130 * (1.5 + 10.0 / 15))) < 0.01); // point 35
    QVERIFY(std::fabs(b.top[5] - 325.9f) < 0.01f);
    // Widget positions are the float positions rounded: 125.2 becomes 125 and 325.9 becomes 326.
    QCOMPARE(boardForm()->Main[0]->pos(), QPoint(592, 125));
    QCOMPARE(boardForm()->Main[5]->pos(), QPoint(367, 326));
    const std::array<int, 6> order{1, 2, 3, 4, 5, 6};
    QCOMPARE(board::finishingOrder(b), order);

    // A second tick never comes: the timer went off with the race.
    QTest::qWait(250);
    QCOMPARE(pauses.size(), board::Steps);
}

// A click on Replay during the race waits until the race has ended.
void TestBoard::clicksWaitForRace()
{
    boardForm()->LoadAndShow();
    platform::settle();
    int steps = 0;
    float leftAtEnd = 0;
    // At step 10 a Replay click is posted. At the final step boat 1 must stand at 540, which shows
    // the posted click did not cut the race short.
    boardForm()->pause = [&](double) {
        if (++steps == 10)
            postClick(boardForm()->Command2);
        if (steps == board::Steps)
            leftAtEnd = boardForm()->boats.left[0];
    };
    boardForm()->Command1->click();
    waitForRaceEnd();
    QCOMPARE(steps, board::Steps);
    QCOMPARE(leftAtEnd, 540.0f);
    // The posted Replay only runs once the event loop gets control back after the race, hence the
    // retrying compare.
    QTRY_COMPARE(boardForm()->boats.left[0], 85.0f); // then Replay put it back
    QCOMPARE(state().BoardMode, short(2));
    QVERIFY(!boardForm()->Command1->isHidden());
}

void TestBoard::replayAfterRace()
{
    boardForm()->LoadAndShow();
    boardForm()->Command1->click();
    waitForRaceEnd();
    const float endLeft6 = boardForm()->boats.left[5], endTop6 = boardForm()->boats.top[5];

    // The order changes after the race. Replay then places boats 1 to 5 and leaves boat 6 at its
    // finishing point. It also shows all eleven buttons, opens the box and beeps once, as for the
    // sum-15 rows of setUp.
    state().SnList.v[3] = "12345 "; // boat 6 is missing now
    boardForm()->Command2->click();
    platform::settle();
    QCOMPARE(lanesOf(boardForm()->boats).left(5), QString("12345"));
    QCOMPARE(boardForm()->boats.left[5], endLeft6);
    QCOMPARE(boardForm()->boats.top[5], endTop6);
    QCOMPARE(shownButtons().size(), 11);
    QVERIFY(boxForm()->isVisible());
    QCOMPARE(hooks.beeps(), 1);
}

// Runaway values from the files must neither freeze the board nor break the pictures.
void TestBoard::runawayScoresFinish()
{
    State& s = state();
    // Infinite, NaN and huge scores, huge course values and an absurd speed. The race must still
    // end after the usual number of steps, each asking for a 0 ms pause, with finite positions and
    // widget x within a million.
    s.KekkaPlain = {0, std::numeric_limits<double>::infinity(), 50, 1e300, -1e300, std::nan(""), 30, 0};
    s.CourseAdj = {0, 0, 3e38f, 0, 0, 0, -3e38f, 0};
    s.BoatSpeed = 1e30f; // from a file, far outside 1..50
    int pauses = 0;
    double longest = 0;
    boardForm()->pause = [&](double ms) {
        ++pauses;
        longest = std::max(longest, ms);
    };
    boardForm()->LoadAndShow();
    boardForm()->Command1->click();
    waitForRaceEnd();
    QCOMPARE(pauses, board::Steps);
    QCOMPARE(longest, 0.0);
    for (size_t k = 0; k < 6; ++k) {
        QVERIFY(std::isfinite(boardForm()->boats.left[k]));
        QVERIFY(std::abs(boardForm()->Main[k]->x()) <= 1000000);
    }
    QCOMPARE(s.BoatSpeed, 1e30f); // the stored slot stays as it was
}

void TestBoard::printNormal_data()
{
    QTest::addColumn<bool>("afterRace");
    QTest::addColumn<QStringList>("onPrint");
    QTest::addColumn<QStringList>("after");
    // Every caption except Start.
    const QStringList ten{"Replay(&R)", "END(&X)", "最初へ(&A)", "PRINT(&P)", "PRINT(小)",
                          "進入(&N)", "タイムへ(&T)", "戻る(&M)", "６選手(&V)", "コースへ(&C)"};
    // Before the race, only Start appears on the printed board, and all eleven buttons are back
    // afterwards.
    QTest::newRow("before the race") << false << QStringList{"Start(&S)"} << sorted(ten + QStringList{"Start(&S)"});
    // After the race, no button appears on the print, and the ten that were shown come back.
    QTest::newRow("after the race") << true << QStringList{} << sorted(ten);
}

void TestBoard::printNormal()
{
    QFETCH(bool, afterRace);
    QFETCH(QStringList, onPrint);
    QFETCH(QStringList, after);
    boardForm()->LoadAndShow();
    platform::settle();
    if (afterRace) {
        boardForm()->Command1->click();
        waitForRaceEnd();
    }
    const QPoint boat1 = boardForm()->Main[0]->pos();
    boardForm()->Command5->click();
    QCOMPARE(printed.size(), 1);
    // Captured by the printTarget hook from init, at the moment of printing.
    QCOMPARE(printed[0].buttons, sorted(onPrint));
    QCOMPARE(shownButtons(), after);
    QCOMPARE(boardForm()->Main[0]->pos(), boat1);
    QVERIFY(hooks.messages.isEmpty());

    // The image shows what the board showed: the ground where Replay stood, Start where it stands.
    const QImage& image = printed[0].image;
    QCOMPARE(image.size(), boardForm()->size());
    const QColor ground = image.pixelColor(700, 300);
    // Replay was hidden in the image, so its spot shows the ground colour. Start's spot differs
    // from the ground only when Start was shown.
    QCOMPARE(image.pixelColor(boardForm()->Command2->geometry().center()), ground);
    QCOMPARE(image.pixelColor(boardForm()->Command1->geometry().center()) != ground, !afterRace);
}

void TestBoard::printSmall_data()
{
    QTest::addColumn<bool>("afterRace");
    QTest::addColumn<QStringList>("onPrint");
    QTest::addColumn<QStringList>("after");
    const QStringList seven{"Start(&S)", "Replay(&R)", "END(&X)", "最初へ(&A)", "PRINT(&P)", "PRINT(小)", "コースへ(&C)"};
    // Only these four captions appear on a small print. Before the race, every button is shown
    // again afterwards.
    QTest::newRow("before the race") << false << QStringList{"進入(&N)", "タイムへ(&T)", "戻る(&M)", "６選手(&V)"}
                                     << QStringList{};
    // After the race, タイムへ and 戻る stay hidden after the small print.
    QTest::newRow("after the race") << true << QStringList{"進入(&N)", "６選手(&V)"}
                                    << QStringList{"タイムへ(&T)", "戻る(&M)"};
    Q_UNUSED(seven);
}

void TestBoard::printSmall()
{
    QFETCH(bool, afterRace);
    QFETCH(QStringList, onPrint);
    QFETCH(QStringList, after); // still hidden afterwards
    boardForm()->LoadAndShow();
    platform::settle();
    if (afterRace) {
        boardForm()->Command1->click();
        waitForRaceEnd();
    }
    const QPointF boat1(boardForm()->boats.left[0], boardForm()->boats.top[0]);
    boardForm()->Command6->click();
    platform::settle();

    QCOMPARE(printed.size(), 1);
    const Printed& p = printed[0];
    QCOMPARE(p.buttons, sorted(onPrint));
    // The small print moves the controls into a compact layout: the text boxes to the left edge,
    // the picture to x 400, and the boats 250 left and 50 up.
    QCOMPARE(p.text6, QPoint(18, 8));
    QCOMPARE(p.text1, QPoint(66, 8));
    QCOMPARE(p.text5, QPoint(20, 300));
    QCOMPARE(p.text2, QPoint(20, 325));
    QCOMPARE(p.picture1, QPoint(400, 0));
    QCOMPARE(p.boat1, boat1 - QPointF(250, 50));

    Form3* f = boardForm();
    // Afterwards everything returns to its place, except Text5, as noted below.
    QCOMPARE(f->Text6->pos(), QPoint(112, 8));
    QCOMPARE(f->Text1->pos(), QPoint(176, 8));
    QCOMPARE(f->Text5->pos(), QPoint(120, 456)); // 8 pixels lower than at first
    QCOMPARE(f->Text2->pos(), QPoint(120, 488));
    QCOMPARE(f->Picture1->pos(), QPoint(664, 40));
    QCOMPARE(QPointF(f->boats.left[0], f->boats.top[0]), boat1);
    QStringList hidden;
    for (auto* b : allButtons())
        if (b->isHidden())
            hidden << b->text();
    QCOMPARE(sorted(hidden), sorted(after));
    // After a small print, focus goes to Replay.
    QCOMPARE(QApplication::focusWidget(), f->Command2);

    // Start shows again and runs the boats on from where they stand.
    f->Command1->click();
    waitForRaceEnd();
    // Boat 1 runs 455 beyond where it stood before the print.
    QVERIFY(std::fabs(f->boats.left[0] - (boat1.x() + 455)) < 0.01);
}

void TestBoard::printIntoPdf()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("board.pdf");
    // Prints for real through printImage into a PDF in a temporary directory.
    boardForm()->printTarget = [&](const QImage& image) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return platform::printImage(printer, image);
    };
    boardForm()->LoadAndShow();
    boardForm()->Command6->click();
    // An empty message list means printImage reported success.
    QVERIFY(hooks.messages.isEmpty());
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The file must carry a PDF header and more than 2000 bytes, as a sign the image itself was
    // written.
    QVERIFY(bytes.startsWith("%PDF-"));
    QVERIFY2(bytes.size() > 2000, qPrintable(QString::number(bytes.size())));
}

// Without a printer, or when printing fails, the user is told; the board is restored. The
// message stays up until the print program has ended, as one a user reads; once it is closed
// the board prints and tells it again.
void TestBoard::printFailures_data()
{
    QTest::addColumn<bool>("small");
    QTest::addColumn<int>("target"); // 0 no printer, 1 a printer that fails, 2 the default printer
    QTest::addColumn<bool>("realMessage"); // the message box itself, closed with Enter
    QTest::addColumn<QString>("message");
    QTest::newRow("no printer") << false << 0 << false << "プリンターが見つかりません。印刷できませんでした。";
    QTest::newRow("printer fails, small layout") << true << 1 << false << "用紙がありません。";
    QTest::newRow("default printer, no print system running")
        << false << 2 << false << "印刷システムにつながりません（No such file or directory）。印刷できませんでした。";
    QTest::newRow("default printer, no print system running, the message box")
        << true << 2 << true << "印刷システムにつながりません（No such file or directory）。印刷できませんでした。";
}

void TestBoard::printFailures()
{
    QFETCH(bool, small);
    QFETCH(int, target);
    QFETCH(bool, realMessage);
    QFETCH(QString, message);
    // The print system's socket, where nothing runs.
    QTemporaryDir noPrintSystem;
    // The print system's address variable is saved here. The scope guard restores it and clears
    // the hooks on every exit, including when a QCOMPARE returns early.
    const QByteArray server = qgetenv("CUPS_SERVER");
    const bool hadServer = qEnvironmentVariableIsSet("CUPS_SERVER");
    const auto restore = qScopeGuard([&] {
        if (hadServer)
            qputenv("CUPS_SERVER", server);
        else
            qunsetenv("CUPS_SERVER");
        hooks.onMessage = nullptr;
        hooks.closeWhen = nullptr;
        hooks.install();
    });
    if (target == 2)
        qputenv("CUPS_SERVER", QFile::encodeName(noPrintSystem.filePath(QStringLiteral("cups.sock"))));
    if (target == 0)
        boardForm()->printTarget = [](const QImage& image) { return platform::printImageOn(QString(), image); };
    else if (target == 1)
        boardForm()->printTarget = [](const QImage&) { return platform::PrintResult{false, "用紙がありません。"}; };
    else // as the board prints: the verdict comes when the print system gives it
        boardForm()->printTarget = [](const QImage& image) {
            return platform::printImageOnDefaultPrinter(
                image, [](const QString& error) { platform::showMessage(platform::MessageKind::Warning, error); });
        };
    boardForm()->LoadAndShow();
    Form3* f = boardForm();
    // The board stands as before the print while the message is up.
    QStringList buttonsAtMessage;
    QPoint text5AtMessage;
    QPointF boat1AtMessage;
    // Takes a snapshot of the board at the moment a message appears, through either the hook or
    // the real box.
    const auto lookAtBoard = [&] {
        buttonsAtMessage = shownButtons();
        text5AtMessage = f->Text5->pos();
        boat1AtMessage = f->Main[0]->pos();
    };
    hooks.onMessage = [&](const QString&) { lookAtBoard(); };
    // The hooked message is closed only after the child processes named mirelda-print have ended.
    // overdue is zeroed here and must still be zero at the end.
    hooks.closeWhen = testsupport::onceChildrenEnded("mirelda-print");
    hooks.overdue = 0;
    // The message box itself: read and closed with Enter as a user does, once the print
    // program has ended.
    QStringList shown;
    QTimer user;
    QPointer<QMessageBox> seen;
    const auto ended = testsupport::onceChildrenEnded("mirelda-print");
    if (realMessage) {
        // Removing the message hook lets a real QMessageBox come up.
        platform::setMessageHook(nullptr);
        // Every 20 ms this timer plays the user. It records each new box's text once and snapshots
        // the board, then presses Enter once the print program has ended.
        user.setInterval(20);
        connect(&user, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // A QPointer becomes null when its box is deleted, so a later box is never mistaken
            // for one already seen.
            if (box != seen) {
                seen = box;
                shown << box->text();
                lookAtBoard();
            }
            if (ended())
                QTest::keyClick(box, Qt::Key_Return);
        });
        user.start();
    }
    // The messages come either from the real boxes or from the hook.
    QStringList& told = realMessage ? shown : hooks.messages;
    const QPointF boat1 = f->Main[0]->pos();
    // A second print checks that the board prints again after the first message and reports again.
    // told then holds the message once per print.
    for (int print = 1; print <= 2; ++print) {
        buttonsAtMessage.clear();
        testsupport::click(small ? f->Command6 : f->Command5);
        // The default printer is looked for by the print program, which answers later.
        if (target == 2)
            QTRY_VERIFY_WITH_TIMEOUT(told.size() == print && !QApplication::activeModalWidget(), 15000);
        QTest::qWait(300); // time for whatever would follow the closed message
        QCOMPARE(told, QStringList(print, message));
        // While the message was up, all eleven buttons were shown, Text5 stood where it stays
        // afterwards (8 pixels lower after a small print) and boat 1 had not moved.
        QCOMPARE(buttonsAtMessage.size(), 11);
        QCOMPARE(text5AtMessage, QPoint(120, small ? 456 : 448));
        QCOMPARE(boat1AtMessage, boat1);
        QCOMPARE(shownButtons().size(), 11);
        QCOMPARE(f->Text5->pos(), QPoint(120, small ? 456 : 448));
    }
    QCOMPARE(hooks.overdue, 0);
}

void TestBoard::leave_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("screen");
    QTest::newRow("最初へ(&A)") << "最初へ(&A)" << int(Screen::Form40);
    QTest::newRow("コースへ(&C)") << "コースへ(&C)" << int(Screen::Form30);
    QTest::newRow("タイムへ(&T)") << "タイムへ(&T)" << int(Screen::Form10);
}

void TestBoard::leave()
{
    QFETCH(QString, button);
    QFETCH(int, screen);
    State& s = state();
    // Slots 0 to 6 get non-zero values so the clearing done by leaving is visible. StartValue is
    // expected to survive.
    for (size_t i = 0; i <= 6; ++i) {
        s.TimeInput[i] = s.TimeText[i] = "6.8";
        s.TimeScaled[i] = 2.38f;
        s.Hosei[i] = 2;
        s.CourseAdj[i] = 1;
        s.StartValue[i] = 17;
    }
    s.HoseiOn = 1;
    boardForm()->LoadAndShow();
    // The box stays open over the board through the race, and leaving must close it too.
    boardForm()->Command7->click(); // the box is open over the board
    platform::settle();
    boardForm()->Command1->click();
    waitForRaceEnd();

    // The button is found by its caption.
    for (auto* b : allButtons())
        if (b->text() == button)
            b->click();
    platform::settle();
    // Exactly one screen opens.
    QCOMPARE(opened, QList<Screen>{Screen(screen)});
    QVERIFY(!boardForm()->isVisible());
    QVERIFY(!boxForm()->isVisible());
    QVERIFY(!boardForm()->Command1->isHidden());
    // Leaving clears the time texts, scaled times, corrections and course values, keeps
    // StartValue, turns HoseiOn off and keeps the plain scores.
    for (size_t i = 0; i <= 6; ++i) {
        QCOMPARE(s.TimeInput[i], QString());
        QCOMPARE(s.TimeText[i], QString());
        QCOMPARE(s.TimeScaled[i], 0.0f);
        QCOMPARE(s.Hosei[i], 0.0f);
        QCOMPARE(s.CourseAdj[i], 0.0f);
        QCOMPARE(s.StartValue[i], 17.0f);
    }
    QCOMPARE(s.HoseiOn, 0);
    QCOMPARE(s.KekkaPlain[1], 50.0);
}

void TestBoard::backToResult()
{
    State& s = state();
    s.Hosei = {1, 2, 3, 4, 5, 6, 7, 0};
    s.HoseiOn = 1;
    s.CourseAdj[2] = -3;
    s.TimeText[1] = "6.8";
    boardForm()->LoadAndShow();
    boardForm()->Command7->click();
    boardForm()->Command1->click();
    waitForRaceEnd();
    // Command9 opens the result screen.
    boardForm()->Command9->click();
    platform::settle();
    QCOMPARE(opened, QList<Screen>{Screen::Form6});
    QVERIFY(!boardForm()->isVisible());
    QVERIFY(boxForm()->isVisible()); // the box stays as it was
    QVERIFY(!boardForm()->Command1->isHidden());
    // Unlike the leave buttons, this clears only the corrections and HoseiOn. It keeps the course
    // values and time texts and leaves the box open.
    for (size_t i = 0; i <= 6; ++i)
        QCOMPARE(s.Hosei[i], 0.0f);
    QCOMPARE(s.HoseiOn, 0);
    QCOMPARE(s.CourseAdj[2], -3.0f);
    QCOMPARE(s.TimeText[1], QString("6.8"));

    // The result screen's Next shows the same board again, with the plain scores.
    boardForm()->LoadAndShow();
    // Loading again with HoseiOn off shows the plain scores.
    QCOMPARE(boardForm()->Text2->text(), QString("30 38 40 45 48 50"));
    QVERIFY(boxForm()->isVisible());
}

// The result screen's Next shows the plain scores, the correction screen's Next the corrected.
void TestBoard::fromResultAndCorrection()
{
    State& s = state();
    for (int b = 1; b <= 6; ++b)
        s.Base.at(3, b) = 65.6f - 5 * float(b); // scores 55, 50, ... 30 with every other term 0
    s.HoseiOn = 1;
    Form6* result = slotOf<Form6>().get();
    result->LoadAndShow();
    // The result screen's Command1 hides that screen, shows the board and turns HoseiOn off. The
    // board shows the plain scores 30 to 55 and the order 123456.
    result->Command1->click();
    platform::settle();
    QVERIFY(!result->isVisible());
    QVERIFY(boardForm()->isVisible());
    QCOMPARE(s.HoseiOn, 0);
    QCOMPARE(boardForm()->Text2->text(), QString("30 35 40 45 50 55"));
    QCOMPARE(boardForm()->Text1->text(), QString("123456"));

    boardForm()->hide();
    Form20* correction = slotOf<Form20>().get();
    correction->LoadAndShow();
    // Boat 1 scores 55 + 3 = 58 and boat 6 scores 30 − 2 = 28, so the sorted list becomes 28 35 40
    // 45 50 58.
    correction->box(1)->setText("3");
    correction->box(6)->setText("-2");
    correction->Command2->click();
    platform::settle();
    QVERIFY(boardForm()->isVisible());
    QCOMPARE(s.HoseiOn, 1);
    QCOMPARE(boardForm()->Text2->text(), QString("28 35 40 45 50 58"));
    QCOMPARE(s.BoardPoint[1], s.HoseiKekka[1] + (55.0 - float(s.HoseiKekka[1])));
    correction->hide();
}

void TestBoard::notesOverBoard()
{
    boardForm()->LoadAndShow();
    boardForm()->Command1->click();
    boardForm()->Command10->click();
    QCOMPARE(opened, QList<Screen>{Screen::Form70});
    QVERIFY(boardForm()->isVisible());
    QVERIFY(boardForm()->Timer1->isActive()); // nothing else happens
    waitForRaceEnd();
}

void TestBoard::endButtons()
{
    boardForm()->LoadAndShow();
    // runExpectingEnd is expected to report 0 for Command3, for closing the board window and for
    // the box's Command1.
    QCOMPARE(testsupport::runExpectingEnd([] { boardForm()->Command3->click(); }), 0);
    QCOMPARE(testsupport::runExpectingEnd([] { boardForm()->close(); }), 0); // through the title bar
    boxForm()->LoadAndShow();
    QCOMPARE(testsupport::runExpectingEnd([] { boxForm()->Command1->click(); }), 0);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // initApplication receives the same name that layout expects as the board's window title.
    platform::initApplication(app, "Mirelda");
    TestBoard t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestBoard.moc"
