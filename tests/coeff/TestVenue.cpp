// The venue screen: typing, picking, what Next and END store, and the opening.
#include "KeisuuBytes.h"
#include <TestSupport.h>
#include <Form1.h>
#include <Form11.h>
#include <Form40.h>
#include <Keisuu.h>
#include <RecordFile20.h>
#include <Screens.h>
#include <State.h>
#include <platform/Runtime.h>
#include <platform/Vb.h>

#include <QApplication>
#include <QTest>

using namespace mirelda;

namespace {

// Builds a 20-slot KEISUU file whose slot 6 (index 5) holds the venue coefficient. The other
// nonzero slots let a whole-file comparison catch any save that changes more than slot 6.
std::vector<float> slotsWithVenue(float venue)
{
    // Twenty slots, like the fresh file the start-up writes: 400 zero bytes, which is 20 records
    // of 20 bytes each.
    std::vector<float> s(20, 0.0f);
    s[0] = 0.4f;
    s[2] = 3.5f; // slot 3: nothing sets it, every save carries it
    s[5] = venue;
    s[19] = -8.0f;
    return s;
}

} // namespace

// Tests the venue window (Form40). They cover how typed keys and the picks set BashoKeisuu, what
// Next and END write into slot 6 of KEISUU.Text, and how the window looks when the program starts
// or returns to it.
class TestVenue : public QObject {
    Q_OBJECT
private slots:
    void typing_data();
    void typing();
    void pickThenNext_data();
    void pickThenNext();
    void longerFileKeepsItsTail();
    void outOfRangeStoredValue_data();
    void outOfRangeStoredValue();
    void endStoresAndEnds();
    void startUpOpensVenueScreen();
    void reopeningShowsCoefficientInForce();

private:
    // A fresh data folder with `records` in KEISUU.Text, the start-up's load, and a new venue window.
    Form40* open(const std::vector<float>& records);
    // The data folder of the current test. open() replaces it, and so does each data row.
    std::unique_ptr<testsupport::DataDir> m_dir;
};

Form40* TestVenue::open(const std::vector<float>& records)
{
    m_dir.reset(); // the old folder restores the variable before the new one sets it
    m_dir = std::make_unique<testsupport::DataDir>();
    m_dir->write("KEISUU.Text", keisuuFile(records));
    // Loads the file into state before the window exists, so the window opens with the stored
    // coefficient.
    LoadAllData(state());
    // Both windows are unloaded so that openScreen builds a new venue window. The race board also
    // starts unloaded, so the check after Next shows that Next is what loaded it.
    slotOf<Form11>().unload();
    slotOf<Form40>().unload();
    openScreen(Screen::Form40);
    Form40* f = slotOf<Form40>().get();
    testsupport::showActive(f);
    return f;
}

void TestVenue::typing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("label7");  // after each key
    QTest::addColumn<QString>("box");
    QTest::addColumn<float>("coefficient");

    // The window opens with 0.8 in force.
    QTest::newRow("1.25") << "1.25" << QStringList{"1", "1", "1.2", "1.25"} << "1.25" << 1.25f;
    // Typing 0 is out of range, so the box is reset to "1" and the coefficient becomes 1.
    QTest::newRow("0 is out of range") << "0" << QStringList{"1"} << "1" << 1.0f;
    QTest::newRow("dot alone reads 0") << "." << QStringList{"1"} << "1" << 1.0f;
    QTest::newRow("1.7 is inside") << "1.7" << QStringList{"1", "1", "1.7"} << "1.7" << 1.7f;
    // The leading 0 is already replaced by "1" before the dot arrives, so the keys build "1.7"
    // instead of 0.7.
    QTest::newRow("0.7 cannot be typed") << "0.7" << QStringList{"1", "1", "1.7"} << "1.7" << 1.7f;
    // 1.71 is above 1.7, so the box and the label fall back to "1".
    QTest::newRow("1.71 becomes 1") << "1.71" << QStringList{"1", "1", "1.7", "1"} << "1" << 1.0f;
    QTest::newRow("2 becomes 1") << "2" << QStringList{"1"} << "1" << 1.0f;
    // The slash stays in the box, but the value read stops at it, so the label and the coefficient
    // stay at 1.2.
    QTest::newRow("slash passes") << "1.2/" << QStringList{"1", "1", "1.2", "1.2"} << "1.2/" << 1.2f;
    // The letter and the minus sign never reach the box, so the label stays "1" until the 3 makes
    // "1.3".
    QTest::newRow("letters swallowed") << "1a.-3" << QStringList{"1", "1", "1", "1", "1.3"} << "1.3" << 1.3f;
    QTest::newRow("backspace swallowed") << "1.2\b" << QStringList{"1", "1", "1.2", "1.2"} << "1.2" << 1.2f;
    // A space in a box that holds text leaves "1" in the box and sets the coefficient to 1.
    QTest::newRow("space empties, reads 1") << "1.2 " << QStringList{"1", "1", "1.2", "1"} << "1" << 1.0f;
    // In an empty box the space changes nothing, so the opening 0.8 stays in force.
    QTest::newRow("space in empty box") << " " << QStringList{"0.8"} << "" << 0.8f;
    // After the space the box holds "1", so ".5" builds "1.5".
    QTest::newRow("space then retype") << "1.2 .5" << QStringList{"1", "1", "1.2", "1", "1", "1.5"} << "1.5" << 1.5f;
}

void TestVenue::typing()
{
    QFETCH(QString, keys);
    QFETCH(QStringList, label7);
    QFETCH(QString, box);
    QFETCH(float, coefficient);

    // Opens with 0.8 stored, so Label6 shows 0.8 while the typing goes on.
    Form40* f = open(slotsWithVenue(0.8f));
    const QByteArray before = m_dir->bytes("KEISUU.Text");
    // The click gives the box focus, so the key clicks below act as a user would type them.
    QTest::mouseClick(f->Text1, Qt::LeftButton);
    platform::settle();
    QCOMPARE(QApplication::focusWidget(), f->Text1);
    QStringList seen;
    for (QChar c : keys) {
        // Backspace is sent as a key; every other character is sent as text.
        if (c == u'\b')
            QTest::keyClick(f->Text1, Qt::Key_Backspace);
        else
            QTest::keyClicks(f->Text1, QString(c));
        seen << f->Label7->text();
    }
    QCOMPARE(seen, label7);
    QCOMPARE(f->Text1->text(), box);
    QCOMPARE(state().BashoKeisuu, coefficient);
    QCOMPARE(f->Label6->text(), QString("0.8"));
    QCOMPARE(m_dir->bytes("KEISUU.Text"), before); // typing alone writes nothing
}

void TestVenue::pickThenNext_data()
{
    QTest::addColumn<int>("label");
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Label1") << 0 << 0.7f << "0.7";
    QTest::newRow("Label2") << 1 << 0.8f << "0.8";
    QTest::newRow("Label3") << 2 << 1.0f << "1";
    QTest::newRow("Label4") << 3 << 1.2f << "1.2";
    QTest::newRow("Label5") << 4 << 1.7f << "1.7";
}

void TestVenue::pickThenNext()
{
    QFETCH(int, label);
    QFETCH(float, value);
    QFETCH(QString, shown);

    // Stored 0 makes the window show "1" in Label7, in the colour used before any pick.
    const std::vector<float> records = slotsWithVenue(0);
    Form40* f = open(records);
    QCOMPARE(f->Label7->text(), QString("1"));
    QCOMPARE(backOf(f->Label7), platform::vbColor(0x000080FF));

    QTest::mouseClick(f->Text1, Qt::LeftButton);
    QTest::keyClicks(f->Text1, "1.3");
    // The pick clears the "1.3" already typed and puts the label's own value in force.
    QTest::mouseClick(f->Pick[size_t(label)], Qt::LeftButton);
    QCOMPARE(f->Text1->text(), QString());
    QCOMPARE(f->Label7->text(), shown);
    QCOMPARE(backOf(f->Label7), platform::vbColor(0x000040C0));
    QCOMPARE(state().BashoKeisuu, value);

    // Enter in the box presses Next.
    QTest::keyClick(f->Text1, Qt::Key_Return);
    // Next changes only slot 6 in the file; every other slot stays as it was.
    std::vector<float> expected = records;
    expected[5] = value;
    QCOMPARE(m_dir->bytes("KEISUU.Text"), keisuuFile(expected));
    QVERIFY(!f->isVisible());
    // Next hides the venue window and shows the race board.
    QVERIFY(slotOf<Form11>().loaded() && slotOf<Form11>().get()->isVisible());
}

// A save must rewrite only record 6 of a file longer than 20 records and keep bytes that are not
// records at its end.
void TestVenue::longerFileKeepsItsTail()
{
    std::vector<float> records = slotsWithVenue(1.2f);
    for (int i = 21; i <= 30; ++i)
        records.push_back(float(i) * 0.25f);
    Form40* f = open(records);
    // The extra bytes are added after the load, so only the save's partial rewrite can keep them.
    QByteArray file = m_dir->bytes("KEISUU.Text");
    file += QByteArray("tail!\x01\x02", 7);
    m_dir->write("KEISUU.Text", file);

    QTest::mouseClick(f->Pick[1], Qt::LeftButton);
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    QByteArray expected = file;
    // Record 6 starts at byte 5*20 = 100 and runs 20 bytes.
    expected.replace(5 * 20, 20, recordfile::singleRecord(0.8f));
    QCOMPARE(m_dir->bytes("KEISUU.Text"), expected);
}

void TestVenue::outOfRangeStoredValue_data()
{
    QTest::addColumn<float>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<float>("written");
    QTest::newRow("2.5") << 2.5f << "2.5" << 1.0f;
    QTest::newRow("0.5") << 0.5f << "0.5" << 1.0f;
    QTest::newRow("negative") << -1.0f << "-1" << 1.0f;
    // A value a hair above 1.7 already counts as out of range, so the upper bound has no
    // tolerance.
    QTest::newRow("just above 1.7") << 1.7000002f << "1.7000002" << 1.0f;
    QTest::newRow("0.7 itself") << 0.7f << "0.7" << 0.7f;
    // A stored 0 is shown as "1", unlike the other out-of-range values, which are shown as stored.
    QTest::newRow("stored 0 gives 1") << 0.0f << "1" << 1.0f;
}

void TestVenue::outOfRangeStoredValue()
{
    QFETCH(float, stored);
    QFETCH(QString, shown);
    QFETCH(float, written);

    Form40* f = open(slotsWithVenue(stored));
    QCOMPARE(f->Label6->text(), shown);
    QCOMPARE(f->Label7->text(), shown);
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    // Next writes 1 for an out-of-range value, while the run keeps the value that was read.
    QCOMPARE(m_dir->single("KEISUU.Text", 6), written);
    // The run goes on with the value read.
    QCOMPARE(state().BashoKeisuu, stored == 0 ? 1.0f : stored);
    // Slot 3 is never set by this screen, yet it survives the save.
    QCOMPARE(m_dir->single("KEISUU.Text", 3), 3.5f);
}

void TestVenue::endStoresAndEnds()
{
    // Nothing changed: END still writes slot 6 (1 for the stored 0).
    Form40* f = open(slotsWithVenue(0));
    // END writes slot 6 and then ends the program; the helper returns the exit code, 0 here.
    QCOMPARE(testsupport::runExpectingEnd([f] { QTest::mouseClick(f->Command2, Qt::LeftButton); }), 0);
    QCOMPARE(m_dir->single("KEISUU.Text", 6), 1.0f);

    f = open(slotsWithVenue(2.5f));
    QCOMPARE(testsupport::runExpectingEnd([f] { QTest::mouseClick(f->Command2, Qt::LeftButton); }), 0);
    QCOMPARE(m_dir->single("KEISUU.Text", 6), 1.0f);

    f = open(slotsWithVenue(1.2f));
    QCOMPARE(testsupport::runExpectingEnd([f] {
                 QTest::mouseClick(f->Text1, Qt::LeftButton);
                 QTest::keyClicks(f->Text1, "1.45");
                 // Alt+X works like END, and it stores the 1.45 typed in the box.
                 QTest::keyClick(f, Qt::Key_X, Qt::AltModifier);
             }),
             0);
    std::vector<float> expected = slotsWithVenue(1.45f);
    QCOMPARE(m_dir->bytes("KEISUU.Text"), keisuuFile(expected));
}

void TestVenue::startUpOpensVenueScreen()
{
    testsupport::DataDir dir;
    // Unloading first means the loaded check below proves that the title window opened the venue
    // screen.
    slotOf<Form40>().unload();
    auto* title = new Form1; // lives for the run, as in the program
    title->LoadAndShow();
    platform::settle();
    QVERIFY(slotOf<Form40>().loaded());
    Form40* f = slotOf<Form40>().get();
    QVERIFY(f->isVisible());
    QCOMPARE(f->windowTitle(), QString("場所"));
    QVERIFY(!title->isEnabled());
    // The disabled title window still shows its boats in colour (boat 3 is red).
    const QImage boat = title->Main[2]->grab().toImage();
    // Counts strongly red pixels; more than 50 means the boat is drawn in colour, not greyed out.
    int red = 0;
    for (int y = 0; y < boat.height(); ++y)
        for (int x = 0; x < boat.width(); ++x) {
            const QColor c = boat.pixelColor(x, y);
            red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    QVERIFY2(red > 50, qPrintable(QString::number(red)));
    // A click on the disabled title window does not bring it over the venue screen.
    testsupport::showActive(f);
    // Tries to bring the disabled title window forward; QTRY waits until the venue window is
    // active again.
    title->activateWindow();
    QApplication::setActiveWindow(title);
    platform::settle();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(f));
    // An empty data folder makes a zero file, so slot 6 reads 0 and is shown as 1.
    QCOMPARE(f->Label6->text(), QString("1"));
    QCOMPARE(f->Label7->text(), QString("1"));
    QCOMPARE(f->Text1->text(), QString());
    QCOMPARE(f->Pick[0]->text(), QString("  0-30    * 0.7"));
    QCOMPARE(f->Pick[4]->text(), QString("  0-10  * 1.7"));
    QCOMPARE(f->Command1->text(), QString(" 次へ(&N)  "));
    // Next is the default button and takes focus when the window is shown, so Enter presses it.
    QCOMPARE(f->defaultButton(), f->Command1);
    testsupport::showActive(f);
    QCOMPARE(QApplication::focusWidget(), f->Command1);
    // Tab order: Text1, Next, END.
    f->Text1->setFocus();
    QTest::keyClick(f->Text1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f->Command1);
    QTest::keyClick(f->Command1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f->Command2);
    QCOMPARE(f->size(), QSize(880, 540));
    // The start-up wrote a fresh file of 20 zero records.
    QCOMPARE(dir.bytes("KEISUU.Text"), QByteArray(400, '\0'));
}

// Typing after a pick overrides the pick. Going back to the venue window reuses the hidden window
// and shows what was saved.
void TestVenue::reopeningShowsCoefficientInForce()
{
    Form40* f = open(slotsWithVenue(1.0f));
    QTest::mouseClick(f->Pick[3], Qt::LeftButton);
    QTest::mouseClick(f->Text1, Qt::LeftButton);
    QTest::keyClicks(f->Text1, "1.35");
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    QCOMPARE(m_dir->single("KEISUU.Text", 6), 1.35f);

    // From the race board's "back to the start".
    hideScreen(Screen::Form11);
    openScreen(Screen::Form40);
    // The same object comes back, so the window is hidden and shown again, not rebuilt.
    QCOMPARE(slotOf<Form40>().get(), f);
    QVERIFY(f->isVisible());
    QCOMPARE(f->Label6->text(), QString("1.35"));
    QCOMPARE(f->Label7->text(), QString("1.35"));
    QCOMPARE(f->Text1->text(), QString());
    QCOMPARE(state().BashoKeisuu, 1.35f);
    // The label keeps its picked colour even though a typed value replaced the pick.
    QCOMPARE(backOf(f->Label7), platform::vbColor(0x000040C0)); // the pick's colour stays
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    QCOMPARE(m_dir->single("KEISUU.Text", 6), 1.35f);
}

int main(int argc, char** argv)
{
    // QApplication must exist before any widget; Hooks lasts for the whole run of the tests.
    QApplication app(argc, argv);
    platform::initApplication(app, "Mirelda");
    testsupport::Hooks hooks;
    TestVenue t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestVenue.moc"
