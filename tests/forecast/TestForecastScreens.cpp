// The forecast screens driven as a user drives them: typing into the six-box rows of the
// time, start, course and correction screens, the race box, and the walk from the course
// screen to the corrections with what each button keeps or clears.
#include <Form10.h>
#include <Form13.h>
#include <Form2.h>
#include <Form20.h>
#include <Form30.h>
#include <Form6.h>
#include <Screens.h>
#include <State.h>
#include <TestSupport.h>
#include <platform/Runtime.h>

#include <QApplication>
#include <QDir>
#include <QTest>

#include <cmath>

using namespace mirelda;
using platform::FocusYellow;
using platform::IdleCyan;

namespace {

// Colours compared with backColor() in the race box tests, next to the platform's FocusYellow and
// IdleCyan.
constexpr quint32 Red = 0x000000FF;
constexpr quint32 Yellow = 0x0000FFFF;
// Kind doubles as the index into the screens array in openRow, so its order must match Form10,
// Form13, Form30 and Form20 there and in screenOf.
enum Kind { Time, Start, Course, Hosei };

// Counted by the open handlers initTestCase registers for Form3 and Form17, so tests can see
// whether a button opened them; init resets both.
int boardOpenings = 0;
int speedOpenings = 0;

SixBoxScreen* screenOf(int kind)
{
    switch (kind) {
    case Time: return slotOf<Form10>().get();
    case Start: return slotOf<Form13>().get();
    case Course: return slotOf<Form30>().get();
    default: return slotOf<Form20>().get();
    }
}

// Opens the screen through the shared screen table, then shows it active so the keyboard focus and
// typed keys go to it.
SixBoxScreen* openRow(int kind)
{
    static const Screen screens[] = {Screen::Form10, Screen::Form13, Screen::Form30, Screen::Form20};
    openScreen(screens[kind]);
    SixBoxScreen* w = screenOf(kind);
    testsupport::showActive(w);
    return w;
}

// For windows opened by another screen's button: shows the already opened window active so the
// following keys reach it.
template <class T>
T* activate(T* w)
{
    testsupport::showActive(w);
    return w;
}

// Keys as a user types them into whatever has the focus: '\r' is Enter, '\b' Backspace.
void type(const QString& keys)
{
    // Each key goes to whichever widget has the focus at that moment, so an Enter that moves the
    // focus sends the next keys to the next box.
    for (QChar c : keys) {
        QWidget* f = QApplication::focusWidget();
        QVERIFY(f);
        if (c == u'\r')
            QTest::keyClick(f, Qt::Key_Return);
        else if (c == u'\b')
            QTest::keyClick(f, Qt::Key_Backspace);
        else
            QTest::keyClicks(f, QString(c));
        // Settling after every key lets focus moves and queued handlers finish before the next key
        // arrives.
        platform::settle();
    }
}

void focusBox(SixBoxScreen* w, int k)
{
    platform::setFocus(w->box(k));
    platform::settle();
}

void click(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton);
    platform::settle();
}

// 0 stands for the Next button, k for box k.
QWidget* target(SixBoxScreen* w, int focus) { return focus == 0 ? static_cast<QWidget*>(w->Command2) : w->box(focus); }

// Only the focused box is yellow and the other five cyan; focus 0, the Next button, leaves all six
// cyan.
void checkColours(SixBoxScreen* w, int focus)
{
    for (int k = 1; k <= 6; ++k)
        QCOMPARE(w->box(k)->backColor(), k == focus ? FocusYellow : IdleCyan);
}

// Replaces the shared state with a fresh one holding the coefficients TestForecastRules uses, plus
// a boat speed of 20; init calls it before every test row.
void freshState()
{
    State& s = state();
    s = State{};
    s.TimeKeisuu = 0.35f;
    s.StartKeisuu = 0.3f;
    s.TaijiyuuKeisuu = 0.2f;
    s.BashoKeisuu = 1.0f;
    s.BoatSpeed = 20.0f;
}

void racer(int row, float touban, float total)
{
    state().NouriyokuList.at(row, tables::Touban) = touban;
    state().NouriyokuList.at(row, tables::TotalAbility) = total;
}

} // namespace

class TestForecastScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rowKeys_data();
    void rowKeys();
    void fill_data();
    void fill();
    void focusColoursFollowTheFocus();
    void labelClicks_data();
    void labelClicks();
    void openingEmptiesTheRow_data();
    void openingEmptiesTheRow();
    void layout_data();
    void layout();
    void fixedBorders();
    void captionsStandAlone();

    void courseNextAndBack();
    void timeNextAndRetry();
    void startNextWithEmptyBoxes();
    void raceBox_data();
    void raceBox();
    void raceBoxLooksUpRacers();
    void raceNextBeepsAndShowsScores();
    void longNumbersShowTheirStart();
    void emptyRaceBoxScoresRaceZero();
    void resultButtons();
    void correctionNextAndRetry();
    void endStoresNothing_data();
    void endStoresNothing();
    void walkThroughTheSeries();
};

void TestForecastScreens::initTestCase()
{
    // Form3 and Form17 get handlers that only count openings, so no such window is shown during
    // the tests.
    registerScreen(Screen::Form3, {[] { ++boardOpenings; }, nullptr, nullptr});
    registerScreen(Screen::Form17, {[] { ++speedOpenings; }, nullptr, nullptr});
}

void TestForecastScreens::init()
{
    freshState();
    boardOpenings = 0;
    speedOpenings = 0;
}

void TestForecastScreens::cleanup()
{
    // Hides every screen a test may open, so the next test does not start with a window left
    // visible or holding the focus.
    for (Screen s : {Screen::Form30, Screen::Form10, Screen::Form13, Screen::Form2, Screen::Form6, Screen::Form20})
        hideScreen(s);
}

// Each row types keys into one box and gives the text box and state must hold, the beeps heard and
// where the focus ends. Time and start boxes keep 50 but empty at 51 or 501, keep 050, and drop a
// minus; a course box empties at 6 but keeps -9, a lone minus and 5-. Bad keys beep in course
// boxes and correction box 1, not in correction box 2; Enter moves to the next box, and from box 6
// to Next.
void TestForecastScreens::rowKeys_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<int>("focus"); // 0: Next

    QTest::newRow("time 50 stays") << int(Time) << 1 << "50" << "50" << 0 << 1;
    QTest::newRow("time 51 empties") << int(Time) << 1 << "51" << "" << 0 << 1;
    QTest::newRow("time third digit empties") << int(Time) << 2 << "501" << "" << 0 << 2;
    QTest::newRow("time 050 stays") << int(Time) << 2 << "050" << "050" << 0 << 2;
    QTest::newRow("start 50 stays") << int(Start) << 5 << "50" << "50" << 0 << 5;
    QTest::newRow("start 51 empties") << int(Start) << 5 << "51" << "" << 0 << 5;
    QTest::newRow("time refuses minus") << int(Time) << 1 << "-4" << "4" << 0 << 1;
    QTest::newRow("course 5 stays") << int(Course) << 1 << "5" << "5" << 0 << 1;
    QTest::newRow("course 6 empties") << int(Course) << 1 << "6" << "" << 0 << 1;
    QTest::newRow("course -9") << int(Course) << 2 << "-9" << "-9" << 0 << 2;
    QTest::newRow("course lone minus") << int(Course) << 2 << "-" << "-" << 0 << 2;
    QTest::newRow("course 5-") << int(Course) << 2 << "5-" << "5-" << 0 << 2;
    QTest::newRow("correction -12") << int(Hosei) << 1 << "-12" << "-12" << 0 << 1;
    QTest::newRow("course letter beeps") << int(Course) << 3 << "a" << "" << 1 << 3;
    QTest::newRow("correction box 1 letter beeps") << int(Hosei) << 1 << "x." << "" << 2 << 1;
    QTest::newRow("correction box 2 silent") << int(Hosei) << 2 << "x." << "" << 0 << 2;
    QTest::newRow("time Backspace refused") << int(Time) << 1 << "3\b" << "3" << 0 << 1;
    QTest::newRow("course Backspace beeps") << int(Course) << 1 << "3\b" << "3" << 1 << 1;
    QTest::newRow("time capital Z") << int(Time) << 1 << "4Z" << "4" << 0 << 1;
    QTest::newRow("start capital Z") << int(Start) << 1 << "4Z" << "4" << 0 << 1;
    QTest::newRow("course capital Z") << int(Course) << 1 << "4Z" << "4" << 1 << 1;
    QTest::newRow("time SPACE") << int(Time) << 4 << "12 " << "" << 0 << 4;
    QTest::newRow("course SPACE no beep") << int(Course) << 4 << "3 " << "" << 0 << 4;
    QTest::newRow("time Enter box 3") << int(Time) << 3 << "\r" << "" << 0 << 4;
    QTest::newRow("time Enter box 6") << int(Time) << 6 << "7\r" << "7" << 0 << 0;
    QTest::newRow("course Enter beeps") << int(Course) << 3 << "\r" << "" << 1 << 4;
    QTest::newRow("correction Enter box 6") << int(Hosei) << 6 << "\r" << "" << 1 << 0;
    QTest::newRow("correction Enter box 2") << int(Hosei) << 2 << "\r" << "" << 0 << 3;
    QTest::newRow("correction percent box 3") << int(Hosei) << 3 << "2%" << "2" << 1 << 4;
    QTest::newRow("correction percent box 2") << int(Hosei) << 2 << "%" << "" << 0 << 3;
    QTest::newRow("time percent refused") << int(Time) << 1 << "2%" << "2" << 0 << 1;
    QTest::newRow("course percent refused") << int(Course) << 1 << "%" << "" << 1 << 1;
}

void TestForecastScreens::rowKeys()
{
    QFETCH(int, kind);
    QFETCH(int, box);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, beeps);
    QFETCH(int, focus);
    testsupport::Hooks hooks;
    SixBoxScreen* w = openRow(kind);
    focusBox(w, box);
    type(keys);
    QCOMPARE(w->box(box)->text(), text);
    // lookOf gives, as a member pointer, the State array this kind of screen writes, indexed by
    // box number 1 to 6.
    QCOMPARE((state().*lookOf(SixBoxKind(kind)).texts)[size_t(box)], text);
    QCOMPARE(hooks.beeps(), beeps);
    QCOMPARE(QApplication::focusWidget(), target(w, focus));
    checkColours(w, focus);
}

// After a 3 in box 4, typing z in the named box fills all six boxes and their state texts with the
// row's fill value (20 for start, 0 elsewhere) and moves the focus to Next; course and correction
// box 1 also beep once.
void TestForecastScreens::fill_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("fill");
    QTest::addColumn<int>("beeps");
    QTest::newRow("time") << int(Time) << 3 << "0" << 0;
    QTest::newRow("start") << int(Start) << 1 << "20" << 0;
    QTest::newRow("course") << int(Course) << 6 << "0" << 1;
    QTest::newRow("correction box 1") << int(Hosei) << 1 << "0" << 1;
    QTest::newRow("correction box 2") << int(Hosei) << 2 << "0" << 0;
}

void TestForecastScreens::fill()
{
    QFETCH(int, kind);
    QFETCH(int, box);
    QFETCH(QString, fill);
    QFETCH(int, beeps);
    testsupport::Hooks hooks;
    SixBoxScreen* w = openRow(kind);
    focusBox(w, 4);
    type(QStringLiteral("3"));
    focusBox(w, box);
    type(QStringLiteral("z"));
    const auto& texts = state().*lookOf(SixBoxKind(kind)).texts;
    for (int k = 1; k <= 6; ++k) {
        QCOMPARE(w->box(k)->text(), fill);
        QCOMPARE(texts[size_t(k)], fill);
    }
    QCOMPARE(QApplication::focusWidget(), w->Command2);
    checkColours(w, 0);
    QCOMPARE(hooks.beeps(), beeps);
}

void TestForecastScreens::focusColoursFollowTheFocus()
{
    SixBoxScreen* w = openRow(Time);
    focusBox(w, 5);
    checkColours(w, 5);
    platform::setFocus(w->Command3); // 再入力 and END leave the colours as they are
    platform::settle();
    checkColours(w, 5);
    // Moving to Next clears the yellow from box 5, and END afterwards leaves all six cyan.
    platform::setFocus(w->Command2);
    platform::settle();
    checkColours(w, 0);
    platform::setFocus(w->Command1);
    platform::settle();
    checkColours(w, 0);
}

// Clicking box 3's label moves the focus there on time and start screens; on course and correction
// screens the focus stays on box 1, where opening puts it.
void TestForecastScreens::labelClicks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("focus");
    QTest::newRow("time") << int(Time) << 3;
    QTest::newRow("start") << int(Start) << 3;
    QTest::newRow("course does nothing") << int(Course) << 1;
    QTest::newRow("correction does nothing") << int(Hosei) << 1;
}

void TestForecastScreens::labelClicks()
{
    QFETCH(int, kind);
    QFETCH(int, focus);
    SixBoxScreen* w = openRow(kind);
    QTest::mouseClick(w->BoxLabel[3], Qt::LeftButton);
    platform::settle();
    QCOMPARE(QApplication::focusWidget(), w->box(focus));
    checkColours(w, focus);
}

void TestForecastScreens::openingEmptiesTheRow_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::newRow("time") << int(Time) << "タイム入力";
    QTest::newRow("start") << int(Start) << "Input Box";
    QTest::newRow("course") << int(Course) << "コース ＋ー";
    QTest::newRow("correction") << int(Hosei) << "補正";
}

// Reopening a screen while box 3 holds the focus empties all six boxes and their state texts, sets
// BoardMode back to 1, puts the focus on box 1 and shows the screen's own caption.
void TestForecastScreens::openingEmptiesTheRow()
{
    QFETCH(int, kind);
    QFETCH(QString, caption);
    SixBoxScreen* w = openRow(kind);
    type(QStringLiteral("1\r2\r3"));
    state().BoardMode = 3;
    w = openRow(kind); // opened again while box 3 has the focus
    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(state().BoardMode, short(1));
    for (int k = 1; k <= 6; ++k) {
        QCOMPARE(w->box(k)->text(), QString());
        QCOMPARE((state().*lookOf(SixBoxKind(kind)).texts)[size_t(k)], QString());
    }
    QCOMPARE(QApplication::focusWidget(), w->box(1));
    checkColours(w, 1);
}

// Pixels of a twips value, as the windows are laid out (15 twips a pixel).
int px(int t) { return int(std::lround(t / 15.0)); }

// Positions are in twips and checked through px: a width of 7995 twips is 533 pixels and the
// height of 3150 is 210. Time and start share one layout; the course screen's Command3 is narrower
// and stands left of END instead of right of it.
void TestForecastScreens::layout_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("width"); // client area, twips
    QTest::addColumn<int>("box1");  // left of box 1 (at the right)
    QTest::addColumn<int>("box6");
    QTest::addColumn<int>("label1");
    QTest::addColumn<int>("labelWidth");
    QTest::addColumn<QString>("label3");
    QTest::addColumn<int>("next");
    QTest::addColumn<QString>("command3");
    QTest::addColumn<int>("command3Left");
    QTest::addColumn<int>("command3Width");
    QTest::addColumn<int>("end");
    QTest::newRow("time") << int(Time) << 7995 << 6720 << 1320 << 6840 << 735 << "３号艇" << 6480 << "再入力(&R)"
                          << 4560 << 1335 << 2880;
    QTest::newRow("start") << int(Start) << 7995 << 6720 << 1320 << 6840 << 735 << "３号艇" << 6480 << "再入力(&R)"
                           << 4560 << 1335 << 2880;
    QTest::newRow("course") << int(Course) << 8220 << 6960 << 1560 << 6960 << 975 << "３コース" << 6480
                            << "戻る(&M)" << 2760 << 1215 << 4680;
    QTest::newRow("correction") << int(Hosei) << 8220 << 6960 << 1560 << 7080 << 735 << "３号艇" << 6720
                                << "再入力(&R)" << 4560 << 1335 << 2760;
}

void TestForecastScreens::layout()
{
    QFETCH(int, kind);
    QFETCH(int, width);
    QFETCH(int, box1);
    QFETCH(int, box6);
    QFETCH(int, label1);
    QFETCH(int, labelWidth);
    QFETCH(QString, label3);
    QFETCH(int, next);
    QFETCH(QString, command3);
    QFETCH(int, command3Left);
    QFETCH(int, command3Width);
    QFETCH(int, end);
    SixBoxScreen* w = openRow(kind);
    QCOMPARE(w->size(), QSize(px(width), px(3150)));
    QCOMPARE(w->box(1)->geometry(), QRect(px(box1), px(720), px(975), px(540)));
    QCOMPARE(w->box(6)->geometry().left(), px(box6));
    QCOMPARE(w->BoxLabel[1]->geometry(), QRect(px(label1), px(120), px(labelWidth), px(375)));
    QCOMPARE(w->BoxLabel[3]->text(), label3);
    QCOMPARE(w->Command2->text(), QStringLiteral("次へ(&N)"));
    QCOMPARE(w->Command2->geometry(), QRect(px(next), px(2400), px(1095), px(495)));
    // Label7 frames the Next button, starting 120 twips to its left and 120 above it.
    QCOMPARE(w->Label7->geometry(), QRect(px(next - 120), px(2280), px(1335), px(735)));
    QCOMPARE(w->Command3->text(), command3);
    QCOMPARE(w->Command3->geometry(), QRect(px(command3Left), px(2400), px(command3Width), px(495)));
    QCOMPARE(w->Command1->text(), QStringLiteral("END(&X)"));
    QCOMPARE(w->Command1->geometry(), QRect(px(end), px(2400), px(1215), px(495)));
}

// Windows with a fixed single border: the user cannot resize or maximise them.
void TestForecastScreens::fixedBorders()
{
    // The race and result windows join the four row screens.
    QList<QWidget*> windows{slotOf<Form2>().get(), slotOf<Form6>().get()};
    for (int kind : {Time, Start, Course, Hosei})
        windows << screenOf(kind);
    for (QWidget* w : windows) {
        // Equal minimum and maximum sizes fix the size; the flags keep the close button but no
        // minimise or maximise button.
        QVERIFY2(w->minimumSize() == w->maximumSize(), qPrintable(w->windowTitle()));
        QCOMPARE(w->size(), w->minimumSize());
        QVERIFY(!(w->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint)));
        QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
    }
}

// The title bar shows a window's caption and nothing more: a display name pinned for the
// program would be added to every caption ("タイム入力 — Mirelda").
void TestForecastScreens::captionsStandAlone()
{
    const QString name = QCoreApplication::applicationName();
    // Setting a throwaway application name and reading the display name back shows whether a
    // display name is pinned: with none, Qt returns the application name. The name is restored
    // before comparing so a failure leaves it intact.
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    const QString shown = QGuiApplication::applicationDisplayName();
    QCoreApplication::setApplicationName(name);
    QCOMPARE(shown, QStringLiteral("probe"));
}

void TestForecastScreens::courseNextAndBack()
{
    SixBoxScreen* w = openRow(Course);
    focusBox(w, 2);
    type(QStringLiteral("-3"));
    // Next stores the typed -3 in CourseAdj[2], leaves box 1 at 0, hides the course screen and
    // shows the time screen.
    click(w->Command2);
    QCOMPARE(state().CourseAdj[2], -3.0f);
    QCOMPARE(state().CourseAdj[1], 0.0f);
    QVERIFY(!w->isVisible());
    QVERIFY(slotOf<Form10>().get()->isVisible());

    w = openRow(Course);
    QCOMPARE(w->box(2)->text(), QString()); // the boxes start empty, the values stay
    type(QStringLiteral("4"));
    click(w->Command3); // 戻る
    QCOMPARE(state().CourseAdj[1], 0.0f);
    QCOMPARE(state().CourseAdj[2], -3.0f);
    QVERIFY(!w->isVisible());
    // Command3 drops the typed 4, keeps the stored adjustments and opens Form17 once.
    QCOMPARE(speedOpenings, 1);
}

void TestForecastScreens::timeNextAndRetry()
{
    SixBoxScreen* w = openRow(Time);
    // Boxes 1, 2 and 4 get 10, 50 and 7 while box 3 stays empty; Next scales them by the time
    // coefficient 0.35 and venue 1.0, so 10 gives 3.5, 50 gives 17.5 and the empty box 0.
    type(QStringLiteral("10\r50\r\r7"));
    click(w->Command2);
    State& s = state();
    QCOMPARE(s.TimeText[1], QStringLiteral("10"));
    QCOMPARE(s.TimeText[2], QStringLiteral("50"));
    QCOMPARE(s.TimeText[3], QString());
    QCOMPARE(s.TimeText[4], QStringLiteral("7"));
    QCOMPARE(s.TimeScaled[1], 3.5f);
    QCOMPARE(s.TimeScaled[2], 17.5f);
    QCOMPARE(s.TimeScaled[3], 0.0f);
    QVERIFY(!w->isVisible());
    // Next opens the start screen with the focus on its box 1.
    SixBoxScreen* start = activate(slotOf<Form13>().get());
    QVERIFY(start->isVisible());
    QCOMPARE(QApplication::focusWidget(), start->box(1));

    w = openRow(Time);
    type(QStringLiteral("9"));
    click(w->Command3); // 再入力
    // Command3 empties the box and its state text, and also sets the scaled time Next stored for
    // box 2 back to 0.
    QCOMPARE(w->box(1)->text(), QString());
    QCOMPARE(s.TimeText[1], QString());
    QCOMPARE(s.TimeScaled[2], 0.0f);
    QCOMPARE(QApplication::focusWidget(), w->box(1));
}

void TestForecastScreens::startNextWithEmptyBoxes()
{
    state().StartValue[3] = 17;
    SixBoxScreen* w = openRow(Start);
    // Opening the start screen zeroes stored start values, so the 17 is gone before any key.
    QCOMPARE(state().StartValue[3], 0.0f);
    type(QStringLiteral("15\r"));
    click(w->Command3); // 再入力 forgets the 15
    click(w->Command2);
    // Next with every box empty stores 0 for all six starts and opens the race screen.
    for (int b = 1; b <= 6; ++b)
        QCOMPARE(state().StartValue[size_t(b)], 0.0f);
    Form2* race = slotOf<Form2>().get();
    QVERIFY(race->isVisible());
    QCOMPARE(race->windowTitle(), QStringLiteral("RACE"));
}

// Typed input goes through the box's key handling, pasted input through setText. Accepted text
// stays, sets RaceNo and turns the box yellow; refused text empties the box, sets race 0 and turns
// it red. Letters after a number keep the number (7ab gives 7), a space empties the box, and 13
// typed digit by digit is refused.
void TestForecastScreens::raceBox_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("raceNo");
    QTest::addColumn<quint32>("colour");
    QTest::newRow("12") << "12" << true << "12" << 12.0f << Yellow;
    QTest::newRow("1 then 3") << "13" << true << "" << 0.0f << Red;
    QTest::newRow("0") << "0" << true << "" << 0.0f << Red;
    QTest::newRow("-1 pasted") << "-1" << false << "" << 0.0f << Red;
    QTest::newRow("abc") << "abc" << true << "" << 0.0f << Red;
    QTest::newRow("letters after the number") << "7ab" << true << "7ab" << 7.0f << Yellow;
    QTest::newRow("2.5") << "2.5" << true << "2.5" << 2.5f << Yellow;
    QTest::newRow("SPACE empties") << "5 " << true << "" << 0.0f << Red;
    QTest::newRow("huge pasted") << QString(40, u'9') << false << "" << 0.0f << Red;
}

void TestForecastScreens::raceBox()
{
    QFETCH(QString, input);
    QFETCH(bool, typed);
    QFETCH(QString, text);
    QFETCH(float, raceNo);
    QFETCH(quint32, colour);
    for (int b = 1; b <= 6; ++b)
        state().ToubanList.at(0, b) = 0; // race 0 finds the empty racer rows: base 0
    openScreen(Screen::Form2);
    // Opening the race screen puts the focus on Text7 and colours it yellow.
    Form2* w = activate(slotOf<Form2>().get());
    QCOMPARE(w->Text7->backColor(), FocusYellow);
    QCOMPARE(QApplication::focusWidget(), w->Text7);
    if (typed)
        type(input);
    else
        w->Text7->setText(input);
    QCOMPARE(w->Text7->text(), text);
    QCOMPARE(state().RaceNo, raceNo);
    QCOMPARE(w->Text7->backColor(), colour);
    // With no racers in the state, all six result boxes show 0 whichever race the text gives.
    for (int b = 1; b <= 6; ++b)
        QCOMPARE(w->Text[size_t(b)]->text(), QStringLiteral("0"));
}

void TestForecastScreens::raceBoxLooksUpRacers()
{
    State& s = state();
    s.ToubanList.at(2, 1) = 4001;
    s.ToubanList.at(2, 2) = 4002;
    s.ToubanList.at(2, 3) = 4003;
    s.ToubanList.at(2, 4) = 4004;
    s.ToubanList.at(2, 5) = 4999; // no such racer
    s.ToubanList.at(4, 1) = 4005;
    // With rows 7 to 64 filled no racer row is empty, so box 6's registration 0 and box 5's 4999
    // are simply not found: 0 on cyan, not red.
    for (int row = 7; row <= 64; ++row)
        racer(row, 9000 + float(row), 50); // no empty rows
    racer(1, 4001, 40.5f);
    racer(2, 4002, 18);
    racer(3, 4003, 18.5f);
    racer(4, 4004, 30);
    racer(5, 4004, 62.4f); // the later row wins
    racer(6, 4005, 33);
    openScreen(Screen::Form2);
    Form2* w = activate(slotOf<Form2>().get());
    // 2.5 rounds to race 2: box 1 shows 41 from 40.5, boxes 2 and 3 show 0 in red for totals 18
    // and 18.5, and box 4 shows 62 from the later row; Base still keeps 18.5 for box 3.
    type(QStringLiteral("2.5"));
    const QStringList texts{"41", "0", "0", "62", "0", "0"};
    const QList<quint32> colours{IdleCyan, Red, Red, IdleCyan, IdleCyan, IdleCyan};
    for (int b = 1; b <= 6; ++b) {
        QCOMPARE(w->Text[size_t(b)]->text(), texts[b - 1]);
        QCOMPARE(w->Text[size_t(b)]->backColor(), colours[b - 1]);
    }
    QCOMPARE(s.Base.at(2, 2), 0.0f);
    QCOMPARE(s.Base.at(2, 3), 18.5f);
    // The space empties the box, then 3.5 rounds to race 4, where box 1 finds 33 and box 4 holds
    // registration 0.
    type(QStringLiteral(" 3.5"));
    QCOMPARE(w->Text[1]->text(), QStringLiteral("33"));
    QCOMPARE(w->Text[4]->text(), QStringLiteral("0"));
}

void TestForecastScreens::raceNextBeepsAndShowsScores()
{
    testsupport::Hooks hooks;
    State& s = state();
    s.ToubanList.at(3, 1) = 4100;
    s.TaijiyuuList.at(3, 1) = 50;
    racer(1, 4100, 50);
    s.TimeText[1] = QStringLiteral("0");
    s.StartValue[1] = 20;
    openScreen(Screen::Form2);
    Form2* w = activate(slotOf<Form2>().get());
    // Enter in the race box beeps once, scores race 3 and moves to the result screen, whose box 1
    // shows 50 from the neutral score 50.18667.
    type(QStringLiteral("3\r"));
    QCOMPARE(hooks.beeps(), 1);
    QVERIFY(!w->isVisible());
    Form6* result = activate(slotOf<Form6>().get());
    QVERIFY(result->isVisible());
    QCOMPARE(result->windowTitle(), QStringLiteral("Kekka"));
    QCOMPARE(s.TaijiyuuAdj[1], 8.2666664f);
    QVERIFY(std::fabs(s.Kekka[1] - 50.18667) < 1e-4);
    QCOMPARE(result->Text[1]->text(), QStringLiteral("50"));
    QCOMPARE(QApplication::focusWidget(), result->Command1);
}

// A number too wide for its box shows its first digits: the caret stands before the first
// one, inside the box.
void verifyShowsStart(const platform::TextBox* box)
{
    // Checks that the text is wider than the box's content area, the cursor is at position 0, and
    // the caret rectangle's centre lies inside the box.
    QVERIFY2(box->fontMetrics().horizontalAdvance(box->text()) > box->contentsRect().width(), qPrintable(box->text()));
    QCOMPARE(box->cursorPosition(), 0);
    QVERIFY(box->rect().contains(box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center()));
}

void TestForecastScreens::longNumbersShowTheirStart()
{
    State& s = state();
    s.ToubanList.at(3, 1) = 4100;
    s.ToubanList.at(3, 2) = 4200;
    // Totals of 1000000 and 153383 are too wide for their boxes, both on the race screen and again
    // as scores on the result screen.
    racer(1, 4100, 1000000);
    racer(2, 4200, 153383);
    openScreen(Screen::Form2);
    Form2* w = activate(slotOf<Form2>().get());
    type(QStringLiteral("3"));
    QCOMPARE(w->Text[1]->text(), QStringLiteral("1000000"));
    QCOMPARE(w->Text[2]->text(), QStringLiteral("153383"));
    verifyShowsStart(w->Text[1]);
    verifyShowsStart(w->Text[2]);
    type(QStringLiteral("\r"));
    Form6* result = activate(slotOf<Form6>().get());
    QVERIFY(result->Text[1]->text().startsWith(QStringLiteral("100")));
    QVERIFY(result->Text[2]->text().startsWith(QStringLiteral("1533")));
    verifyShowsStart(result->Text[1]);
    verifyShowsStart(result->Text[2]);
}

void TestForecastScreens::emptyRaceBoxScoresRaceZero()
{
    State& s = state();
    s.RaceNo = 7; // left by the racer notes; the race box's opening does not change it
    s.ToubanList.at(7, 1) = 4100;
    racer(1, 4100, 80);
    openScreen(Screen::Form2);
    Form2* w = activate(slotOf<Form2>().get());
    type(QStringLiteral("7 ")); // typed and erased: race 0
    QCOMPARE(s.RaceNo, 0.0f);
    // Command1 scores race 0 rather than the 7 left in RaceNo, so box 1's racer with total 80 does
    // not count.
    click(w->Command1);
    Form6* result = slotOf<Form6>().get();
    for (int b = 1; b <= 6; ++b)
        QCOMPARE(result->Text[size_t(b)]->text(), QStringLiteral("14")); // start 0 and weight 0 in race 0
}

void TestForecastScreens::resultButtons()
{
    State& s = state();
    s.HoseiOn = 1;
    s.Hosei[2] = 5;
    openScreen(Screen::Form6);
    Form6* w = activate(slotOf<Form6>().get());
    // Opening the result screen clears stored corrections, here Hosei[2].
    QCOMPARE(s.Hosei[2], 0.0f);
    click(w->Command1);
    // Command1 turns HoseiOn off, opens Form3 and hides the result screen.
    QCOMPARE(s.HoseiOn, 0);
    QCOMPARE(boardOpenings, 1);
    QVERIFY(!w->isVisible());

    openScreen(Screen::Form6);
    w = activate(slotOf<Form6>().get());
    click(w->Command3); // 補正
    QVERIFY(!w->isVisible());
    Form20* hosei = activate(slotOf<Form20>().get());
    QVERIFY(hosei->isVisible());
    QCOMPARE(hosei->windowTitle(), QStringLiteral("補正"));
    QCOMPARE(QApplication::focusWidget(), hosei->box(1));
    // Command3 goes to the correction screen without opening Form3.
    QCOMPARE(boardOpenings, 1);
}

void TestForecastScreens::correctionNextAndRetry()
{
    State& s = state();
    for (int b = 1; b <= 6; ++b)
        s.Kekka[size_t(b)] = 40 + b + 0.25;
    SixBoxScreen* w = openRow(Hosei);
    // 3 in box 1, boxes 2 and 3 left empty, then -2 in box 4.
    type(QStringLiteral("3\r\r\r-2"));
    click(w->Command2);
    // Next adds each correction to its score, leaves uncorrected boxes equal to their scores, sets
    // HoseiOn and opens Form3.
    QCOMPARE(s.HoseiKekka[1], s.Kekka[1] + 3);
    QCOMPARE(s.HoseiKekka[4], s.Kekka[4] - 2);
    QCOMPARE(s.HoseiKekka[2], s.Kekka[2]);
    QCOMPARE(s.Hosei[4], -2.0f);
    QCOMPARE(s.HoseiOn, 1);
    QCOMPARE(boardOpenings, 1);
    QVERIFY(!w->isVisible());

    w = openRow(Hosei);
    type(QStringLiteral("5"));
    click(w->Command3); // 再入力
    QCOMPARE(w->box(1)->text(), QString());
    // Command3 empties the typed 5 but keeps the corrections and corrected scores Next stored.
    QCOMPARE(s.Hosei[1], 3.0f);
    QCOMPARE(s.HoseiKekka[1], s.Kekka[1] + 3);
    QCOMPARE(s.HoseiOn, 1);
}

void TestForecastScreens::endStoresNothing_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<bool>("closed"); // through the title bar instead of END
    // Each of the six screens is left once through its END button and once by closing the window
    // from the title bar.
    for (bool closed : {false, true}) {
        const char* how = closed ? " closed" : "";
        QTest::addRow("course%s", how) << int(Screen::Form30) << closed;
        QTest::addRow("time%s", how) << int(Screen::Form10) << closed;
        QTest::addRow("start%s", how) << int(Screen::Form13) << closed;
        QTest::addRow("race number%s", how) << int(Screen::Form2) << closed;
        QTest::addRow("result%s", how) << int(Screen::Form6) << closed;
        QTest::addRow("correction%s", how) << int(Screen::Form20) << closed;
    }
}

void TestForecastScreens::endStoresNothing()
{
    QFETCH(int, screen);
    QFETCH(bool, closed);
    testsupport::DataDir dir;
    // runExpectingEnd runs the lambda, which must end the program, and returns the exit code; that
    // code must be 0 and the data folder must hold no file.
    const int code = testsupport::runExpectingEnd([screen, closed] {
        openScreen(Screen(screen));
        platform::CommandButton* end = nullptr;
        // END is Command2 on the race and result screens and Command1 on the four row screens.
        switch (Screen(screen)) {
        case Screen::Form2: end = slotOf<Form2>().get()->Command2; break;
        case Screen::Form6: end = slotOf<Form6>().get()->Command2; break;
        case Screen::Form30: end = slotOf<Form30>().get()->Command1; break;
        case Screen::Form10: end = slotOf<Form10>().get()->Command1; break;
        case Screen::Form13: end = slotOf<Form13>().get()->Command1; break;
        default: end = slotOf<Form20>().get()->Command1; break;
        }
        // Settling first lets the opened window show before it is closed or its END is pressed.
        platform::settle();
        if (closed)
            end->window()->close();
        else
            end->click();
    });
    QCOMPARE(code, 0);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// A whole forecast from the data files: the user types every screen and sees the scores.
void TestForecastScreens::walkThroughTheSeries()
{
    testsupport::DataDir dir;
    // Card files hold 78 records, every start 35 by default; the racer file holds 64 rows of 7
    // fields. cardRecord and nouriyokuRecord give 1-based record numbers, hence the - 1, and the
    // racers for race 3 go into rows 11 to 16.
    std::vector<float> touban(78, 0), weight(78, 0), fl(78, 0), start(78, 35);
    std::vector<float> racers(64 * 7, 0);
    const float totals[] = {50, 60, 18, 18.5f, 40.5f, 70};
    for (int b = 1; b <= 6; ++b) {
        const size_t rec = size_t(tables::cardRecord(3, b) - 1);
        touban[rec] = float(4000 + b);
        // Box 5 weighs 60 and box 2 has an F.L of 1; the rest weigh 50 with F.L 0.
        weight[rec] = b == 5 ? 60 : 50;
        fl[rec] = b == 2 ? 1 : 0;
        racers[size_t(tables::nouriyokuRecord(10 + b, tables::Touban) - 1)] = float(4000 + b);
        racers[size_t(tables::nouriyokuRecord(10 + b, tables::TotalAbility) - 1)] = totals[b - 1];
    }
    dir.writeSingles("Touban.Text", touban);
    dir.writeSingles("Taijiyuu.Text", weight);
    dir.writeSingles("FL.Text", fl);
    dir.writeSingles("Start.Text", start);
    dir.writeSingles("Nouriyoku.Text", racers);
    // LoadAllData reads the five files into the shared state before the first screen opens.
    LoadAllData(state());

    SixBoxScreen* course = openRow(Course);
    // Course box 1 gets 1 and box 2 gets -2.
    type(QStringLiteral("1\r-2"));
    click(course->Command2);
    SixBoxScreen* time = activate(slotOf<Form10>().get());
    // Five Enters reach box 6, which gets time 10.
    type(QStringLiteral("\r\r\r\r\r10"));
    click(time->Command2);
    SixBoxScreen* starts = activate(slotOf<Form13>().get());
    // z fills every start box with 20 and sends the focus to Next; box 1 is then emptied by the
    // space and given 15.
    type(QStringLiteral("z"));
    focusBox(starts, 1);
    type(QStringLiteral(" 15\r\r\r\r\r\r\r")); // box 6 then Next, whose Enter presses it
    Form2* race = activate(slotOf<Form2>().get());
    QVERIFY(race->isVisible());
    type(QStringLiteral("3"));
    // Totals 18 and 18.5 show 0, and 40.5 shows 41.
    const QStringList bases{"50", "60", "0", "0", "41", "70"};
    for (int b = 1; b <= 6; ++b)
        QCOMPARE(race->Text[size_t(b)]->text(), bases[b - 1]);
    type(QStringLiteral("\r"));
    Form6* result = activate(slotOf<Form6>().get());
    // start 15: +1.5; F.L 1: -1; total 18 is no data; 18.5 counts; weight 60: -2 and a
    // larger adjustment; time 10: -3.5 and band 1.
    const QStringList scores{"52", "59", "10", "19", "39", "67"};
    for (int b = 1; b <= 6; ++b)
        QCOMPARE(result->Text[size_t(b)]->text(), scores[b - 1]);
    // Scoring stores the typed start 15 in the card table and keeps both course adjustments.
    QCOMPARE(state().StartList.at(3, 1), 15.0f);
    QCOMPARE(state().CourseAdj[1], 1.0f);
    QCOMPARE(state().CourseAdj[2], -2.0f);

    click(result->Command3);
    activate(slotOf<Form20>().get());
    // 3 in box 1 and -1 in box 6; the last two Enters move to Next and press it, which opens
    // Form3.
    type(QStringLiteral("3\r\r\r\r\r-1\r\r"));
    QCOMPARE(boardOpenings, 1);
    QCOMPARE(state().HoseiOn, 1);
    QCOMPARE(state().HoseiKekka[1], state().Kekka[1] + 3);
    QCOMPARE(state().HoseiKekka[6], state().Kekka[6] - 1);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::initApplication(app, QStringLiteral("test"));
    TestForecastScreens t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestForecastScreens.moc"
