// The board's rules without a window: points, one race step, the pause and the finish.
#include <TestSupport.h>
#include <Board.h>
#include <platform/Controls.h>
#include <platform/Runtime.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cfloat>
#include <cmath>
#include <limits>

using namespace mirelda;
using namespace mirelda::board;

namespace {
// The two non-finite doubles feed the runaway test below, as scores and as a picture coordinate.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Boats are numbered 1 to 6, so the six values go into slots 1..6 in order, and slot 0 and any
// slot past 6 stay zero.
ByBoat<double> scores(std::initializer_list<double> six)
{
    ByBoat<double> s{};
    size_t b = 1;
    for (double v : six)
        s[b++] = v;
    return s;
}
} // namespace

// QtTest runs each private slot as a test function, and each slot ending in _data supplies the
// rows for the slot of the same name.
class TestBoardRules : public QObject {
    Q_OBJECT
private slots:
    void points_data();
    void points();
    void texts();
    void afterOneRace_data();
    void afterOneRace();
    void runawayValuesStayBounded();
    void pause_data();
    void pause();
    void pauseIsMeasuredInTime();
    void finishingOrder();
};

// Scores in, the points that drive the boats out, for a stored and a fixed entry.
void TestBoardRules::points_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<int>("hoseiOn");
    QTest::addColumn<QList<double>>("plain");
    QTest::addColumn<QList<double>>("hosei");
    QTest::addColumn<QList<double>>("points");
    QTest::addColumn<QString>("scoreText");

    // These are the corrected scores for rows where correction is off, where they should not
    // count.
    const QList<double> none{0, 0, 0, 0, 0, 0};
    // The best score 50 is lifted to 55, so every boat gains 5. For example, 45.4 becomes 50.4.
    // The score text lists boat 6 first and rounds 38.6 to 39.
    QTest::newRow("stored order, best becomes 55")
        << "123456" << 0 << QList<double>{50, 48, 45.4, 40, 38.6, 30} << none
        << QList<double>{55, 53, 50.4, 45, 43.6, 35} << "30 39 40 45 48 50";
    QTest::newRow("fixed entry, equal scores")
        << "0     " << 0 << QList<double>{50, 50, 50, 50, 50, 50} << none
        << QList<double>{57.3, 56, 56, 56, 55, 53.5} << "50 50 50 50 50 50";
    // With correction on, the corrected scores count. Their best, 60, becomes 55, so each drops by
    // 5, and the text shows the corrected values.
    QTest::newRow("corrected scores")
        << "123456" << 1 << QList<double>{50, 48, 45, 40, 38, 30} << QList<double>{40, 60, 45, 44, 38, 30}
        << QList<double>{35, 55, 40, 39, 33, 25} << "30 38 44 45 60 40";
    // The best corrected score, -5, is taken as 0, so the shift is 55 and -5 becomes 50.
    QTest::newRow("all corrected below zero: the best stays 0")
        << "123456" << 1 << QList<double>{50, 48, 45, 40, 38, 30} << QList<double>{-5, -6, -7, -8, -9, -10}
        << QList<double>{50, 49, 48, 47, 46, 45} << "-10 -9 -8 -7 -6 -5";
    // The fixed-entry spread is the same here on equal scores of 20 as in the row above on equal
    // scores of 50.
    QTest::newRow("no usable order: fixed entry on the corrected scores")
        << "336630" << 1 << none << QList<double>{20, 20, 20, 20, 20, 20}
        << QList<double>{57.3, 56, 56, 56, 55, 53.5} << "20 20 20 20 20 20";
}

void TestBoardRules::points()
{
    QFETCH(QString, order);
    QFETCH(int, hoseiOn);
    QFETCH(QList<double>, plain);
    QFETCH(QList<double>, hosei);
    QFETCH(QList<double>, points);
    QFETCH(QString, scoreText);

    testsupport::Hooks hooks;
    State s;
    s.RaceNo = 4;
    s.SnList.v[4] = orderString(order);
    s.HoseiOn = hoseiOn;
    for (int b = 1; b <= 6; ++b) {
        s.KekkaPlain[size_t(b)] = plain[b - 1];
        s.HoseiKekka[size_t(b)] = hosei[b - 1];
    }
    Boats boats;
    int opened = 0;
    // The counter shows that setUpBoard never calls its callback for any of these rows.
    const board::Display d = setUpBoard(s, boats, [&] { ++opened; });
    QCOMPARE(opened, 0);
    QCOMPARE(d.scores, scoreText);
    // Points are compared to within 1e-9, and a failure prints the value at 17 digits.
    for (int b = 1; b <= 6; ++b)
        QVERIFY2(std::fabs(s.BoardPoint[size_t(b)] - points[b - 1]) < 1e-9,
                 qPrintable(QString("boat %1: %2").arg(b).arg(s.BoardPoint[size_t(b)], 0, 'g', 17)));
}

void TestBoardRules::texts()
{
    State s;
    s.RaceNo = 13;
    s.CourseAdj = {0, 1.5f, -3, 0, 0.3f, 0, 12, 0};
    s.TimeText = {"", "6.8", "6.9", "", "7", "6.75", "x", ""};
    // These scores show the rounding in the text: 49.5 gives 50, 49.49 gives 49 and 100.5 gives
    // 101.
    s.KekkaPlain = scores({10, 49.5, 49.49, 100.5, 12, 33});
    Boats boats;
    board::Display d = setUpBoard(s, boats, [] {});
    QCOMPARE(d.race, QString("V戦"));
    // Times run from slot 6 down to slot 1, joined by single spaces. The empty slot 4 therefore
    // leaves two spaces between 7 and 6.9.
    QCOMPARE(d.times, QString("x 6.75 7  6.9 6.8"));
    QCOMPARE(d.scores, QString("33 12 101 49 50 10"));
    QCOMPARE(d.course[1], QString("1.5"));
    QCOMPARE(d.course[2], QString("-3"));
    QCOMPARE(d.course[4], QString("0.3"));
    QCOMPARE(d.course[6], QString("12"));

    s.RaceNo = 2.5f; // the box of the notes screen takes fractions; the order comes from race 2
    s.SnList.v[2] = "654321";
    d = setUpBoard(s, boats, [] {});
    QCOMPARE(d.race, QString("2.5R"));
    QCOMPARE(d.order, QString("654321"));

    s.RaceNo = -4; // no such race: no stored order, and nothing outside the table is touched
    d = setUpBoard(s, boats, [] {});
    QCOMPARE(d.race, QString("-4R"));
    QCOMPARE(d.order, QString("進入固定"));
}

// Where a boat stands after the 130 steps of one race.
void TestBoardRules::afterOneRace_data()
{
    QTest::addColumn<double>("point");
    QTest::addColumn<float>("courseAdj");
    QTest::addColumn<int>("lane");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");

    // Over 130 steps, one point is worth 1/15 pixel a step and one course unit is worth two
    // points. So 15 points lower gives 540 - 130 = 410, course +3 gives 540 + 52 = 592, and course
    // -2 gives 540 - 34.67 = 505.33.
    QTest::newRow("best, lane 1") << 55.0 << 0.0f << 1 << 540.0 << 125.2;
    QTest::newRow("best, course +3") << 55.0 << 3.0f << 1 << 592.0 << 125.2;
    QTest::newRow("15 lower") << 40.0 << 0.0f << 2 << 410.0 << 165.6;
    QTest::newRow("course -2, lane 5") << 55.0 << -2.0f << 5 << 505.3333 << 287.9;
    QTest::newRow("lane 6 rises") << 25.0 << 0.0f << 6 << 280.0 << 325.9;
}

void TestBoardRules::afterOneRace()
{
    QFETCH(double, point);
    QFETCH(float, courseAdj);
    QFETCH(int, lane);
    QFETCH(double, left);
    QFETCH(double, top);

    State s;
    s.RaceNo = 1;
    s.SnList.v[1] = "123456";
    s.CourseAdj[size_t(lane)] = courseAdj;
    Boats boats;
    setUpBoard(s, boats, [] {});
    // Only the tested boat gets a point, and the others stay at 0. Because the order is 123456,
    // boat and lane are the same number here.
    ByBoat<double> points{};
    points[size_t(lane)] = point;
    for (int step = 0; step < Steps; ++step)
        raceStep(boats, points);
    // The positions in Boats start at index 0.
    const size_t k = size_t(lane - 1);
    QVERIFY2(std::fabs(boats.left[k] - left) < 0.01, qPrintable(QString::number(boats.left[k], 'g', 9)));
    QVERIFY2(std::fabs(boats.top[k] - top) < 0.01, qPrintable(QString::number(boats.top[k], 'g', 9)));
}

// Scores or course values that are huge, negative or not finite must leave every position
// finite, and the pictures within a pixel range that cannot overflow.
void TestBoardRules::runawayValuesStayBounded()
{
    Boats boats;
    // This index is 0-based, unlike the 1-based State tables.
    boats.courseAdj = {0, float(-FLT_MAX), 0, 0, FLT_MAX, 0};
    const ByBoat<double> points = scores({kNaN, 1e300, -kInf, kInf, 0, -1e300});
    for (int step = 0; step < Steps; ++step)
        raceStep(boats, points);
    for (size_t k = 0; k < 6; ++k) {
        QVERIFY2(std::isfinite(boats.left[k]), qPrintable(QString::number(k)));
        QVERIFY(std::isfinite(boats.top[k]));
    }
    // A non-finite point leaves the boat at StartLeft. A huge finite point pins it at plus or
    // minus FLT_MAX, even against the opposite course value of boat 2.
    QCOMPARE(boats.left[0], StartLeft); // NaN: the boat stays
    QCOMPARE(boats.left[2], StartLeft); // -kInf
    QCOMPARE(boats.left[3], StartLeft); // +kInf
    QCOMPARE(boats.left[1], FLT_MAX);
    QCOMPARE(boats.left[5], -FLT_MAX);

    // Picture keeps the clamped float positions within a million pixels either side, and a NaN
    // coordinate places it at 0.
    platform::Picture picture;
    picture.moveTo(boats.left[1], boats.top[1]);
    QVERIFY(picture.x() > 0 && picture.x() <= 1000000);
    picture.moveTo(boats.left[5], kNaN);
    QVERIFY(picture.x() < 0 && picture.x() >= -1000000);
    QCOMPARE(picture.y(), 0);

    State s; // an infinite score turns the others' points into runaway values too
    s.KekkaPlain = scores({kInf, 50, 40, 30, 20, 10});
    s.RaceNo = 1;
    s.SnList.v[1] = "123456";
    setUpBoard(s, boats, [] {});
    QVERIFY(std::isinf(s.BoardPoint[1]));
    for (int step = 0; step < Steps; ++step)
        raceStep(boats, s.BoardPoint);
    for (size_t k = 0; k < 6; ++k)
        QVERIFY(std::isfinite(boats.left[k]));
}

void TestBoardRules::pause_data()
{
    QTest::addColumn<float>("speed");
    QTest::addColumn<double>("ms");
    // The pause is 50 - speed milliseconds, with speed held to 1..50. For example, 49.5 gives 0.5
    // and 0.5 gives 49. NaN counts as the fastest speed.
    QTest::newRow("default") << 20.0f << 30.0;
    QTest::newRow("fastest") << 50.0f << 0.0;
    QTest::newRow("slowest") << 1.0f << 49.0;
    QTest::newRow("fraction") << 49.5f << 0.5;
    QTest::newRow("above range") << 1000.0f << 0.0;
    QTest::newRow("below range") << -1000.0f << 49.0;
    QTest::newRow("just below 1") << 0.5f << 49.0;
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << 0.0;
    QTest::newRow("infinite") << -std::numeric_limits<float>::infinity() << 49.0;
}

void TestBoardRules::pause()
{
    QFETCH(float, speed);
    QFETCH(double, ms);
    QCOMPARE(stepPauseMs(speed), ms);
}

void TestBoardRules::pauseIsMeasuredInTime()
{
    QElapsedTimer t;
    t.start();
    // At speed 45 each pause is 5 ms, so 20 steps must take at least 100 ms.
    for (int step = 0; step < 20; ++step)
        pauseFor(stepPauseMs(45)); // 5 ms a step
    const qint64 ms = t.elapsed();
    // The lower bound shows that pauseFor really waits. The upper bound leaves room for a busy
    // machine.
    QVERIFY2(ms >= 100 && ms < 1000, qPrintable(QString::number(ms)));
}

void TestBoardRules::finishingOrder()
{
    State s;
    s.RaceNo = 1;
    s.SnList.v[1] = "341256"; // boat 3 in lane 1, boat 4 in lane 2, boat 1 in lane 3 ...
    // The best score, 52, becomes 55, so every boat gains 3: 43, 47, 55, 55, 33 and 50.
    s.KekkaPlain = scores({40, 44, 52, 52, 30, 47});
    s.CourseAdj = {0, 0, 0, 0, 0, 0, 4, 0}; // lane 6 (boat 6) gets 8/15 pixel a step more
    Boats boats;
    setUpBoard(s, boats, [] {});
    for (int step = 0; step < Steps; ++step)
        raceStep(boats, s.BoardPoint);
    // Boats 3 and 4 both have 55; boat 6 has 50 + 8 = 58 by its course value.
    const std::array<int, 6> expected{6, 3, 4, 2, 1, 5};
    // Boats 3 and 4 tie on 55, and the order lists boat 3 first.
    QCOMPARE(board::finishingOrder(boats), expected);
    // The two boats on 55 end level, which is why the order between them does not come from
    // position.
    QCOMPARE(boats.left[2], boats.left[3]);
}

// The application and the platform are set up before qExec, so every test function runs with them
// in place.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::initApplication(app, "Mirelda");
    TestBoardRules t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestBoardRules.moc"
