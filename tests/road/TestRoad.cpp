// The road of one forecast, end to end, through the real windows of all four programs: data
// enters the racers, race the cards of races 1 and 2, Sorvane the entry orders, and then
// Mirelda walks from the venue screen to the board and runs race 1, shows the six racers
// from the notes database, and goes on to race 2, whose undecided order opens the entry-order
// box. Each program runs as a process of its own on one data folder and ends through its END,
// so the files are the only channel between them, as in real use.
//
// This walk is the README's race day, step for step and in its order, with no step the guide
// leaves out: with ROAD_SHOTS_DIR set (scripts/screenshots.sh), it leaves a picture of each
// window the guide shows in that folder, as the window draws itself.
#include <DataDriver.h>
#include <MireldaDriver.h>
#include <RaceDriver.h>
#include <SorvaneDriver.h>
#include <TestSupport.h>
#include <Tables.h>
#include <data/DispList.h>
#include <data/Form2.h>
#include <data/Windows.h>
#include <mirelda/Board.h>
#include <mirelda/CoefficientPicker.h>
#include <mirelda/Form10.h>
#include <mirelda/Form11.h>
#include <mirelda/Form13.h>
#include <mirelda/Form2.h>
#include <mirelda/Form3.h>
#include <mirelda/Form30.h>
#include <mirelda/Form40.h>
#include <mirelda/Form50.h>
#include <mirelda/Form6.h>
#include <mirelda/Screens.h>
#include <platform/Runtime.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>

using testsupport::ChildReport;
using testsupport::folderFiles;

namespace {

// The pictures of the guide, in the order the walk takes them.
const QStringList Shots = {
    "data-method",    "data-entry",      "data-list",          "race-card",   "race-list",
    "sorvane-entry",  "sorvane-list",    "mirelda-venue",      "mirelda-overview",
    "mirelda-picker", "mirelda-course",  "mirelda-time",       "mirelda-start",
    "mirelda-race-number", "mirelda-result", "mirelda-board",  "mirelda-notes",
    "mirelda-entry-order",
};

// Saves w as NAME.png in $ROAD_SHOTS_DIR, when it is set, and tells the parent.
void shoot(const ChildReport& report, const QString& name, QWidget* w)
{
    const QString dir = qEnvironmentVariable("ROAD_SHOTS_DIR");
    if (dir.isEmpty() || !w)
        return;
    if (w->grab().save(dir + u'/' + name + QStringLiteral(".png"), "PNG"))
        report.add(QStringLiteral("shot=") + name);
}

// Saves a box as the user sees it: drawn over the window beneath it, at its place there.
void shootOver(const ChildReport& report, const QString& name, QWidget* beneath, QWidget* box)
{
    const QString dir = qEnvironmentVariable("ROAD_SHOTS_DIR");
    if (dir.isEmpty() || !beneath || !box)
        return;
    QImage image = beneath->grab().toImage();
    const QPoint at = beneath->mapFromGlobal(box->mapToGlobal(QPoint(0, 0)));
    QPainter painter(&image);
    painter.drawImage(at, box->grab().toImage());
    painter.setPen(Qt::black);
    painter.drawRect(QRect(at - QPoint(1, 1), box->size() + QSize(1, 1)));
    painter.end();
    if (image.save(dir + u'/' + name + QStringLiteral(".png"), "PNG"))
        report.add(QStringLiteral("shot=") + name);
}

std::function<void(QWidget*)> shooting(const ChildReport& report, const QString& name)
{
    return [&report, name](QWidget* w) { shoot(report, name, w); };
}

// One program's session in a process of its own; its END must end it.
void runProgram(const std::function<void(const ChildReport&)>& session, const ChildReport& report)
{
    const int code = testsupport::runExpectingEnd(
        [&] {
            platform::setBeepHook([] {});
            platform::setMessageHook(
                [&](platform::MessageKind, const QString& text) { report.add(QStringLiteral("message=") + text); });
            session(report);
        },
        90000);
    QVERIFY2(code == 0, qPrintable(QStringLiteral("ended with %1: ").arg(code) + report.lines().join(u'\n')));
    QVERIFY2(report.value(QStringLiteral("message")).isEmpty(), qPrintable(report.value(QStringLiteral("message"))));
}

// The six racers, rows 1..6, under the first ability method: registration number (those of
// the notes fixture), current, recent and local rate, boat percentage. Their totals are
// (C + R + L) x 2.5 / 3 + 16 + B / 10 + 2, cut to one decimal.
const QStringList Racers[6] = {
    {"4100", "6", "6", "6", "40"},          // 15 + 16 + 4 + 2 = 37
    {"4200", "6", "6", "6", "20"},          // 35
    {"4300", "4", "4", "4", "50"},          // 10 + 16 + 5 + 2 = 33
    {"4400", "5.5", "5.5", "5.5", "60"},    // 13.75 + 16 + 6 + 2 = 37.75, cut to 37.7
    {"4500", "7.25", "7.25", "7.25", "10"}, // 18.125 + 16 + 1 + 2 = 37.125: 37.1
    {"4600", "3.5", "3.5", "3.5", "10"},    // 8.75 + 16 + 1 + 2 = 27.75: 27.7
};
const float Totals[6] = {37, 35, 33, 37.7f, 37.1f, 27.7f};

void dataSession(const ChildReport& report)
{
    datatest::startAt(1, shooting(report, "data-method"));
    datatest::openEntryBox();
    for (int row = 1; row <= 6; ++row) {
        // Enter in the boat box saves the row and shows its total, the next one presses
        // 次入力へ; the picture is taken in between.
        testsupport::typeKeys(QString::number(row) + u'\r' + Racers[row - 1].join(u'\r') + u'\r');
        if (row == 6)
            shoot(report, "data-entry", data::form2());
        testsupport::typeKeys(QStringLiteral("\r"));
    }
    datatest::click(data::form2()->Command1);
    report.add(QStringLiteral("row4=") + datatest::gridRow(4).join(u','));
    shoot(report, "data-list", data::dispList());
    datatest::click(data::dispList()->Command1);
}

// Race 1 has racers 4100..4600 in boats 1..6, race 2 the same racers the other way round;
// only race 1 has "Ｆ．Ｌ" values.
void raceSession(const ChildReport& report)
{
    using racedriver::Kind;
    if (!racedriver::start())
        return;
    racedriver::enterRaces(Kind::Touban,
                           {{1, {"4100", "4200", "4300", "4400", "4500", "4600"}},
                            {2, {"4600", "4500", "4400", "4300", "4200", "4100"}}},
                           shooting(report, "race-card"));
    racedriver::enterRaces(Kind::Taijiyuu,
                           {{1, {"50", "52", "48", "55", "50", "47"}}, {2, {"51", "51", "51", "51", "51", "51"}}});
    racedriver::enterRaces(Kind::FL, {{1, {"0", "0", "1", "0", "0", "2"}}});
    report.add(QStringLiteral("touban1=") + racedriver::shownRace(Kind::Touban, 1).join(u','));
    shoot(report, "race-list", racedriver::list());
    racedriver::end();
}

// Every race undecided, then race 1's order: boat 3 in course 1, boat 1 in course 2, ...
void sorvaneSession(const ChildReport& report)
{
    if (!sorvanedriver::start())
        return;
    sorvanedriver::clearOrders();
    sorvanedriver::enterOrders({{QStringLiteral("1"), QStringLiteral("312645")}}, shooting(report, "sorvane-entry"));
    report.add(QStringLiteral("orders=") + sorvanedriver::shownOrders().mid(0, 3).join(u','));
    shoot(report, "sorvane-list", sorvanedriver::list());
    sorvanedriver::end();
}

// The guide's name of each of Mirelda's screens.
QString shotName(QWidget* w)
{
    using namespace mirelda;
    const std::pair<bool, const char*> names[] = {
        {dynamic_cast<Form40*>(w) != nullptr, "mirelda-venue"},
        {dynamic_cast<Form11*>(w) != nullptr, "mirelda-overview"},
        {dynamic_cast<Form4*>(w) != nullptr, "mirelda-picker"},
        {dynamic_cast<Form30*>(w) != nullptr, "mirelda-course"},
        {dynamic_cast<Form10*>(w) != nullptr, "mirelda-time"},
        {dynamic_cast<Form13*>(w) != nullptr, "mirelda-start"},
        {dynamic_cast<Form2*>(w) != nullptr, "mirelda-race-number"},
        {dynamic_cast<Form6*>(w) != nullptr, "mirelda-result"},
        {dynamic_cast<Form50*>(w) != nullptr, "mirelda-entry-order"},
    };
    for (const auto& [is, name] : names)
        if (is)
            return QString::fromLatin1(name);
    return {};
}

mireldadriver::Walk walkOf(int race)
{
    mireldadriver::Walk w;
    w.courseKeys = QStringLiteral("1\r");                  // course 1: +1
    w.timeKeys = QStringLiteral("7\r8\r9\r7\r8\r9");        // boats 1..6
    w.startKeys = QStringLiteral("15\r16\r17\r18\r19\r20"); // boats 1..6
    w.raceKeys = QString::number(race);
    w.orderKeys = QStringLiteral("654321");
    return w;
}

// What a walk saw, each line under the race's number ("1.scores=...").
void tell(const ChildReport& report, int race, const mireldadriver::Seen& seen)
{
    for (const QString& line : mireldadriver::describe(seen))
        report.add(QString::number(race) + u'.' + line);
}

// One run of Mirelda: race 1 from the venue screen to the race, ６選手 on its board, then
// race 2 from the board (the same course, time and start values), whose entry-order box
// takes the order; END on race 2's board.
void mireldaSession(const ChildReport& report)
{
    mireldadriver::Walk first = walkOf(1);
    first.onWindow = [&report](QWidget* window) {
        if (const QString name = shotName(window); !name.isEmpty())
            shoot(report, name, window);
    };
    const mireldadriver::Seen one = mireldadriver::walk(first);
    tell(report, 1, one);
    if (!one.reachedBoard)
        return;
    QWidget* board = mirelda::slotOf<mirelda::Form3>().get();
    shoot(report, "mirelda-board", board);
    report.add(QStringLiteral("notes=") + mireldadriver::lookUpNotes(shooting(report, "mirelda-notes")).join(u','));

    // Race 2 adds only the entry-order box, shown over the board it opens on.
    mireldadriver::Walk second = walkOf(2);
    second.onWindow = [&report, board](QWidget* window) {
        if (dynamic_cast<mirelda::Form50*>(window))
            shootOver(report, "mirelda-entry-order", board, window);
    };
    const mireldadriver::Seen two = mireldadriver::walkToNextRace(second);
    tell(report, 2, two);
    if (two.reachedBoard)
        mireldadriver::endOnBoard();
}

QList<double> numbers(const QString& list)
{
    QList<double> out;
    for (const QString& part : list.split(QRegularExpression(QStringLiteral("[,/]"))))
        out << part.toDouble();
    return out;
}

} // namespace

class TestRoad : public QObject {
    Q_OBJECT
private slots:
    void oneForecastEndToEnd();
};

void TestRoad::oneForecastEndToEnd()
{
    testsupport::DataDir dir;

    // 1. data: six racers, each saved with its total.
    ChildReport dataReport;
    runProgram(dataSession, dataReport);
    QCOMPARE(dataReport.value(QStringLiteral("row4")), QStringLiteral("4400,5.5,5.5,5.5,60,37.7"));
    const tables::NouriyokuTable racers = tables::readNouriyoku(tables::NouriyokuReadFile);
    for (int row = 1; row <= 6; ++row) {
        QCOMPARE(racers.at(row, tables::Touban), Racers[row - 1][0].toFloat());
        QCOMPARE(racers.at(row, tables::TotalAbility), Totals[row - 1]);
    }
    const QByteArray racerFile = dir.bytes(QStringLiteral("Nouriyoku.Text"));

    // 2. race: registration numbers, weights and F.L values of races 1 and 2.
    ChildReport raceReport;
    runProgram(raceSession, raceReport);
    QCOMPARE(raceReport.value(QStringLiteral("touban1")), QStringLiteral("4100,4200,4300,4400,4500,4600"));
    QCOMPARE(tables::readCardTable(tables::ToubanFile).at(2, 1), 4600.0f);
    QCOMPARE(tables::readCardTable(tables::TaijiyuuFile).at(1, 4), 55.0f);
    QCOMPARE(tables::readCardTable(tables::FLFile).at(1, 6), 2.0f);

    // 3. Sorvane: race 1's order; the others stay undecided.
    ChildReport sorvaneReport;
    runProgram(sorvaneSession, sorvaneReport);
    QCOMPARE(sorvaneReport.value(QStringLiteral("orders")), QStringLiteral("312645,未決定,未決定"));
    const auto written = folderFiles(dir.path());
    QCOMPARE(written.value(QStringLiteral("Nouriyoku.Text")), racerFile);
    QCOMPARE(written.keys(), (QStringList{"FL.Text", "Nouriyoku.Text", "SN.Text", "Taijiyuu.Text", "Touban.Text"}));

    // 4. Mirelda, with the notes database beside the files: race 1, its racers' notes, race 2.
    const QString notesFixture = QStringLiteral(NOTES_FIXTURE_DIR "/sensyu-jet4-six.mdb");
    QVERIFY2(QFile::copy(notesFixture, dir.file(QStringLiteral("TOKUCYO9707.MDB"))),
             qPrintable(QStringLiteral("the notes fixture %1 is missing").arg(notesFixture)));
    QFile::setPermissions(dir.file(QStringLiteral("TOKUCYO9707.MDB")), QFile::ReadOwner | QFile::WriteOwner);
    ChildReport mireldaReport;
    runProgram(mireldaSession, mireldaReport);
    const auto seen = [&mireldaReport](int race, const char* key) {
        return mireldaReport.value(QString::number(race) + u'.' + QLatin1String(key));
    };
    QCOMPARE(seen(1, "board"), QStringLiteral("1"));
    // The racers' totals, as whole numbers.
    QCOMPARE(seen(1, "bases"), QStringLiteral("37,35,33,38,37,28"));
    // Boat 1: 37 - 7 x 0.35 - (15 - 20) x 0.3 - 0 - 0 - 5.6 + (50 / 15 + 74 / 15 - 0.2) x 0.7
    // = 36.10; boat 6, with F.L 2 and weight 47, 23.06.
    QCOMPARE(seen(1, "scores"), QStringLiteral("36,33,30,35,35,23"));
    QCOMPARE(seen(1, "entrybox"), QStringLiteral("0"));
    QCOMPARE(seen(1, "race"), QStringLiteral("1R"));
    QCOMPARE(seen(1, "order"), QStringLiteral("312645"));
    QCOMPARE(seen(1, "times"), QStringLiteral("9 8 7 9 8 7"));
    QCOMPARE(seen(1, "boardscores"), QStringLiteral("23 35 35 30 33 36"));
    // Boat b stands in the lane of its course: the place of its digit in "312645".
    QCOMPARE(seen(1, "lanes"), QStringLiteral("231564"));

    // The race: 130 steps with 30 ms after each (BOAT SPEED 20). The scores are shifted so
    // that the best is 55; each step moves a boat 1.5 + (point + 2 x course value - 25) / 15
    // pixels and its lane's drift up.
    QCOMPARE(seen(1, "steps"), QStringLiteral("130"));
    QCOMPARE(seen(1, "pauses"), QStringLiteral("30"));
    const QList<double> ends = numbers(seen(1, "ends"));
    const double expected[6][2] = {{540.0, 165.6},   {514.375, 208.6}, {505.39, 125.2},
                                   {531.622, 287.9}, {527.432, 325.9}, {426.987, 246.4}};
    for (int b = 0; b < 6; ++b) {
        QVERIFY2(qAbs(ends[2 * b] - expected[b][0]) < 0.01, qPrintable(QString::number(ends[2 * b])));
        QVERIFY2(qAbs(ends[2 * b + 1] - expected[b][1]) < 0.01, qPrintable(QString::number(ends[2 * b + 1])));
    }
    QCOMPARE(seen(1, "finish"), QStringLiteral("1,4,5,2,3,6"));

    // ６選手: each boat's racer found by registration number.
    QCOMPARE(mireldaReport.value(QStringLiteral("notes")),
             QStringLiteral("4100/青木　一/Ｓ 初,4200/石川　二/ＺＭ,4300/上田　三/Ｍ ペラ,"
                            "4400/江藤　四/Ｈ,4500/大野　五/Ｆ２,4600/加藤　六/展示Ａ"));

    // Race 2, reached from race 1's board, with its own weights and no F.L values: its order
    // is undecided, so the entry-order box opens, and the order typed there places the boats
    // for this run only.
    QCOMPARE(seen(2, "board"), QStringLiteral("1"));
    QCOMPARE(seen(2, "bases"), QStringLiteral("28,37,38,33,35,37"));
    QCOMPARE(seen(2, "scores"), QStringLiteral("27,35,35,31,32,34"));
    QCOMPARE(seen(2, "entrybox"), QStringLiteral("1"));
    QCOMPARE(seen(2, "race"), QStringLiteral("2R"));
    QCOMPARE(seen(2, "order"), QStringLiteral("654321"));
    QCOMPARE(seen(2, "times"), QStringLiteral("9 8 7 9 8 7"));
    QCOMPARE(seen(2, "lanes"), QStringLiteral("654321"));
    QCOMPARE(seen(2, "steps"), QStringLiteral("130"));

    // Mirelda wrote only its coefficients (and made the missing START file, empty); the
    // database and the other programs' files are as they were.
    auto after = folderFiles(dir.path());
    {
        QFile fixture(notesFixture);
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        QCOMPARE(after.take(QStringLiteral("TOKUCYO9707.MDB")), fixture.readAll());
    }
    QCOMPARE(after.take(QStringLiteral("Start.Text")), QByteArray());
    QVERIFY(after.contains(QStringLiteral("KEISUU.Text")));
    after.remove(QStringLiteral("KEISUU.Text"));
    QCOMPARE(after, written);

    // Every picture of the guide was taken, in the order of the walk.
    if (!qEnvironmentVariableIsEmpty("ROAD_SHOTS_DIR")) {
        QStringList taken;
        for (const ChildReport* r : {&dataReport, &raceReport, &sorvaneReport, &mireldaReport})
            for (const QString& line : r->lines())
                if (line.startsWith(QStringLiteral("shot=")))
                    taken << line.mid(5);
        QCOMPARE(taken, Shots);
    }
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::initApplication(app, QStringLiteral("test"));
    // A steady caret, so that the pictures do not depend on the moment they are taken.
    if (!qEnvironmentVariableIsEmpty("ROAD_SHOTS_DIR"))
        QApplication::setCursorFlashTime(0);
    TestRoad t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestRoad.moc"
