// The forecast rules without windows: time bands, the adjustment, the score and its text,
// the racer lookup, and values from outside that must stay finite.
#include <Forecast.h>
#include <State.h>
#include <platform/Runtime.h>

#include <QApplication>
#include <QTest>

#include <cmath>
#include <limits>

using namespace mirelda;

namespace {
// Quiet NaN fed in as a value arriving from outside, to check that lookups and results stay
// finite.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// A State with the four coefficients most tests here start from; scores() passes the same values
// straight into ScoreInputs, so results agree between the two.
State coefficients()
{
    State s;
    s.TimeKeisuu = 0.35f;
    s.StartKeisuu = 0.3f;
    s.TaijiyuuKeisuu = 0.2f;
    s.BashoKeisuu = 1.0f;
    return s;
}
} // namespace

class TestForecastRules : public QObject {
    Q_OBJECT
private slots:
    void timeBands_data();
    void timeBands();
    void gapTimeStillGetsItsBand();
    void scores_data();
    void scores();
    void scoreTexts_data();
    void scoreTexts();
    void resultUsesTypedStartsAndClearsHosei();
    void racerTotals_data();
    void racerTotals();
    void lastMatchingRowWins();
    void raceZeroIsNeverRed();
    void raceIndexes_data();
    void raceIndexes();
    void foreignValuesStayFinite();
    void boxValuesStayFinite_data();
    void boxValuesStayFinite();
};

// Band 0 covers times up to 2 and band 1 those above 2 up to 4; band 8 holds 17.5, band 14 holds
// 30, and 15 is the top however large the time. A time above a boundary by less than 0.00001 stays
// in the lower band: 2.000005 gives 0 and 2.00001 gives 1. Negative times and NaN give band 0.
void TestForecastRules::timeBands_data()
{
    QTest::addColumn<float>("t");
    QTest::addColumn<int>("band");
    QTest::newRow("0") << 0.0f << 0;
    QTest::newRow("2") << 2.0f << 0;
    QTest::newRow("just above 2") << 2.000005f << 0;
    QTest::newRow("2.00001") << 2.00001f << 1;
    QTest::newRow("3.5") << 3.5f << 1;
    QTest::newRow("4") << 4.0f << 1;
    QTest::newRow("17.5") << 17.5f << 8;
    QTest::newRow("30") << 30.0f << 14;
    QTest::newRow("30.00001 as a single is below 30.00001") << 30.00001f << 14;
    QTest::newRow("30.00002") << 30.00002f << 15;
    QTest::newRow("99") << 99.0f << 15;
    QTest::newRow("above 99") << 150.0f << 15;
    QTest::newRow("negative") << -1.0f << 0;
    QTest::newRow("NaN") << NaN << 0;
}

void TestForecastRules::timeBands()
{
    QFETCH(float, t);
    QFETCH(int, band);
    QCOMPARE(timeBand(t), band);
    // The weight adjustment is 50/15 + 74/15 minus the band's value, worked in double and stored
    // as float: with band 0 that is 124/15, the 8.2666664 the score tests use.
    QCOMPARE(taijiyuuAdj(50, t), float(50 * (1.0 / 15) + 74.0 / 15 - bandValue(band)));
}

// Time 50 x venue 1.2 x time coefficient 0.1 gives 6.0000005, between 6 and 6.00001.
void TestForecastRules::gapTimeStillGetsItsBand()
{
    State s = coefficients();
    s.BashoKeisuu = 1.2f;
    s.TimeKeisuu = 0.1f;
    s.RaceNo = 1;
    s.TaijiyuuList.at(1, 1) = 50;
    s.TimeText[1] = QStringLiteral("50");
    s.TaijiyuuAdj[1] = 99; // left from an earlier race
    // computeTaijiyuuAdj scales the typed time by the venue and time coefficients into TimeScaled
    // and replaces the stale 99: 50 × 1.2 × 0.1 comes to 6.0000005 in single precision, which the
    // gap rule keeps in band 2, worth 0.4.
    computeTaijiyuuAdj(s);
    QCOMPARE(s.TimeScaled[1], 6.0000005f);
    QCOMPARE(timeBand(s.TimeScaled[1]), 2);
    QCOMPARE(s.TaijiyuuAdj[1], float(50 * (1.0 / 15) + 74.0 / 15 - 0.4));
}

// Each row gives score inputs, the expected score and its whole-number text. Against the neutral
// row, a start 10 higher lowers the score by exactly 3, the 0.3 start coefficient times 10:
// 50.18667 becomes 47.18667. Scores below 10 come out as 10, with or without a base.
void TestForecastRules::scores_data()
{
    QTest::addColumn<float>("base");
    QTest::addColumn<double>("time");
    QTest::addColumn<float>("start");
    QTest::addColumn<float>("weight");
    QTest::addColumn<float>("fl");
    QTest::addColumn<float>("adj");
    QTest::addColumn<double>("score");
    QTest::addColumn<QString>("text");
    QTest::newRow("all neutral") << 50.0f << 0.0 << 20.0f << 50.0f << 0.0f << 8.2666664f << 50.18667 << "50";
    QTest::newRow("slow start") << 50.0f << 0.0 << 30.0f << 50.0f << 0.0f << 8.2666664f << 47.18667 << "47";
    QTest::newRow("heavy, F.L 1") << 60.0f << 0.0 << 20.0f << 60.0f << 1.0f << 8.9333334f << 57.65333 << "58";
    QTest::newRow("time 10") << 70.0f << 10.0 << 20.0f << 50.0f << 0.0f << 8.0666666f << 66.54667 << "67";
    QTest::newRow("below 10 clamps") << 5.0f << 0.0 << 20.0f << 50.0f << 0.0f << 8.2666664f << 10.0 << "10";
    QTest::newRow("no base") << 0.0f << 50.0 << 0.0f << 0.0f << 0.0f << 0.0f << 10.0 << "10";
}

void TestForecastRules::scores()
{
    QFETCH(float, base);
    QFETCH(double, time);
    QFETCH(float, start);
    QFETCH(float, weight);
    QFETCH(float, fl);
    QFETCH(float, adj);
    QFETCH(double, score);
    QFETCH(QString, text);
    ScoreInputs in;
    in.base = base;
    in.time = time;
    in.start = start;
    in.weight = weight;
    in.fl = fl;
    in.adj = adj;
    in.bashoKeisuu = 1.0f;
    in.timeKeisuu = 0.35f;
    in.startKeisuu = 0.3f;
    in.taijiyuuKeisuu = 0.2f;
    const double k = mirelda::score(in);
    // Expected scores are given to five decimals, so the score is checked within 1e-4 and only the
    // text must match exactly.
    QVERIFY2(std::fabs(k - score) < 1e-4, qPrintable(QString::number(k, 'g', 10)));
    QCOMPARE(wholeText(k), text);
}

// Halves round up here, 40.5 to 41 and 42.5 to 43, unlike the half-to-even rule for race and data
// numbers.
void TestForecastRules::scoreTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("42.5 goes up") << 42.5 << "43";
    QTest::newRow("42.4999") << 42.4999 << "42";
    QTest::newRow("40.5") << 40.5 << "41";
    QTest::newRow("whole") << 10.0 << "10";
    QTest::newRow("zero") << 0.0 << "0";
}

void TestForecastRules::scoreTexts()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(wholeText(value), text);
}

void TestForecastRules::resultUsesTypedStartsAndClearsHosei()
{
    // Order matters: lookUpBase fills race 2's base from racer row 5, computeTaijiyuuAdj works out
    // the weight adjustment, and computeKekka then writes the typed start 20 over the card's 35,
    // clears Hosei and gives the neutral score 50.18667, copied unchanged into KekkaPlain.
    State s = coefficients();
    s.RaceNo = 2;
    s.ToubanList.at(2, 1) = 4321;
    s.NouriyokuList.at(5, tables::Touban) = 4321;
    s.NouriyokuList.at(5, tables::TotalAbility) = 50;
    lookUpBase(s, 2);
    s.StartList.at(2, 1) = 35; // the race card's value gives way to the typed one
    s.StartValue[1] = 20;
    s.TaijiyuuList.at(2, 1) = 50;
    s.Hosei[1] = 4;
    computeTaijiyuuAdj(s);
    QCOMPARE(s.TaijiyuuAdj[1], 8.2666664f);
    computeKekka(s);
    QCOMPARE(s.StartList.at(2, 1), 20.0f);
    QCOMPARE(s.Hosei[1], 0.0f);
    QVERIFY(std::fabs(s.Kekka[1] - 50.18667) < 1e-4);
    QCOMPARE(s.KekkaPlain[1], s.Kekka[1]);
}

// A total of 18, a negative total or NaN gives base 0 and marks the box red; 18.5 counts as a base
// but still shows 0 in red; 19 and above is both base and shown, without red.
void TestForecastRules::racerTotals_data()
{
    QTest::addColumn<float>("total");
    QTest::addColumn<float>("base");
    QTest::addColumn<float>("shown");
    QTest::addColumn<bool>("red");
    QTest::newRow("18 is no data") << 18.0f << 0.0f << 0.0f << true;
    QTest::newRow("18.5 counts, shown 0") << 18.5f << 18.5f << 0.0f << true;
    QTest::newRow("19") << 19.0f << 19.0f << 19.0f << false;
    QTest::newRow("40.5") << 40.5f << 40.5f << 40.5f << false;
    QTest::newRow("negative") << -3.0f << 0.0f << 0.0f << true;
    QTest::newRow("NaN from outside") << NaN << 0.0f << 0.0f << true;
}

void TestForecastRules::racerTotals()
{
    QFETCH(float, total);
    QFETCH(float, base);
    QFETCH(float, shown);
    QFETCH(bool, red);
    State s;
    // Box 3 of race 4 holds a registration found in racer row 9; box 2's registration is in no
    // row, so that box is neither found nor red.
    s.ToubanList.at(4, 3) = 3501;
    s.ToubanList.at(4, 2) = 3502;
    s.NouriyokuList.at(9, tables::Touban) = 3501;
    s.NouriyokuList.at(9, tables::TotalAbility) = total;
    clearWeakTotals(s);
    const auto boxes = lookUpBase(s, 4);
    QVERIFY(boxes[3].found);
    QCOMPARE(boxes[3].red, red);
    QCOMPARE(s.Base.at(4, 3), base);
    QCOMPARE(s.BaseWork.at(4, 3), shown);
    QVERIFY(!boxes[2].found);
    QVERIFY(!boxes[2].red);
}

void TestForecastRules::lastMatchingRowWins()
{
    // Two racer rows share registration 4000: the later row 7 gives base 55, but the red mark from
    // row 3's 18.7 remains.
    State s;
    s.ToubanList.at(1, 1) = 4000;
    s.NouriyokuList.at(3, tables::Touban) = 4000;
    s.NouriyokuList.at(3, tables::TotalAbility) = 18.7f; // red, and red stays
    s.NouriyokuList.at(7, tables::Touban) = 4000;
    s.NouriyokuList.at(7, tables::TotalAbility) = 55;
    const auto boxes = lookUpBase(s, 1);
    QCOMPARE(s.Base.at(1, 1), 55.0f);
    QCOMPARE(wholeText(s.BaseWork.at(1, 1)), QStringLiteral("55"));
    QVERIFY(boxes[1].red);
}

void TestForecastRules::raceZeroIsNeverRed()
{
    // In race 0 every box holds registration 0, which matches the empty racer rows 2 to 64, so all
    // six are found with base 0 and none is red; the same registration in race 1 turns red.
    State s;
    s.NouriyokuList.at(1, tables::Touban) = 1234; // rows 2..64 are empty: registration 0
    const auto boxes = lookUpBase(s, 0);
    for (int b = 1; b <= 6; ++b) {
        QVERIFY(boxes[size_t(b)].found);
        QVERIFY(!boxes[size_t(b)].red);
        QCOMPARE(s.Base.at(0, b), 0.0f);
    }
    const auto race1 = lookUpBase(s, 1); // registration 0 in race 1 finds an empty row: red
    QVERIFY(race1[1].red);
}

// Race numbers round half to even (2.5 to 2, 3.5 to 4) and are accepted up to 13; 14, negatives,
// huge values and NaN give 0.
void TestForecastRules::raceIndexes_data()
{
    QTest::addColumn<float>("raceNo");
    QTest::addColumn<int>("index");
    QTest::newRow("12") << 12.0f << 12;
    QTest::newRow("2.5 to even") << 2.5f << 2;
    QTest::newRow("3.5 to even") << 3.5f << 4;
    QTest::newRow("13 from the notes") << 13.0f << 13;
    QTest::newRow("14") << 14.0f << 0;
    QTest::newRow("negative") << -2.0f << 0;
    QTest::newRow("huge") << 1e30f << 0;
    QTest::newRow("NaN") << NaN << 0;
}

void TestForecastRules::raceIndexes()
{
    QFETCH(float, raceNo);
    QFETCH(int, index);
    QCOMPARE(raceIndex(raceNo), index);
}

// Racer totals, card values and coefficients may come from another program.
void TestForecastRules::foreignValuesStayFinite()
{
    // Each box takes one wild value as its total, weight and F.L, with an overflowing venue
    // coefficient, a NaN time coefficient and a correction of a minus sign and 400 nines; after
    // the chain from lookup to confirmHosei every result must be finite, each score at least 10,
    // and no score text may use exponent notation.
    State s = coefficients();
    s.RaceNo = 5;
    const float wild[] = {NaN, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                          3e38f, -3e38f, 1e30f};
    for (int b = 1; b <= 6; ++b) {
        const float w = wild[b - 1];
        s.ToubanList.at(5, b) = float(100 + b);
        s.NouriyokuList.at(b, tables::Touban) = float(100 + b);
        s.NouriyokuList.at(b, tables::TotalAbility) = w;
        s.TaijiyuuList.at(5, b) = w;
        s.FLList.at(5, b) = w;
        s.TimeText[size_t(b)] = QStringLiteral("50");
    }
    s.BashoKeisuu = 3e38f;
    s.TimeKeisuu = NaN;
    lookUpBase(s, 5);
    computeTaijiyuuAdj(s);
    computeKekka(s);
    s.HoseiInput[1] = QStringLiteral("-") + QString(400, u'9');
    confirmHosei(s);
    for (int b = 1; b <= 6; ++b) {
        QVERIFY(std::isfinite(s.Base.at(5, b)));
        QVERIFY(std::isfinite(s.TimeScaled[size_t(b)]));
        QVERIFY(std::isfinite(s.TaijiyuuAdj[size_t(b)]));
        QVERIFY2(std::isfinite(s.Kekka[size_t(b)]), qPrintable(QString::number(b)));
        QVERIFY(s.Kekka[size_t(b)] >= 10);
        QVERIFY(std::isfinite(s.HoseiKekka[size_t(b)]));
        QVERIFY(!wholeText(s.Kekka[size_t(b)]).contains(u'E'));
    }
}

// confirmCourses reads the leading number of a course text: 5- gives 5, a lone minus or empty text
// gives 0, and 60 nines after a minus are held at -ValueRange.
void TestForecastRules::boxValuesStayFinite_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("value");
    QTest::newRow("-12") << "-12" << -12.0f;
    QTest::newRow("5-") << "5-" << 5.0f;
    QTest::newRow("-") << "-" << 0.0f;
    QTest::newRow("empty") << "" << 0.0f;
    QTest::newRow("long negative") << QString("-") + QString(60, u'9') << float(-ValueRange);
}

void TestForecastRules::boxValuesStayFinite()
{
    QFETCH(QString, text);
    QFETCH(float, value);
    State s;
    s.CourseInput[2] = text;
    confirmCourses(s);
    QCOMPARE(s.CourseAdj[2], value);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::initApplication(app, QStringLiteral("test"));
    TestForecastRules t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestForecastRules.moc"
