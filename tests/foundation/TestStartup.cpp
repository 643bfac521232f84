// Mirelda's start-up: what it reads, the defaults, and what it writes back.
#include <TestSupport.h>
#include <Form1.h>
#include <Screens.h>
#include <State.h>
#include <platform/Runtime.h>

#include <QApplication>
#include <QTest>

using namespace mirelda;

// Each case starts with a fresh testsupport::DataDir and a new State, runs LoadAllData, and then
// checks which files exist on disk and which values ended up in memory.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void emptyFolder();
    void storedCoefficients();
    void onlyExactZeroTakesDefault();
    void titleWindowOpensVenueScreen();
};

void TestStartup::emptyFolder()
{
    testsupport::DataDir dir;
    State s;
    // These are set to non-zero before loading so the test can show that LoadAllData resets them
    // to 0 instead of keeping earlier values.
    s.Hosei[3] = 5;
    s.CourseAdj[1] = 2;
    LoadAllData(s);
    for (const char* name : {"Nouriyoku.Text", "Taijiyuu.Text", "Start.Text", "Touban.Text", "FL.Text", "SN.Text"}) {
        QVERIFY2(dir.exists(name), name);
        QCOMPARE(dir.bytes(name).size(), 0);
    }
    // A missing KEISUU.Text is created as 400 zero bytes, while the defaults checked below live
    // only in State.
    QCOMPARE(dir.bytes("KEISUU.Text"), QByteArray(400, '\0'));
    QCOMPARE(s.TimeKeisuu, 0.35f);
    QCOMPARE(s.StartKeisuu, 0.3f);
    QCOMPARE(s.TaijiyuuKeisuu, 0.2f);
    QCOMPARE(s.BashoKeisuu, 1.0f);
    QCOMPARE(s.BoatSpeed, 20.0f);
    QCOMPARE(s.Hosei[3], 0.0f);
    QCOMPARE(s.CourseAdj[1], 0.0f);
    // An empty entry of this list is six spaces wide.
    QCOMPARE(s.SnList.v[1], std::string("      "));
}

void TestStartup::storedCoefficients()
{
    testsupport::DataDir dir;
    std::vector<float> kslots(20, 0.0f);
    kslots[0] = 0.5f;
    kslots[2] = 3.25f;  // slot 3
    kslots[4] = -7.0f;  // slot 5
    for (int i = 7; i < 20; ++i)
        kslots[size_t(i)] = float(i + 1) * 1.5f; // slots 8..20
    dir.writeSingles("KEISUU.Text", kslots);
    const QByteArray before = dir.bytes("KEISUU.Text");
    State s;
    LoadAllData(s);
    QCOMPARE(s.TimeKeisuu, 0.5f);
    QCOMPARE(s.StartKeisuu, 0.3f);
    QCOMPARE(s.BoatSpeed, 20.0f);
    QCOMPARE(dir.bytes("KEISUU.Text"), before); // the defaults stay in memory
    QCOMPARE(s.KeisuuList.v[1], 0.5f);
    // Slot 2 was stored as 0 and stays 0 in the list, even though StartKeisuu took its default of
    // 0.3 from that same zero.
    QCOMPARE(s.KeisuuList.v[2], 0.0f);
}

// Only an exact zero counts as unset: small, negative and out-of-range values are all kept, while
// slot 1, left at 0, takes 0.35.
void TestStartup::onlyExactZeroTakesDefault()
{
    testsupport::DataDir dir;
    std::vector<float> kslots(20, 0.0f);
    kslots[1] = 0.01f;  // start
    kslots[3] = -0.2f;  // weight
    kslots[5] = 2.5f;   // venue, outside its screen's range
    kslots[6] = 51.0f;  // speed
    dir.writeSingles("KEISUU.Text", kslots);
    State s;
    LoadAllData(s);
    QCOMPARE(s.StartKeisuu, 0.01f);
    QCOMPARE(s.TaijiyuuKeisuu, -0.2f);
    QCOMPARE(s.BashoKeisuu, 2.5f);
    QCOMPARE(s.BoatSpeed, 51.0f);
    QCOMPARE(s.TimeKeisuu, 0.35f);
}

void TestStartup::titleWindowOpensVenueScreen()
{
    testsupport::DataDir dir;
    dir.writeSingles("Touban.Text", {4012, 3001});
    bool venueOpened = false;
    float timeKeisuuSeen = 0;
    // Stand in for the venue screen so that the test sees the start-up reach it.
    const bool hadVenue = screenRegistered(Screen::Form40);
    if (!hadVenue)
        registerScreen(Screen::Form40, {[&] {
                                            venueOpened = true;
                                            timeKeisuuSeen = state().TimeKeisuu;
                                        },
                                        {}, {}});
    Form1 title;
    title.LoadAndShow();
    platform::settle();
    QCOMPARE(title.windowTitle(), QString("Mirelda"));
    QVERIFY(title.isMaximized() || title.windowState() & Qt::WindowMaximized);
    // Touban.Text holds 4012 and 3001, and 3001 is read in as race 1, boat 2.
    QCOMPARE(state().ToubanList.at(1, 2), 3001.0f);
    if (!hadVenue) {
        QVERIFY(venueOpened);
        QCOMPARE(timeKeisuuSeen, 0.35f);
    }
    // Start-up writes KEISUU.Text back at 400 bytes.
    QCOMPARE(dir.bytes("KEISUU.Text").size(), 400);
    QCOMPARE(title.palette().color(QPalette::Window), QColor(0x84, 0xFF, 0xFF));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::initApplication(app, "Mirelda");
    testsupport::Hooks hooks;
    TestStartup t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestStartup.moc"
