// race's rules without windows: kinds, race numbers, cell texts and the card files' bytes.
#include <Cards.h>
#include <RecordFile20.h>
#include <TestSupport.h>
#include <platform/Runtime.h>

#include <QApplication>
#include <QTest>

using namespace race;

// Lets CardKind travel through QTest data columns and QFETCH; without it addColumn<CardKind> and
// QFETCH(CardKind, …) would not compile.
Q_DECLARE_METATYPE(race::CardKind)

class TestCards : public QObject {
    Q_OBJECT
private slots:
    void kindCaptions_data();
    void kindCaptions();
    void raceFromText_data();
    void raceFromText();
    void cellTexts_data();
    void cellTexts();
    void boxValueAboveLimit_data();
    void boxValueAboveLimit();
    void writeLaysOutRaceByBoat();
    void shortFileReadsZeroBeyondItsEnd();
};

// Each row links a caption to a kind and to the path cardFile gives that kind; None's path is
// empty, and only the full-width captions name a kind.
void TestCards::kindCaptions_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<CardKind>("kind");
    QTest::addColumn<QString>("file");
    QTest::newRow("none") << "データ" << CardKind::None << "";
    QTest::newRow("touban") << "登番" << CardKind::Touban << "C:\\Program Files\\Touban.Text";
    QTest::newRow("weight") << "体重" << CardKind::Taijiyuu << "C:\\Program Files\\Taijiyuu.Text";
    QTest::newRow("start") << "ＳＴＡＲＴ" << CardKind::Start << "C:\\Program Files\\Start.Text";
    QTest::newRow("fl") << "Ｆ．Ｌ" << CardKind::FL << "C:\\Program Files\\FL.Text";
    // Half-width look-alikes name no kind: the caption is compared character for character.
    QTest::newRow("half-width START") << "START" << CardKind::None << "";
    QTest::newRow("half-width F.L") << "F.L" << CardKind::None << "";
}

void TestCards::kindCaptions()
{
    QFETCH(QString, caption);
    QFETCH(CardKind, kind);
    QFETCH(QString, file);
    QCOMPARE(kindOfCaption(caption), kind);
    QCOMPARE(cardFile(kind), file);
    // The reverse lookup is checked only where it is one to one: the half-width rows map to None,
    // whose caption is データ, not their own text.
    if (kind != CardKind::None || caption == "データ")
        QCOMPARE(kindCaption(kind), caption);
}

// A refused text always comes back as race 0; an accepted one is rounded and must land in 0..13.
void TestCards::raceFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("race");
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("13") << "13" << false << 13;
    QTest::newRow("14") << "14" << true << 0;
    QTest::newRow("130") << "130" << true << 0;
    // Halves round to the even neighbour: 2.5 gives 2, while 3.5 gives 4.
    QTest::newRow("2.5 to even") << "2.5" << false << 2;
    QTest::newRow("3.5 to even") << "3.5" << false << 4;
    QTest::newRow("13.4") << "13.4" << false << 13;
    // 13.5 rounds to the even 14, which is above 13, so it is refused, while 13.4 rounds down to
    // 13 and passes.
    QTest::newRow("13.5") << "13.5" << true << 0;
    QTest::newRow("leading zero") << "05" << false << 5;
    // Text with no digit at all, like a lone point or a slash, reads as race 0 and is not refused.
    QTest::newRow("lone point") << "." << false << 0;
    QTest::newRow("slash") << "/" << false << 0;
    // Reading stops at the slash, so only the leading 5 counts.
    QTest::newRow("5/3") << "5/3" << false << 5;
    QTest::newRow("zero") << "0" << false << 0;
    // Far beyond the range of an int, yet the result is a plain refusal with race 0.
    QTest::newRow("forty digits") << QString(40, u'9') << true << 0;
    QTest::newRow("four hundred digits") << "1" + QString(400, u'0') << true << 0;
    // Leading zeros add nothing: three hundred of them before a 7 still give race 7.
    QTest::newRow("zeros then 7") << QString(300, u'0') + "7" << false << 7;
}

void TestCards::raceFromText()
{
    QFETCH(QString, text);
    QFETCH(bool, refused);
    QFETCH(int, race);
    // Qualified because inside this member an unqualified raceFromText would name the slot
    // TestCards::raceFromText itself.
    const RaceFromText r = race::raceFromText(text);
    QCOMPARE(r.refused, refused);
    QCOMPARE(r.race, race);
}

// listed is the grid text and saved the text a save writes; a 0 lists as "-" and saves empty for
// every kind but F.L, where 0 is shown as itself.
void TestCards::cellTexts_data()
{
    QTest::addColumn<CardKind>("kind");
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("touban 0") << CardKind::Touban << 0.0f << "-" << "";
    QTest::newRow("weight 0") << CardKind::Taijiyuu << 0.0f << "-" << "";
    QTest::newRow("start 0") << CardKind::Start << 0.0f << "-" << "";
    QTest::newRow("fl 0") << CardKind::FL << 0.0f << "0" << "0";
    QTest::newRow("weight 52.5") << CardKind::Taijiyuu << 52.5f << "52.5" << "52.5";
    QTest::newRow("touban 4012") << CardKind::Touban << 4012.0f << "4012" << "4012";
    QTest::newRow("fl 2.5") << CardKind::FL << 2.5f << "2.5" << "2.5";
    // The single nearest to 0.1 is not exactly 0.1, yet both texts give the short form.
    QTest::newRow("start 0.1") << CardKind::Start << 0.1f << "0.1" << "0.1";
}

void TestCards::cellTexts()
{
    QFETCH(CardKind, kind);
    QFETCH(float, value);
    QFETCH(QString, listed);
    QFETCH(QString, saved);
    QCOMPARE(listCellText(kind, value), listed);
    QCOMPARE(savedCellText(kind, value), saved);
}

// value is the number read from the text, kept as a single; aboveLimit compares it strictly, so a
// value equal to the limit is not above.
void TestCards::boxValueAboveLimit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("limit");
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("above");
    QTest::newRow("equal stays") << "70" << 70.0 << 70.0f << false;
    QTest::newRow("just above") << "70.5" << 70.0 << 70.5f << true;
    // A second point ends the reading, leaving 1.2.
    QTest::newRow("two points") << "1.2.3" << 3.0 << 1.2f << false;
    QTest::newRow("slash") << "5/3" << 40.0 << 5.0f << false;
    QTest::newRow("empty") << "" << 3.0 << 0.0f << false;
    // Above the single's range: caught as above the limit, the stored single stays finite.
    QTest::newRow("huge") << "9" + QString(60, u'9') << 9998.0 << 3.4028235e38f << true;
}

void TestCards::boxValueAboveLimit()
{
    QFETCH(QString, text);
    QFETCH(double, limit);
    QFETCH(float, value);
    QFETCH(bool, above);
    const BoxValue v = boxValue(text, limit);
    // QCOMPARE compares floats fuzzily, by relative difference rather than bit for bit.
    QCOMPARE(v.value, value);
    QCOMPARE(v.aboveLimit, above);
}

// Fills every cell of the 14 by 8 table, row 0 and boats 0 and 7 included, and checks that only
// races 1..13 by boats 1..6 reach the file, race by race; record 8, for instance, is race 2, boat
// 2, value 22.
void TestCards::writeLaysOutRaceByBoat()
{
    testsupport::DataDir dir;
    // A reference to the table that both the write and the read work on; assigning {} sets every
    // cell to 0.
    tables::CardTable& list = cardList(CardKind::Taijiyuu);
    list = {};
    for (int race = 0; race <= 13; ++race)
        for (int boat = 0; boat <= 7; ++boat)
            list.at(race, boat) = float(race * 10 + boat);
    WriteCardTable(CardKind::Taijiyuu);
    const QByteArray bytes = dir.bytes("Taijiyuu.Text");
    // 13 races times 6 boats gives 78 records of 20 bytes each, 1560 bytes.
    QCOMPARE(bytes.size(), 78 * 20);
    QByteArray expected;
    for (int n = 1; n <= 78; ++n) {
        const int race = (n - 1) / 6 + 1, boat = (n - 1) % 6 + 1;
        expected += recordfile::singleRecord(float(race * 10 + boat));
    }
    QCOMPARE(bytes, expected); // row 0 and boats 0 and 7 are never written

    // Emptied first, so the values checked below can only have come from the file.
    list = {};
    ReadCardTable(CardKind::Taijiyuu);
    QCOMPARE(list.at(13, 6), 136.0f);
    QCOMPARE(list.at(2, 1), 21.0f);
    // Row 0 held 1 before the write; it reads back as 0 because the file never carried it.
    QCOMPARE(list.at(0, 1), 0.0f);
    // Writing one kind leaves the other kinds' files untouched.
    QVERIFY(!dir.exists("Start.Text"));
}

// Ten records cover race 1, boats 1..6, and race 2, boats 1..4, so record 10 is race 2, boat 4.
void TestCards::shortFileReadsZeroBeyondItsEnd()
{
    testsupport::DataDir dir;
    std::vector<float> ten;
    for (int i = 1; i <= 10; ++i)
        ten.push_back(float(i));
    dir.writeSingles("FL.Text", ten);
    cardList(CardKind::FL).at(5, 5) = 9; // memory is replaced, not merged
    ReadCardTable(CardKind::FL);
    const tables::CardTable& list = cardList(CardKind::FL);
    QCOMPARE(list.at(1, 6), 6.0f);
    QCOMPARE(list.at(2, 4), 10.0f);
    // Record 11 would lie past the end of the file, so race 2, boat 5 reads as 0.
    QCOMPARE(list.at(2, 5), 0.0f);
    QCOMPARE(list.at(5, 5), 0.0f);

    ReadCardTable(CardKind::Touban); // a missing file is created empty
    QVERIFY(dir.exists("Touban.Text"));
    QCOMPARE(dir.bytes("Touban.Text").size(), 0);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::initApplication(app, "race");
    testsupport::Hooks hooks;
    TestCards t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestCards.moc"
