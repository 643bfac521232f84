// Reading the notes table and finding a racer by registration number.
#include "NotesFixtures.h"

#include "mirelda/notesdb/NotesDatabase.h"

using namespace mirelda::notesdb;
using namespace notesfixtures;

namespace {

// Marker text for a NULL field, so an expected value in a QString column can say NULL, and a NULL
// can be told apart from an empty note.
const QString Null = QStringLiteral("<NULL>");

// Turns a Field into its text, or into the NULL marker when it holds no value; this is why "empty
// note is not NULL" can expect "" and "NULL name" can expect the marker.
QString shown(const Field &f)
{
    return f ? *f : Null;
}

} // namespace

// Each test opens a fixture database, or a damaged copy of one, through NotesDatabase, and
// compares what it reads against the values those fixtures are built with.
class TestNotesLookup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        VERIFY_NOTES_FIXTURES();
    }

    // Rows where found is false leave name and note empty, since seek() compares them only after a
    // hit; the jet3 row checks its data field instead.
    void seek_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("number");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("note");
        QTest::newRow("found") << "sensyu-jet4.mdb" << 4012.0 << true << "柳瀬　光太郎" << "Ｚｍ Ｓ Ｍ";
        QTest::newRow("two racers, one number: first in index order") << "sensyu-jet4.mdb" << 3815.0 << true << "高畑　勇気" << "Ｓ 初";
        QTest::newRow("deleted row is gone") << "sensyu-jet4.mdb" << 3456.0 << false << "" << "";
        QTest::newRow("absent number") << "sensyu-jet4.mdb" << 3000.0 << false << "" << "";
        QTest::newRow("race 0 looks up 0") << "sensyu-jet4.mdb" << 0.0 << false << "" << "";
        // 4012 exists but 4012.5 is not found, so seek matches the whole value and does not round
        // or cut off the fraction.
        QTest::newRow("fraction matches no whole number") << "sensyu-jet4.mdb" << 4012.5 << false << "" << "";
        QTest::newRow("NULL name") << "sensyu-jet4.mdb" << 3590.0 << true << Null << "ＺＭ 展示Ａ";
        QTest::newRow("empty note is not NULL") << "sensyu-jet4.mdb" << 3702.0 << true << "村瀬　直人" << "";
        QTest::newRow("250-character note") << "sensyu-jet4.mdb" << 4156.0 << true << "長谷　亮介" << LongNote;
        QTest::newRow("text key") << "sensyu-jet4-text.mdb" << 3001.0 << true << "浜岡　健吾" << "ＺＭ Ｓ 初";
        QTest::newRow("text key, duplicate") << "sensyu-jet4-text.mdb" << 3815.0 << true << "高畑　勇気" << "Ｓ 初";
        QTest::newRow("text key, absent") << "sensyu-jet4-text.mdb" << 3000.0 << false << "" << "";
        QTest::newRow("memo note inline") << "sensyu-jet4-memo.mdb" << 3245.0 << true << "西岡　大樹" << "ＺｍＳ 展示Ａ";
        QTest::newRow("memo note on its own page") << "sensyu-jet4-memo.mdb" << 4156.0 << true << "長谷　亮介" << LongNote;
        QTest::newRow("memo empty") << "sensyu-jet4-memo.mdb" << 3702.0 << true << "村瀬　直人" << "";
        QTest::newRow("six: first") << "sensyu-jet4-six.mdb" << 4100.0 << true << "青木　一" << "Ｓ 初";
        QTest::newRow("six: last") << "sensyu-jet4-six.mdb" << 4600.0 << true << "加藤　六" << "展示Ａ";
        QTest::newRow("six: absent") << "sensyu-jet4-six.mdb" << 4700.0 << false << "" << "";
        QTest::newRow("large: first row") << "sensyu-jet4-large.mdb" << 2001.0 << true << "青山　一郎" << "ＺｍＳ";
        QTest::newRow("large: NULL name") << "sensyu-jet4-large.mdb" << 2500.0 << true << Null << "展示Ａ ＺＭ";
        QTest::newRow("large: long note") << "sensyu-jet4-large.mdb" << 3500.0 << true << "岡部　英樹" << LongNote;
        QTest::newRow("large: last row") << "sensyu-jet4-large.mdb" << 3994.0 << true << "辻本　竜也" << "Ｓ Ｆ２";
        QTest::newRow("large: deleted") << "sensyu-jet4-large.mdb" << 4999.0 << false << "" << "";
        QTest::newRow("jet3 key") << "jet3-index-sample.mdb" << 12.0 << true << "" << "";
    }

    void seek()
    {
        QFETCH(QString, file);
        QFETCH(double, number);
        QFETCH(bool, found);
        QFETCH(QString, name);
        QFETCH(QString, note);
        // The jet3 sample holds other tables, so it is opened on Table3 keyed by id; every other
        // fixture uses Sensyu keyed by Touban.
        const bool jet3 = file.startsWith("jet3");
        NotesDatabase db(fixture(file), jet3 ? "Table3" : "Sensyu", jet3 ? "id" : "Touban");
        // seek and field are meaningful only after a successful refresh; on failure the database's
        // own error text is shown.
        QVERIFY2(db.refresh(), qPrintable(db.error()));
        QCOMPARE(db.seek(number), found);
        QCOMPARE(db.noMatch(), !found);
        if (found && !jet3) {
            QCOMPARE(shown(db.field("Namae")), name);
            QCOMPARE(shown(db.field("Tokucyo")), note);
            // Reading Touban back must give the number that was sought, also in the text-key
            // fixture, where numberOf has to parse the stored text.
            QCOMPARE(mirelda::notesdb::numberOf(db.field("Touban")), std::optional<double>(number));
        }
        if (jet3)
            QCOMPARE(shown(db.field("data")), QStringLiteral("bar12"));
        // moveFirst returns to row 0 whether the seek above hit or missed.
        db.moveFirst();
        QCOMPARE(db.currentRow(), 0);
    }

    // Blanks around the text and leading zeros still give a number; a word or an empty string
    // gives none.
    void numberOf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::addColumn<bool>("isNumber");
        QTest::newRow("digits") << "3001" << 3001.0 << true;
        QTest::newRow("blanks around") << " 3001 " << 3001.0 << true;
        QTest::newRow("leading zero") << "03001" << 3001.0 << true;
        QTest::newRow("word") << "abc" << 0.0 << false;
        QTest::newRow("empty") << "" << 0.0 << false;
    }

    void numberOf()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        QFETCH(bool, isNumber);
        const auto n = mirelda::notesdb::numberOf(Field(text));
        QCOMPARE(n.has_value(), isNumber);
        if (isNumber)
            QCOMPARE(*n, number);
        // A Field with no value never gives a number, whatever the text of the row.
        QVERIFY(!mirelda::notesdb::numberOf(Field()));
    }

    // Every one of the 2000 rows, spread over 18 pages, read as the rule that made them says.
    void largeTableWhole()
    {
        const QStringList S = QStringLiteral("青山 今井 内海 遠藤 岡部 川島 木下 久保 小池 斉藤 島田 杉浦 瀬戸 高木 千葉 辻本 寺西 中川 西村 野口 浜口 平野 松岡").split(u' ');
        const QStringList G = QStringLiteral("一郎 二郎 健太 翔太 大輔 拓也 直樹 和也 雄一 誠 亮 剛 学 聡 浩二 隆 修 徹 淳 博之 英樹 竜也 智也 祐介 賢治 昌弘 康平 陽介 光").split(u' ');
        const QStringList &C = NoteCodes;
        NotesDatabase db(fixture("sensyu-jet4-large.mdb"));
        QVERIFY(db.refresh());
        QCOMPARE(db.rowCount(), 2000);
        QSet<quint32> pages;
        for (int k = 0; k < 2000; ++k) {
            // Row k holds number 2001 + (7k mod 2000). Because 7 and 2000 share no factor, every
            // number from 2001 to 4000 appears once, e.g. k = 286 gives 2003.
            const int n = 2001 + (7 * k) % 2000;
            const int i = n - 2001;
            QStringList codes;
            // Each row has 1 to 3 codes, one more than i % 3, stepping 3 apart through the ten
            // NoteCodes; i = 2 gives C[2], C[5] and C[8].
            for (int j = 0; j <= i % 3; ++j)
                codes << C[(i + 3 * j) % 10];
            Field name = S[i % 23] + u'　' + G[i % 29];
            Field note = codes.join(u' ');
            // Three numbers break the rule: 2500 has a NULL name, 3000 an empty note and 3500 the
            // long note, the same rows the seek cases use.
            if (n == 2500)
                name = std::nullopt;
            if (n == 3000)
                note = QString("");
            if (n == 3500)
                note = LongNote;
            QCOMPARE(db.value(k, 0), Field(QString::number(n)));
            QCOMPARE(db.value(k, 1), name);
            QCOMPARE(db.value(k, 2), note);
            // The page of each row's location is collected, to check that the rows really span 18
            // pages.
            pages.insert(db.table()->rows[k].location.page);
        }
        QCOMPARE(pages.size(), 18);
    }

    void missingOrDamaged_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("missing") << "missing";
        QTest::newRow("empty file") << "empty";
        QTest::newRow("text file") << "text";
        QTest::newRow("cut inside a page") << "cut";
        QTest::newRow("cut before the data page") << "cut27";
        QTest::newRow("catalog page zeroed") << "zero2";
        QTest::newRow("table definition scrambled") << "scramble24";
        QTest::newRow("data page scrambled") << "scramble27";
        QTest::newRow("no table Sensyu") << "othertable";
        QTest::newRow("directory") << "directory";
    }

    // Each case builds a damaged copy of sensyu-jet4.mdb under the fixed name TOKUCYO9707.MDB,
    // whose name the error text must contain.
    void missingOrDamaged()
    {
        QFETCH(QString, damage);
        QTemporaryDir dir;
        QString path = dir.filePath("TOKUCYO9707.MDB");
        QByteArray bytes = bytesOf(fixture("sensyu-jet4.mdb"));
        // Overwrites a whole 4096-byte page with a fixed repeating pattern; pages are counted from
        // the start of the file.
        auto scramble = [&](int page) {
            for (int i = 0; i < 4096; ++i)
                bytes[page * 4096 + i] = char((i * 131 + 7) & 0xFF);
        };
        if (damage == "empty")
            bytes.clear();
        else if (damage == "text")
            bytes = "Touban,Namae,Tokucyo\n4012,a,b\n";
        else if (damage == "cut")
            bytes.truncate(5000);
        else if (damage == "cut27")
            bytes.truncate(27 * 4096);
        else if (damage == "zero2")
            bytes.replace(2 * 4096, 4096, QByteArray(4096, '\0'));
        else if (damage == "scramble24")
            scramble(24);
        else if (damage == "scramble27")
            scramble(27);
        else if (damage == "othertable")
            bytes = bytesOf(fixture("jet3-sample.mdb"));
        // A folder is made where the file should be; for "missing", nothing is created at the
        // path.
        if (damage == "directory") {
            QVERIFY(QDir(dir.path()).mkdir("TOKUCYO9707.MDB"));
        } else if (damage != "missing") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        NotesDatabase db(path);
        // After a failed refresh the database acts as empty: no rows, every seek misses and every
        // field has no value.
        QVERIFY(!db.refresh());
        QVERIFY(!db.error().isEmpty());
        QVERIFY(db.error().contains("TOKUCYO9707.MDB"));
        QCOMPARE(db.rowCount(), 0);
        QVERIFY(!db.seek(4012));
        QVERIFY(db.noMatch());
        QVERIFY(!db.field("Namae"));
        // Prints each failure message so the wording for every kind of damage can be read in the
        // test log.
        qInfo().noquote() << db.error();
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestNotesLookup)
#include "TestNotesLookup.moc"
