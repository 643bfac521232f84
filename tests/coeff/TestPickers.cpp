// The coefficient overview and the four pickers: what they show, store and open.
#include "KeisuuBytes.h"
#include <TestSupport.h>
#include <CoefficientPicker.h>
#include <Form1.h>
#include <Form11.h>
#include <Form40.h>
#include <RecordFile20.h>
#include <Screens.h>
#include <State.h>
#include <platform/Runtime.h>
#include <platform/Vb.h>

#include <QApplication>
#include <QTest>

using namespace mirelda;

namespace {

// Slot 3 holds a value nothing sets; the five coefficient slots hold 0 (defaults in memory).
const std::vector<float> StartFile = [] {
    // Twenty zeroed records, with non-zero values at indices 2 and 12, outside the coefficient
    // slots, so a rewrite that drops or zeroes untouched records shows up in every byte
    // comparison.
    std::vector<float> r(20, 0.0f);
    r[2] = 3.5f;
    r[12] = 77.0f;
    return r;
}();

// Maps a form name to its instance through slotOf<T>().get(). Any unknown name, including Form30
// and Form10, gives nullptr.
platform::Form* window(const QString& name)
{
    if (name == "Form11") return slotOf<Form11>().get();
    if (name == "Form4") return slotOf<Form4>().get();
    if (name == "Form16") return slotOf<Form16>().get();
    if (name == "Form15") return slotOf<Form15>().get();
    if (name == "Form17") return slotOf<Form17>().get();
    if (name == "Form40") return slotOf<Form40>().get();
    return nullptr;
}

// Form40 is not listed, so loaded("Form40") is false. Asking loaded() before window() lets a
// caller learn whether an instance already existed.
bool loaded(const QString& name)
{
    if (name == "Form11") return slotOf<Form11>().loaded();
    if (name == "Form4") return slotOf<Form4>().loaded();
    if (name == "Form16") return slotOf<Form16>().loaded();
    if (name == "Form15") return slotOf<Form15>().loaded();
    if (name == "Form17") return slotOf<Form17>().loaded();
    return false;
}

// qobject_cast gives nullptr for a window that is not a CoefficientPicker, such as Form11 or
// Form40, and for unknown names.
CoefficientPicker* picker(const QString& name) { return qobject_cast<CoefficientPicker*>(window(name)); }

// For Form11, "Label(n)" is parsed by the single character at position 6: "Label(3)" gives
// mid(6,1) == "3" and so Label[3]. Only one-digit indices work. Any other form is reached as a
// picker, where Command3 exists only if the picker has a back button.
QWidget* control(const QString& form, const QString& name)
{
    if (form == "Form11") {
        Form11* f = slotOf<Form11>().get();
        if (name.startsWith("Label("))
            return f->Label[size_t(name.mid(6, 1).toInt())];
        if (name == "Command1") return f->Command1;
        if (name == "Command2") return f->Command2;
        if (name == "Command3") return f->Command3;
        if (name == "Command4") return f->Command4;
        return nullptr;
    }
    CoefficientPicker* p = picker(form);
    if (name == "Command1") return p->Command1;
    if (name == "Command2") return p->Command2;
    if (name == "Command3") return p->Command3;
    return nullptr;
}

// Returns the index of the single label in PickerMarked, -1 if none is marked, -2 if two or more
// are, and -3 as soon as any label has a third colour, such as PickerDesign. For example, one
// marked label at index 6 among ten unmarked ones gives 6.
int markedLabel(CoefficientPicker* p)
{
    int marked = -1;
    for (int i = 0; i < 11; ++i) {
        const QColor c = backOf(p->Label[size_t(i)]);
        if (c == platform::vbColor(PickerMarked)) {
            if (marked >= 0)
                return -2; // more than one
            marked = i;
        } else if (c != platform::vbColor(PickerUnmarked)) {
            return -3;
        }
    }
    return marked;
}

} // namespace

// Each test function is data-driven and starts from init(), which has a fresh data directory
// holding StartFile loaded into state(). cleanup() unloads every window the test touched.
class TestPickers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void members_data();
    void members();
    void opening_data();
    void opening();
    void pickThenNext_data();
    void pickThenNext();
    void navigation_data();
    void navigation();
    void pickerEndStores_data();
    void pickerEndStores();
    void overviewOpening();
    void endsWithoutWriting();
    void walkAndNextStart();

private:
    // Owns the temporary data directory that KEISUU.Text is read from and written to. It is reset
    // in cleanup() and replaced partway through walkAndNextStart.
    std::unique_ptr<testsupport::DataDir> m_dir;
    QStringList m_opened; // screens of other windows that were asked to open
};

// Only the first callback of each registration records anything, so opening Form30 or Form10
// leaves a name in m_opened instead of a real window to check.
void TestPickers::initTestCase()
{
    // The course and time screens stand in as recorders.
    registerScreen(Screen::Form30, {[this] { m_opened << "Form30"; }, {}, {}});
    registerScreen(Screen::Form10, {[this] { m_opened << "Form10"; }, {}, {}});
}

void TestPickers::init()
{
    // The file must be in place before LoadAllData reads it into state(). Otherwise the
    // coefficients would not start from the StartFile values and their defaults.
    m_dir = std::make_unique<testsupport::DataDir>();
    m_dir->write("KEISUU.Text", keisuuFile(StartFile));
    LoadAllData(state());
    // Clears names recorded by an earlier test function, so each comparison of m_opened sees only
    // this test's openings.
    m_opened.clear();
}

void TestPickers::cleanup()
{
    // Form40 is included because walkAndNextStart opens it. Unloading all six gives the next test
    // newly created windows in their design state.
    for (Screen s : {Screen::Form11, Screen::Form4, Screen::Form16, Screen::Form15, Screen::Form17, Screen::Form40})
        unloadScreen(s);
    m_dir.reset();
}

// back tells whether the picker has a Command3 at all. first and last are the captions of Label[0]
// and Label[10]. The Next captions differ only in their spacing between forms.
void TestPickers::members_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("back");
    QTest::addColumn<bool>("boldText");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("Form4") << "Form4" << "タイム係数" << "タイムの重要度は上からの順になっています"
                           << "普通は [＊.３５ ]  を選んで下さい" << "次へ(&N)" << false << true << "＊０.５０" << "＊０.００";
    QTest::newRow("Form16") << "Form16" << "START係数" << "スタートの重要度は上からの順になっています"
                            << "普通は [＊０.３０ ]  を選んで下さい" << " 次へ (&N)" << true << false << "＊０.５０"
                            << "＊０.００";
    QTest::newRow("Form15") << "Form15" << "体重係数" << "体重の重要度は上からの順になっています"
                            << "普通は [＊０.２０ ]  を選んで下さい" << "  次へ (&N)" << true << true << "＊０.５０"
                            << "＊０.００";
    QTest::newRow("Form17") << "Form17" << "BOAT SPEED" << "BOAT SPEEDは上が速く下が遅くなります。"
                            << "普通は [２０]  を選んで下さい" << "  次へ " << true << true << "５０" << "01";
}

void TestPickers::members()
{
    QFETCH(QString, form);
    QFETCH(QString, title);
    QFETCH(QString, note);
    QFETCH(QString, hint);
    QFETCH(QString, next);
    QFETCH(bool, back);
    QFETCH(bool, boldText);
    QFETCH(QString, first);
    QFETCH(QString, last);

    // The picker is inspected without openScreen, so these are its design-time captions, fonts and
    // colours.
    CoefficientPicker* p = picker(form);
    QCOMPARE(p->windowTitle(), form);
    QCOMPARE(p->Label1->text(), title);
    QCOMPARE(p->Label2->text(), note);
    QCOMPARE(p->Label9->text(), QString("必要なBox を  ”クリック”  して下さい"));
    QCOMPARE(p->Label10->text(), hint);
    QCOMPARE(p->Label17->text(), QString("が選ばれました"));
    QCOMPARE(p->Command1->text(), next);
    QCOMPARE(p->Command2->text(), QString("END(&X)"));
    QCOMPARE(p->Command3 != nullptr, back);
    if (back)
        QCOMPARE(p->Command3->text(), QString("戻る(&M)"));
    QCOMPARE(p->Text1->font().bold(), boldText);
    QCOMPARE(p->Label[0]->text(), first);
    QCOMPARE(p->Label[10]->text(), last);
    for (platform::Label* l : p->Label) // not opened yet: the design colour
        QCOMPARE(backOf(l), platform::vbColor(PickerDesign));
    // Even indices in the left column, odd ones on the right; index 0 at the top.
    QVERIFY(p->Label[1]->x() > p->Label[0]->x());
    QCOMPARE(p->Label[2]->x(), p->Label[0]->x());
    // Label[2] sits below Label[1], so the order runs row by row: left then right, top to bottom.
    QVERIFY(p->Label[1]->y() > p->Label[0]->y() && p->Label[2]->y() > p->Label[1]->y());
}

// Labels step by 0.05 from 0.50 at index 0 down to 0.00 at index 10, so 0.35 marks
// (0.50−0.35)/0.05 = 3. Speed labels step by 5 from 50, so 20 marks index 6, with 1 at index 10.
// Matching is exact: 0.2000001 and 51 mark nothing.
void TestPickers::opening_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<float>("coefficient");
    QTest::addColumn<int>("marked");
    QTest::addColumn<QString>("text");
    QTest::newRow("time default") << "Form4" << 0.35f << 3 << "0.35";
    QTest::newRow("start default") << "Form16" << 0.3f << 4 << "0.3";
    QTest::newRow("weight default") << "Form15" << 0.2f << 6 << "0.2";
    QTest::newRow("speed default") << "Form17" << 20.0f << 6 << "20";
    QTest::newRow("speed 45") << "Form17" << 45.0f << 1 << "45";
    QTest::newRow("speed 1") << "Form17" << 1.0f << 10 << "1";
    QTest::newRow("time 0.5") << "Form4" << 0.5f << 0 << "0.5";
    QTest::newRow("start 0") << "Form16" << 0.0f << 10 << "0";
    QTest::newRow("weight 0.05") << "Form15" << 0.05f << 9 << "0.05";
    QTest::newRow("no label") << "Form4" << 0.33f << -1 << "0.33";
    QTest::newRow("near but not equal") << "Form15" << 0.2000001f << -1 << "0.2000001";
    QTest::newRow("speed 51") << "Form17" << 51.0f << -1 << "51";
}

void TestPickers::opening()
{
    QFETCH(QString, form);
    QFETCH(float, coefficient);
    QFETCH(int, marked);
    QFETCH(QString, text);

    CoefficientPicker* p = picker(form);
    p->Label[5]->setBackColor(PickerMarked); // a mark left from an earlier opening goes
    // member().coefficient is a pointer to a State member that picks the field this picker reads.
    // It is set before opening, because the mark and Text1 come from the value in force when the
    // picker opens.
    state().*(p->member().coefficient) = coefficient;
    openScreen(p->member().screen);
    // The window must be shown and active before the focus check means anything.
    testsupport::showActive(p);
    QCOMPARE(markedLabel(p), marked);
    QCOMPARE(p->Text1->text(), text);
    QCOMPARE(QApplication::focusWidget(), p->Command1);
}

// After a pick, Text1 shows the label's caption with two decimals ("0.50"), not the shortest form
// used at opening. For speed, "01" becomes "1". slot is the 1-based record that Next saves.
void TestPickers::pickThenNext_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("label");
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("opens");
    QTest::newRow("time 0.50") << "Form4" << 0 << 0.5f << "0.50" << 1 << "Form16";
    QTest::newRow("time 0.35") << "Form4" << 3 << 0.35f << "0.35" << 1 << "Form16";
    QTest::newRow("start 0.00") << "Form16" << 10 << 0.0f << "0.00" << 2 << "Form15";
    QTest::newRow("start 0.25") << "Form16" << 5 << 0.25f << "0.25" << 2 << "Form15";
    QTest::newRow("weight 0.15") << "Form15" << 7 << 0.15f << "0.15" << 4 << "Form17";
    QTest::newRow("weight 0.10") << "Form15" << 8 << 0.1f << "0.10" << 4 << "Form17";
    QTest::newRow("speed 50") << "Form17" << 0 << 50.0f << "50" << 7 << "Form30";
    QTest::newRow("speed 01") << "Form17" << 10 << 1.0f << "1" << 7 << "Form30";
    QTest::newRow("speed 05") << "Form17" << 9 << 5.0f << "5" << 7 << "Form30";
}

void TestPickers::pickThenNext()
{
    QFETCH(QString, form);
    QFETCH(int, label);
    QFETCH(float, value);
    QFETCH(QString, text);
    QFETCH(int, slot);
    QFETCH(QString, opens);

    CoefficientPicker* p = picker(form);
    openScreen(p->member().screen);
    testsupport::showActive(p);
    QTest::mouseClick(p->Label[size_t(label)], Qt::LeftButton);
    QCOMPARE(p->Text1->text(), text);
    QCOMPARE(markedLabel(p), label);
    QCOMPARE(state().*(p->member().coefficient), value);
    QCOMPARE(m_dir->bytes("KEISUU.Text"), keisuuFile(StartFile)); // a pick writes nothing

    // The focus stayed on Next, so Enter presses it.
    QCOMPARE(QApplication::focusWidget(), p->Command1);
    // Enter goes to the focused Command1, which saves the picked value and moves on.
    QTest::keyClick(p->Command1, Qt::Key_Return);
    std::vector<float> expected = StartFile;
    // Slots are 1-based: Form15 saves slot 4, so record index 3 takes the value and every other
    // record stays as in StartFile.
    expected[size_t(slot - 1)] = value;
    QCOMPARE(m_dir->bytes("KEISUU.Text"), keisuuFile(expected));
    QVERIFY(!p->isVisible());
    // Form30 is only a recorder here, so its opening is checked through m_opened. The next picker
    // is a real window.
    if (opens == "Form30")
        QCOMPARE(m_opened, QStringList{"Form30"});
    else
        QVERIFY(window(opens)->isVisible());
}

// Back from Form16 saves nothing, while Back from Form17 saves slot 7. fresh is true only where
// going back yields a different instance from the one that was already loaded.
void TestPickers::navigation_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("opens");
    QTest::addColumn<int>("savedSlot"); // 0: the file stays as it was
    QTest::addColumn<bool>("fresh");    // the window opened is created anew

    QTest::newRow("overview time line") << "Form11" << "Label(0)" << "Form4" << 0 << false;
    QTest::newRow("overview start line") << "Form11" << "Label(1)" << "Form16" << 0 << false;
    QTest::newRow("overview weight line") << "Form11" << "Label(3)" << "Form15" << 0 << false;
    QTest::newRow("overview speed line") << "Form11" << "Label(2)" << "Form17" << 0 << false;
    QTest::newRow("overview next") << "Form11" << "Command1" << "Form4" << 0 << false;
    QTest::newRow("overview to times") << "Form11" << "Command3" << "Form10" << 0 << false;
    QTest::newRow("overview to course") << "Form11" << "Command4" << "Form30" << 0 << false;
    QTest::newRow("time next") << "Form4" << "Command1" << "Form16" << 1 << false;
    QTest::newRow("start next") << "Form16" << "Command1" << "Form15" << 2 << false;
    QTest::newRow("weight next") << "Form15" << "Command1" << "Form17" << 4 << false;
    QTest::newRow("speed next") << "Form17" << "Command1" << "Form30" << 7 << false;
    QTest::newRow("start back") << "Form16" << "Command3" << "Form4" << 0 << false;
    QTest::newRow("weight back") << "Form15" << "Command3" << "Form16" << 0 << true;
    QTest::newRow("speed back") << "Form17" << "Command3" << "Form15" << 7 << true;
}

void TestPickers::navigation()
{
    QFETCH(QString, form);
    QFETCH(QString, button);
    QFETCH(QString, opens);
    QFETCH(int, savedSlot);
    QFETCH(bool, fresh);

    // Every window has been opened once and left, as on a walk back through the series.
    for (const char* name : {"Form4", "Form16", "Form15", "Form17"}) {
        openScreen(picker(name)->member().screen);
        picker(name)->hide();
    }
    // Captured before the click, so that afterwards window(opens) can be compared with it to tell
    // a reused window from a new one. It is nullptr when nothing was loaded.
    platform::Form* target = loaded(opens) ? window(opens) : nullptr;

    if (form == "Form11") {
        openScreen(Screen::Form11);
        state().TimeKeisuu = 0.45f; // in memory only: the overview saves nothing
    } else {
        openScreen(picker(form)->member().screen);
        // A pick on Label[1] makes the saved value differ from the file: 0.45 for the coefficient
        // pickers, 45 for speed.
        QTest::mouseClick(picker(form)->Label[1], Qt::LeftButton);
    }
    // The 0 used for Form11 never reaches the file, because every Form11 row has savedSlot 0.
    const float value = form == "Form11" ? 0.0f : state().*(picker(form)->member().coefficient);
    QTest::mouseClick(control(form, button), Qt::LeftButton);

    QVERIFY(!window(form)->isVisible());
    if (opens == "Form30" || opens == "Form10") {
        QCOMPARE(m_opened, QStringList{opens});
    } else {
        QVERIFY(m_opened.isEmpty());
        QVERIFY(window(opens)->isVisible());
        // A new instance differs from target. A reused one is the same pointer.
        QCOMPARE(window(opens) != target, fresh);
    }
    std::vector<float> expected = StartFile;
    if (savedSlot)
        expected[size_t(savedSlot - 1)] = value;
    QCOMPARE(m_dir->bytes("KEISUU.Text"), keisuuFile(expected));
}

// The stored value comes from the clicked label: time index 2 is 0.50−2×0.05 = 0.40, and speed
// index 3 is 50−3×5 = 35.
void TestPickers::pickerEndStores_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("label"); // -1: END without a pick
    QTest::addColumn<int>("slot");
    QTest::addColumn<float>("stored");
    QTest::newRow("time") << "Form4" << 2 << 1 << 0.4f;
    QTest::newRow("start") << "Form16" << 9 << 2 << 0.05f;
    QTest::newRow("weight") << "Form15" << 0 << 4 << 0.5f;
    QTest::newRow("speed") << "Form17" << 3 << 7 << 35.0f;
    // The speed record in StartFile is 0, yet the file ends with 20, the value in memory after
    // loading.
    QTest::newRow("speed unchanged") << "Form17" << -1 << 7 << 20.0f; // the default reaches the file
}

void TestPickers::pickerEndStores()
{
    QFETCH(QString, form);
    QFETCH(int, label);
    QFETCH(int, slot);
    QFETCH(float, stored);

    CoefficientPicker* p = picker(form);
    openScreen(p->member().screen);
    // The END button is expected to end the run, and the value runExpectingEnd returns must be 0.
    // The pick, if any, is made inside the same call.
    QCOMPARE(testsupport::runExpectingEnd([p, label] {
                 if (label >= 0)
                     QTest::mouseClick(p->Label[size_t(label)], Qt::LeftButton);
                 QTest::mouseClick(p->Command2, Qt::LeftButton);
             }),
             0);
    std::vector<float> expected = StartFile;
    expected[size_t(slot - 1)] = stored;
    QCOMPARE(m_dir->bytes("KEISUU.Text"), keisuuFile(expected));
}

// Before the first opening, the overview labels show bare captions. Opening appends "=  " and the
// value in its shortest form, so 0.0 shows as "0".
void TestPickers::overviewOpening()
{
    Form11* f = slotOf<Form11>().get();
    QCOMPARE(f->Label[0]->text(), QString("タイム係数"));
    QCOMPARE(f->Label4->text(), QString("場所係数"));
    State& s = state();
    s.TimeKeisuu = 0.5f;
    s.StartKeisuu = 0.0f;
    s.TaijiyuuKeisuu = 0.15f;
    s.BoatSpeed = 45;
    s.BashoKeisuu = 2.5f;
    openScreen(Screen::Form11);
    testsupport::showActive(f);
    QCOMPARE(f->windowTitle(), QString("Form11"));
    QCOMPARE(f->Label[0]->text(), QString("タイム係数=  0.5"));
    QCOMPARE(f->Label[1]->text(), QString("START係数=  0"));
    QCOMPARE(f->Label[3]->text(), QString("体重係数=  0.15"));
    QCOMPARE(f->Label[2]->text(), QString("BOAT SPEED=  45"));
    QCOMPARE(f->Label4->text(), QString("場所係数=  2.5"));
    QCOMPARE(QApplication::focusWidget(), f->Command3);
    // Command3 takes the focus but is not a default button, so Enter does not trigger any button
    // by itself.
    QCOMPARE(f->defaultButton(), nullptr);
    // Top to bottom: time, start, weight, speed.
    QVERIFY(f->Label[0]->y() < f->Label[1]->y() && f->Label[1]->y() < f->Label[3]->y()
            && f->Label[3]->y() < f->Label[2]->y());

    // Captions are rewritten at each opening, from the values then in force.
    f->hide();
    // Changed while the window is hidden. Only the reopening picks it up.
    s.BoatSpeed = 1;
    openScreen(Screen::Form11);
    QCOMPARE(f->Label[2]->text(), QString("BOAT SPEED=  1"));
}

// Values are changed in memory before END, to show that END on the overview writes none of them to
// the file.
void TestPickers::endsWithoutWriting()
{
    openScreen(Screen::Form11);
    Form11* f = slotOf<Form11>().get();
    state().TimeKeisuu = 0.05f;
    state().BashoKeisuu = 1.5f;
    QCOMPARE(testsupport::runExpectingEnd([f] { QTest::mouseClick(f->Command2, Qt::LeftButton); }), 0);
    QCOMPARE(m_dir->bytes("KEISUU.Text"), keisuuFile(StartFile));

    // Closing a screen of the series through its title bar ends the run too, without a save.
    QCOMPARE(testsupport::runExpectingEnd([f] { f->close(); }), 0);
    CoefficientPicker* p = picker("Form17");
    openScreen(Screen::Form17);
    QCOMPARE(testsupport::runExpectingEnd([p] {
                 // Even a fresh pick of 50 is not saved when the picker is closed this way.
                 QTest::mouseClick(p->Label[0], Qt::LeftButton);
                 p->close();
             }),
             0);
    QCOMPARE(m_dir->bytes("KEISUU.Text"), keisuuFile(StartFile));
}

// Walks the whole series from the title window: venue, overview, then the four pickers in turn. It
// checks what is saved, then loads that file as a new start.
void TestPickers::walkAndNextStart()
{
    auto* title = new Form1; // lives for the run, as in the program
    title->LoadAndShow();
    Form40* venue = slotOf<Form40>().get();
    QVERIFY(venue->isVisible());
    // While the venue window is up, the title window is disabled.
    QVERIFY(!title->isEnabled());
    QTest::mouseClick(venue->Pick[1], Qt::LeftButton);
    QTest::mouseClick(venue->Command1, Qt::LeftButton);

    Form11* overview = slotOf<Form11>().get();
    QVERIFY(overview->isVisible());
    // The venue pick reaches the overview as a location coefficient of 0.8.
    QCOMPARE(overview->Label4->text(), QString("場所係数=  0.8"));
    QTest::mouseClick(overview->Command1, Qt::LeftButton);

    const struct {
        const char* form;
        int label;
    } steps[] = {{"Form4", 2}, {"Form16", 10}, {"Form15", 7}, {"Form17", 0}};
    for (const auto& step : steps) {
        CoefficientPicker* p = picker(step.form);
        QVERIFY2(p->isVisible(), step.form);
        QTest::mouseClick(p->Label[size_t(step.label)], Qt::LeftButton);
        QTest::mouseClick(p->Command1, Qt::LeftButton);
    }
    QCOMPARE(m_opened, QStringList{"Form30"});
    std::vector<float> expected = StartFile;
    expected[0] = 0.4f;
    expected[1] = 0.0f;
    expected[3] = 0.15f;
    // Index 5 (slot 6) gets the venue's 0.8, saved during the same walk.
    expected[5] = 0.8f;
    expected[6] = 50.0f;
    QCOMPARE(m_dir->bytes("KEISUU.Text"), keisuuFile(expected));

    // The next start: the values picked, and the default where 0 was picked.
    cleanup();
    m_dir = std::make_unique<testsupport::DataDir>();
    // The new directory starts from the file the walk just wrote, so the reload reads the picked
    // values.
    m_dir->write("KEISUU.Text", keisuuFile(expected));
    title->LoadAndShow();
    // The reload shows the venue window again, with the stored location value.
    QCOMPARE(slotOf<Form40>().get()->Label6->text(), QString("0.8"));
    openScreen(Screen::Form11);
    overview = slotOf<Form11>().get();
    QCOMPARE(overview->Label[0]->text(), QString("タイム係数=  0.4"));
    QCOMPARE(overview->Label[1]->text(), QString("START係数=  0.3"));
    QCOMPARE(overview->Label[3]->text(), QString("体重係数=  0.15"));
    QCOMPARE(overview->Label[2]->text(), QString("BOAT SPEED=  50"));
    const struct {
        const char* form;
        int marked;
    } marks[] = {{"Form4", 2}, {"Form16", 4}, {"Form15", 7}, {"Form17", 0}};
    for (const auto& m : marks) {
        openScreen(picker(m.form)->member().screen);
        QCOMPARE(markedLabel(picker(m.form)), m.marked);
    }
    // Reopening the overview and every picker writes nothing.
    QCOMPARE(m_dir->bytes("KEISUU.Text"), keisuuFile(expected));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Called before any test object exists, so the application is set up when the windows are
    // created.
    platform::initApplication(app, "Mirelda");
    // Kept alive for the whole of qExec, so it spans every test function.
    testsupport::Hooks hooks;
    TestPickers t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestPickers.moc"
