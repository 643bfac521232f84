// The rules of data that need no window: the total ability, the sort, the duplicate
// search and the row a data number names.
#include <Ability.h>
#include <RacerTable.h>
#include <TestSupport.h>
#include <platform/Runtime.h>

#include <QApplication>
#include <QTest>

#include <cmath>

using namespace data;
using tables::NouriyokuTable;

// Registers the table type with Qt's meta-type system so that QTest::addColumn<NouriyokuTable> and
// QFETCH in the sort tests can carry whole tables as data columns.
Q_DECLARE_METATYPE(NouriyokuTable)

class TestDataRules : public QObject {
    Q_OBJECT
private slots:
    void computeTotal_data();
    void computeTotal();
    void sort_data();
    void sort();
    void sortLeavesReservedRows();
    void duplicate_data();
    void duplicate();
    void dataRow_data();
    void dataRow();
};

// Each row gives a method number, four inputs, the stored result and the total before the cut. The
// cut drops digits instead of rounding: in the method 1 row a total of 38.25 is stored as 38.2,
// where rounding would give 38.3. All-zero inputs give 18 for each method, the total
// TestForecastRules treats as a racer with no data.
void TestDataRules::computeTotal_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<float>("C");
    QTest::addColumn<float>("R");
    QTest::addColumn<float>("L");
    QTest::addColumn<float>("B");
    QTest::addColumn<float>("stored");
    QTest::addColumn<float>("before"); // the total before the cut; NaN when not checked

    // NaN marks a row whose total before the cut is not checked; computeTotal tests it with
    // std::isnan, since NaN never compares equal to anything.
    const float any = NAN;
    QTest::newRow("m1 all zero") << 1 << 0.f << 0.f << 0.f << 0.f << 18.f << 18.f;
    QTest::newRow("m2 all zero") << 2 << 0.f << 0.f << 0.f << 0.f << 18.f << 18.f;
    QTest::newRow("m3 all zero") << 3 << 0.f << 0.f << 0.f << 0.f << 18.f << 18.f;
    QTest::newRow("m1 cut, not rounded") << 1 << 6.5f << 7.f << 6.f << 40.f << 38.2f << 38.25f;
    QTest::newRow("m2 cut, not rounded") << 2 << 6.5f << 7.f << 40.f << 40.f << 38.2f << 38.25f;
    QTest::newRow("m3") << 3 << 6.5f << 40.f << 40.f << 40.f << 37.4f << any;
    QTest::newRow("m1 top of the clamps") << 1 << 9.f << 9.f << 9.f << 70.f << 47.5f << 47.5f;
    QTest::newRow("m3 top of the clamps") << 3 << 9.f << 70.f << 70.f << 70.f << 50.f << 50.f;
    // Single-precision steps land just below 41.9.
    QTest::newRow("m1 single steps") << 1 << 5.91f << 7.83f << 7.35f << 63.25f << 41.8f
                                     << std::nextafter(41.9f, 0.f);
    // Double precision throughout would give 35.0.
    QTest::newRow("m2 single start") << 2 << 4.76f << 4.96f << 48.48f << 29.4f << 35.1f << any;
    // The boat percentage as the exact single: read as its text 42.4 it would give 37.3.
    QTest::newRow("m2 boat as single") << 2 << 1.42f << 6.77f << 66.68f << 42.4f << 37.4f << any;
    QTest::newRow("m3 boat as single") << 3 << 5.7f << 65.09f << 38.39f << 67.15f << 42.4f << any;
}

void TestDataRules::computeTotal()
{
    QFETCH(int, method);
    QFETCH(float, C);
    QFETCH(float, R);
    QFETCH(float, L);
    QFETCH(float, B);
    QFETCH(float, stored);
    QFETCH(float, before);
    // Starting at -1 makes a row that checks the total fail if ComputeTotal leaves its
    // out-parameter unwritten.
    float total = -1;
    // The first three inputs are 2.5 in every row; the return value is what gets stored, and total
    // receives the value before the cut.
    const float result = ComputeTotal(method, 2.5f, 2.5f, 2.5f, C, R, L, B, total);
    QCOMPARE(result, stored);
    if (!std::isnan(before))
        QCOMPARE(total, before);
}

namespace {
// Builds a table from (row, fields) pairs: array slot k lands in field k + 1, as fields count from
// 1, and rows not named keep the values of a fresh table.
NouriyokuTable tableOf(const std::vector<std::pair<int, std::array<float, 7>>>& rows)
{
    NouriyokuTable t;
    for (const auto& [r, f] : rows)
        for (int k = 0; k < 7; ++k)
            t.at(r, k + 1) = f[size_t(k)];
    return t;
}
} // namespace

// Field 1 is the number the sort orders by; field 7 belongs to the row position and does not move.
// In the first row, numbers 4500, 0 and 3200 in rows 1 to 3 become 3200, 4500 and 0 while field 7
// stays 11, 12, 13, so a row with number 0 goes after the numbered rows.
void TestDataRules::sort_data()
{
    QTest::addColumn<NouriyokuTable>("before");
    QTest::addColumn<NouriyokuTable>("after");

    QTest::newRow("numbers first, field 7 stays")
        << tableOf({{1, {4500, 5, 6, 7, 40, 30, 11}}, {2, {0, 0, 0, 0, 0, 0, 12}}, {3, {3200, 6, 7, 8, 50, 31, 13}}})
        << tableOf({{1, {3200, 6, 7, 8, 50, 31, 11}}, {2, {4500, 5, 6, 7, 40, 30, 12}}, {3, {0, 0, 0, 0, 0, 0, 13}}});
    // Each of two rows with one number keeps its own rates, in their first order.
    QTest::newRow("equal numbers keep their rows")
        << tableOf({{5, {4321, 5, 5, 5, 50, 30, 0}}, {9, {4321, 8, 8, 8, 60, 40, 0}}, {12, {1000, 1, 1, 1, 10, 20, 0}}})
        << tableOf({{1, {1000, 1, 1, 1, 10, 20, 0}}, {2, {4321, 5, 5, 5, 50, 30, 0}}, {3, {4321, 8, 8, 8, 60, 40, 0}}});
    // A row saved without a number keeps its rates and its place among the empty rows,
    // which stay empty: rows 2..9 come before it.
    QTest::newRow("empty row with rates")
        << tableOf({{1, {2000, 5, 5, 5, 50, 30, 0}}, {10, {0, 6.5f, 7, 6, 40, 38.2f, 0}}, {20, {1500, 4, 4, 4, 40, 25, 0}}})
        << tableOf({{1, {1500, 4, 4, 4, 40, 25, 0}}, {2, {2000, 5, 5, 5, 50, 30, 0}}, {11, {0, 6.5f, 7, 6, 40, 38.2f, 0}}});
    // Sixty-four rows numbered 1001 to 1064 in ascending order, with field 2 holding tenths, must
    // come out unchanged.
    NouriyokuTable full;
    for (int r = 1; r <= 64; ++r) {
        full.at(r, 1) = float(1000 + r);
        full.at(r, 2) = float(r) / 10;
        full.at(r, 7) = float(r);
    }
    QTest::newRow("already in order") << full << full;
}

void TestDataRules::sort()
{
    QFETCH(NouriyokuTable, before);
    QFETCH(NouriyokuTable, after);
    NouriyokuTable t = before;
    SortByTouban(t);
    // Compares each of the 64 racer rows and 7 fields exactly; the message names the first row and
    // field that differ, with the value found.
    for (int r = 1; r <= 64; ++r)
        for (int f = 1; f <= 7; ++f)
            QVERIFY2(t.at(r, f) == after.at(r, f),
                     qPrintable(QStringLiteral("row %1 field %2: %3").arg(r).arg(f).arg(t.at(r, f))));
}

// Rows 65 to 70 lie past the 64 racer rows; filling them with r * 10 + f (row 65 field 3 holds
// 653) makes any move or change of those rows visible, and the single numbered racer in row 1
// stays where it is.
void TestDataRules::sortLeavesReservedRows()
{
    NouriyokuTable t;
    t.at(1, 1) = 9000;
    for (int r = 65; r <= 70; ++r)
        for (int f = 1; f <= 7; ++f)
            t.at(r, f) = float(r * 10 + f);
    SortByTouban(t);
    QCOMPARE(t.at(1, 1), 9000.f);
    for (int r = 65; r <= 70; ++r)
        for (int f = 1; f <= 7; ++f)
            QCOMPARE(t.at(r, f), float(r * 10 + f));
}

// The table holds 4321 only in row 12 and 1234 only in reserved row 65. skipRow is a row left out
// of the search, 0 leaving out none; a match returns its row and no match returns 0. 1234 is not
// found because row 65 is not searched, and a number of 0 never matches although most rows hold 0.
void TestDataRules::duplicate_data()
{
    QTest::addColumn<float>("touban");
    QTest::addColumn<int>("skipRow");
    QTest::addColumn<int>("found");
    QTest::newRow("another row") << 4321.f << 3 << 12;
    QTest::newRow("only the row itself") << 4321.f << 12 << 0;
    QTest::newRow("no data number") << 4321.f << 0 << 12;
    QTest::newRow("unknown") << 1234.f << 0 << 0;
    QTest::newRow("empty never matches") << 0.f << 0 << 0;
}

void TestDataRules::duplicate()
{
    QFETCH(float, touban);
    QFETCH(int, skipRow);
    QFETCH(int, found);
    NouriyokuTable t;
    t.at(12, 1) = 4321;
    t.at(65, 1) = 1234; // reserved rows are no racers
    QCOMPARE(FindDuplicate(t, touban, skipRow), found);
}

// A data number maps to its row with halves rounded to even (2.5 gives 2, 5.6 gives 6), and a
// number that does not land on a racer row 1 to 64 gives 0. 64.5 gives 0 even though rounding half
// to even would reach 64, and NaN gives 0.
void TestDataRules::dataRow_data()
{
    QTest::addColumn<float>("dataNo");
    QTest::addColumn<int>("row");
    QTest::newRow("none") << 0.f << 0;
    QTest::newRow("below 1") << 0.5f << 0;
    QTest::newRow("1") << 1.f << 1;
    QTest::newRow("half to even") << 2.5f << 2;
    QTest::newRow("fraction") << 5.6f << 6;
    QTest::newRow("64") << 64.f << 64;
    QTest::newRow("past the racers") << 64.5f << 0;
    QTest::newRow("reserved row") << 65.f << 0;
    QTest::newRow("not a number") << float(NAN) << 0;
}

void TestDataRules::dataRow()
{
    QFETCH(float, dataNo);
    QFETCH(int, row);
    QCOMPARE(DataRow(dataNo), row);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::initApplication(app, QStringLiteral("data"));
    TestDataRules t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestDataRules.moc"
