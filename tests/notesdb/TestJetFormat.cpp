// The page and row layout rules checked against every stored row of the fixtures.
#include "NotesFixtures.h"

#include "mirelda/notesdb/JetFormat.h"
#include "mirelda/notesdb/MdbReader.h"

#include <QSet>

using namespace mirelda::notesdb;
using namespace notesfixtures;

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows that the
// slot of the same name reads back with QFETCH.
class TestJetFormat : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        VERIFY_NOTES_FIXTURES();
    }

    // Each row names a fixture file, one table in it, and the exact number of rows readTable must
    // return for that table.
    void everyRowRebuildsToItsBytes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("rows");
        QTest::newRow("jet4 long key") << "sensyu-jet4.mdb" << "Sensyu" << 12;
        QTest::newRow("jet4 text key") << "sensyu-jet4-text.mdb" << "Sensyu" << 12;
        QTest::newRow("jet4 memo") << "sensyu-jet4-memo.mdb" << "Sensyu" << 12;
        QTest::newRow("jet4 six") << "sensyu-jet4-six.mdb" << "Sensyu" << 6;
        QTest::newRow("jet4 large") << "sensyu-jet4-large.mdb" << "Sensyu" << 2000;
        QTest::newRow("jet3 Table1") << "jet3-index-sample.mdb" << "Table1" << 4;
        QTest::newRow("jet3 Table3") << "jet3-index-sample.mdb" << "Table3" << 4;
        QTest::newRow("jet3 sample") << "jet3-sample.mdb" << "Table1" << 2;
    }

    // Deleted rows included: taking a row apart and putting it together must give its bytes.
    void everyRowRebuildsToItsBytes()
    {
        QFETCH(QString, file);
        QFETCH(QString, table);
        QFETCH(int, rows);
        // fixture is called twice, once for the parsed table and once for the raw file bytes, so
        // each page can be cut out of the file and checked on its own.
        const ReadResult read = readTable(fixture(file), table);
        QVERIFY2(read.table, qPrintable(read.error));
        QCOMPARE(read.table->rows.size(), rows);
        const QByteArray bytes = bytesOf(fixture(file));
        const jet::FileFormat format = read.table->format;
        // A set gives the distinct pages the rows sit on, so a page holding many rows is scanned
        // only once.
        QSet<quint32> pages;
        for (const TableRow &r : read.table->rows)
            pages.insert(r.location.page);
        int seen = 0;
        for (quint32 pg : pages) {
            // The page number is widened to qint64 before multiplying by the page size, so the
            // byte offset cannot overflow int on a large file; for example, page 27 at 4096 bytes
            // starts at 110592.
            const QByteArray page = bytes.mid(qint64(pg) * format.pageSize, format.pageSize);
            const auto dp = jet::readDataPage(format, page, nullptr);
            QVERIFY(dp);
            // Every visited page must point back to the same table definition page as the table
            // that was read.
            QCOMPARE(dp->tableDefPage, read.table->definition.page);
            // The loop walks every slot in the page's offset table, not only the rows the reader
            // returned.
            for (int slot = 0; slot < dp->offsets.size(); ++slot) {
                const QByteArray row = jet::rowBytes(format, page, slot);
                QString why;
                const auto parts = jet::parseRow(format.version, row, &why);
                QVERIFY2(parts, qPrintable(QStringLiteral("page %1 slot %2: %3").arg(pg).arg(slot).arg(why)));
                // value_or turns a failed build into an empty array, so the comparison fails
                // instead of dereferencing an empty optional.
                QCOMPARE(jet::buildRow(format.version, *parts).value_or(QByteArray()), row);
                // The same row put back gives the same page.
                jet::PageEditError err;
                QCOMPARE(jet::replaceRow(format, page, slot, row, &err).value_or(QByteArray()), page);
                ++seen;
            }
        }
        // The check is "at least" because a page can hold more slots than the table's row list
        // contains.
        QVERIFY(seen >= rows);
    }

    void encodeText_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("compressed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("latin compressed") << 4 << true << "4012" << QByteArray::fromHex("fffe34303132");
        QTest::newRow("two chars stay wide") << 4 << true << "ab" << QByteArray::fromHex("61006200");
        QTest::newRow("column without compression") << 4 << false << "abc" << QByteArray::fromHex("610062006300");
        QTest::newRow("japanese stays wide") << 4 << true << "Ｓ 初" << QByteArray::fromHex("33ff20001d52");
        QTest::newRow("empty") << 4 << true << "" << QByteArray();
        QTest::newRow("jet3 ascii") << 3 << false << "bar10" << QByteArray("bar10");
        QTest::newRow("jet3 cp932") << 3 << false << "日本Ｓ" << QByteArray::fromHex("93fa967b8272");
    }

    void encodeText()
    {
        QFETCH(int, version);
        QFETCH(bool, compressed);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        const auto encoded = jet::encodeText(version, compressed, text);
        QVERIFY(encoded);
        QCOMPARE(*encoded, bytes);
        // decodeText gets no compression flag, so it must tell compressed text from wide text from
        // the bytes alone.
        QCOMPARE(jet::decodeText(version, bytes), text);
    }

    void unstorableText()
    {
        QVERIFY(!jet::encodeText(3, false, QStringLiteral("한국")));
        // The explicit length of 3 keeps the embedded zero character, which compressed text
        // refuses to store.
        QVERIFY(!jet::encodeText(4, true, QString::fromUtf16(u"a\0b", 3)));
    }

    // Compressed text switches to two bytes a character after a zero byte and back.
    void decodeMixedCompression()
    {
        // The adjacent literals join into one hex string.
        QCOMPARE(jet::decodeText(4, QByteArray::fromHex("fffe4100" "1d52" "0042")), QStringLiteral("A初B"));
    }

    void growAndShrinkKeepOtherRows_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("change");
        QTest::newRow("first row longer") << 0 << 20;
        QTest::newRow("first row shorter") << 0 << -10;
        QTest::newRow("above the deleted row") << 3 << 7;
        QTest::newRow("below the deleted row") << 5 << -6;
        QTest::newRow("last row longer") << 12 << 30;
    }

    void growAndShrinkKeepOtherRows()
    {
        QFETCH(int, slot);
        QFETCH(int, change);
        // Version 4 with 4096-byte pages is given directly rather than read from the file header.
        const jet::FileFormat format{4, 4096};
        const QByteArray page = bytesOf(fixture("sensyu-jet4.mdb")).mid(27 * 4096, 4096);
        const auto before = jet::readDataPage(format, page, nullptr);
        QVERIFY(before);
        QByteArray row = jet::rowBytes(format, page, slot);
        // A positive change appends that many 'x' bytes, and a negative one trims the end, so -10
        // drops the last ten bytes.
        row = change > 0 ? row + QByteArray(change, 'x') : row.left(row.size() + change);
        jet::PageEditError err;
        const auto edited = jet::replaceRow(format, page, slot, row, &err);
        QVERIFY(edited);
        const auto after = jet::readDataPage(format, *edited, nullptr);
        QVERIFY(after);
        QCOMPARE(after->offsets.size(), before->offsets.size());
        // Free space moves by exactly the size change, so growing a row by 20 leaves 20 fewer free
        // bytes.
        QCOMPARE(after->freeSpace, before->freeSpace - change);
        for (int i = 0; i < before->offsets.size(); ++i) {
            // Only the low 13 bits (0x1FFF) hold a row position; the bits under 0xE000 must come
            // through the move unchanged.
            QCOMPARE(after->offsets[i] & 0xE000, before->offsets[i] & 0xE000);
            if (i == slot)
                QCOMPARE(jet::rowBytes(format, *edited, i), row);
            else
                QCOMPARE(jet::rowBytes(format, *edited, i), jet::rowBytes(format, page, i));
        }
        const int low = after->offsets.last() & 0x1FFF;
        // The free space is the gap between the header and the lowest row. With 13 slots, the
        // header plus offsets end at 14 + 26 = 40, so a lowest row at 1000 leaves 960 free.
        QCOMPARE(after->freeSpace, low - (14 + 2 * int(after->offsets.size())));
    }

    void rowThatDoesNotFitIsRefused()
    {
        const jet::FileFormat format{4, 4096};
        const QByteArray page = bytesOf(fixture("sensyu-jet4-large.mdb")).mid(27 * 4096, 4096);
        const auto dp = jet::readDataPage(format, page, nullptr);
        // This page has exactly 9 free bytes, so growing row 0 by 9 fits and growing it by 10 is
        // refused with NoRoom.
        QCOMPARE(dp->freeSpace, 9);
        jet::PageEditError err;
        const QByteArray row = jet::rowBytes(format, page, 0);
        QVERIFY(jet::replaceRow(format, page, 0, row + QByteArray(9, 'x'), &err));
        QVERIFY(!jet::replaceRow(format, page, 0, row + QByteArray(10, 'x'), &err));
        QCOMPARE(err, jet::PageEditError::NoRoom);
    }

    void jet3RowsStayBelow256Bytes()
    {
        jet::RowParts parts;
        parts.columnCount = 2;
        parts.head = QByteArray::fromHex("020a000000");
        parts.nullMask = QByteArray::fromHex("03");
        parts.varValues = {QByteArray(240, 'a')};
        // The 5-byte head and 1-byte mask with 240 value bytes make 246 bytes, which is accepted;
        // 251 value bytes already make 257, past the Jet 3 limit.
        QVERIFY(jet::buildRow(3, parts));
        parts.varValues = {QByteArray(251, 'a')};
        QVERIFY(!jet::buildRow(3, parts));
    }

    void memoStorage()
    {
        QCOMPARE(jet::memoStorage(jet::inlineMemo("ab")), jet::MemoStorage::Inline);
        // An empty memo built by inlineMemo is still classed as inline.
        QCOMPARE(jet::memoStorage(jet::inlineMemo({})), jet::MemoStorage::Inline);
        QCOMPARE(jet::memoStorage(QByteArray::fromHex("f4010040001d000000000000")), jet::MemoStorage::LongValuePage);
        QCOMPARE(jet::memoStorage(QByteArray::fromHex("0400")), jet::MemoStorage::Damaged);
    }

    void detectFormat()
    {
        QCOMPARE(jet::detectFormat(bytesOf(fixture("sensyu-jet4.mdb")).left(128))->version, 4);
        // The Jet 3 fixture uses 2048-byte pages, against 4096 for Jet 4.
        QCOMPARE(jet::detectFormat(bytesOf(fixture("jet3-sample.mdb")).left(128))->pageSize, 2048);
        QByteArray ace = bytesOf(fixture("sensyu-jet4.mdb")).left(128);
        // The size of 16 is passed so that the trailing zero byte is copied into the header too.
        ace.replace(4, 16, QByteArray("Standard ACE DB\0", 16));
        ace[0x14] = 2;
        // The changed header is still recognised, but the format it yields reports that it cannot
        // be edited.
        QVERIFY(!jet::detectFormat(ace)->editable());
        // Bytes without any known signature give no format at all.
        QVERIFY(!jet::detectFormat(QByteArray(128, 'x')));
    }
};

// QTEST_GUILESS_MAIN builds main with a QCoreApplication, so the tests need no GUI.
QTEST_GUILESS_MAIN(TestJetFormat)
#include "TestJetFormat.moc"
