// Notes that outgrow their page: the row moves to another page and its slot points there.
// Checked with libmdb, mdb-export, a walk over the raw pages that follows the pointers as an
// index lookup does, and the bytes of every page.
#include "NotesFixtures.h"

#include "mirelda/notesdb/InPlaceUpdater.h"
#include "mirelda/notesdb/JetFormat.h"
#include "mirelda/notesdb/JetOverflow.h"
#include "mirelda/notesdb/NotesDatabase.h"

#include <QtEndian>

#include <map>
#include <set>

using namespace mirelda::notesdb;
using namespace notesfixtures;

namespace {

quint16 u16(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 u32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

struct Format {
    int pageSize;
    int rowCountAt;
};

Format formatOf(const QByteArray &file)
{
    return file.at(0x14) == 0 ? Format{2048, 8} : Format{4096, 12};
}

// One slot of a data page as stored.
struct Slot {
    quint16 entry = 0;
    QByteArray bytes;
};

// The entries of a data page of the table whose definition is on `tableDef`; empty for any other page.
QList<Slot> slotsOf(const QByteArray &file, quint32 page, quint32 tableDef)
{
    const Format f = formatOf(file);
    const QByteArray p = file.mid(qsizetype(page) * f.pageSize, f.pageSize);
    if (p.size() != f.pageSize || p.at(0) != 1 || u32(p, 4) != tableDef)
        return {};
    QList<Slot> out;
    int end = f.pageSize;
    const int count = u16(p, f.rowCountAt);
    for (int i = 0; i < count; ++i) {
        const quint16 entry = u16(p, f.rowCountAt + 2 + 2 * i);
        const int start = entry & 0x1FFF;
        out.append(Slot{entry, p.mid(start, end - start)});
        end = start;
    }
    return out;
}

// Free space as the page header says and as its rows leave it.
std::pair<int, int> freeSpaceOf(const QByteArray &file, quint32 page)
{
    const Format f = formatOf(file);
    const QByteArray p = file.mid(qsizetype(page) * f.pageSize, f.pageSize);
    const int count = u16(p, f.rowCountAt);
    const int low = count ? u16(p, f.rowCountAt + 2 * count) & 0x1FFF : f.pageSize;
    return {u16(p, 2), low - (f.rowCountAt + 2 + 2 * count)};
}

// The table's rows the way an index lookup reaches them: by the slot the index holds, through its
// overflow pointer where it has one. Each moved row must be pointed at exactly once.
std::map<RowLocation, QByteArray> rowsByIndexedSlot(const QByteArray &file, quint32 tableDef, QString *fault)
{
    const Format f = formatOf(file);
    std::map<RowLocation, QByteArray> out;
    std::map<RowLocation, int> moved; // how often each moved row is pointed at
    const quint32 pages = quint32(file.size() / f.pageSize);
    for (quint32 page = 1; page < pages; ++page) {
        const QList<Slot> entries = slotsOf(file, page, tableDef);
        for (int i = 0; i < entries.size(); ++i) {
            const quint16 flags = entries[i].entry & 0xC000;
            if (flags == 0x8000)
                moved.emplace(RowLocation{page, quint16(i)}, 0);
        }
    }
    for (quint32 page = 1; page < pages; ++page) {
        const QList<Slot> entries = slotsOf(file, page, tableDef);
        for (int i = 0; i < entries.size(); ++i) {
            const quint16 flags = entries[i].entry & 0xC000;
            if (flags == 0) {
                out[RowLocation{page, quint16(i)}] = entries[i].bytes;
            } else if (flags == 0x4000) {
                const QByteArray &ptr = entries[i].bytes;
                const RowLocation to{u32(ptr, 0) >> 8, quint8(ptr.at(0))};
                const QList<Slot> there = slotsOf(file, to.page, tableDef);
                if (ptr.size() < 4 || to.slot >= there.size() || (there[to.slot].entry & 0xC000) != 0x8000) {
                    *fault = QStringLiteral("slot %1/%2 points nowhere").arg(page).arg(i);
                    return {};
                }
                ++moved[to];
                out[RowLocation{page, quint16(i)}] = there[to.slot].bytes;
            }
        }
    }
    for (const auto &[at, times] : moved)
        if (times != 1)
            *fault = QStringLiteral("moved row %1/%2 is pointed at %3 times").arg(at.page).arg(at.slot).arg(times);
    return out;
}

// The fields of a stored row, decoded by column number.
QList<Field> fieldsOf(const TableData &t, const QByteArray &row)
{
    const auto parts = jet::parseRow(t.format.version, row, nullptr);
    QList<Field> out;
    if (!parts)
        return out;
    for (const jet::ColumnDef &col : t.definition.columns) {
        if (parts->isNull(col.number)) {
            out << Field();
        } else if (col.isFixed()) {
            out << QString::number(qint32(u32(parts->head, (t.format.version == 3 ? 1 : 2) + col.fixedOffset)));
        } else {
            out << jet::decodeText(t.format.version, parts->varValues.value(col.varIndex));
        }
    }
    return out;
}

// Whether the database's own map of pages (page 1, row 0, a map kept in the row) lists `page` as free.
bool freeInDatabaseMap(const QByteArray &file, quint32 page)
{
    const QList<Slot> rows = slotsOf(file, 1, 1);
    const QByteArray &map = rows.value(0).bytes;
    if (map.size() < 5 || map.at(0) != 0 || page < u32(map, 1))
        return false;
    const quint32 bit = page - u32(map, 1);
    return bit / 8 + 5 < quint32(map.size()) && (quint8(map.at(5 + bit / 8)) & (1 << (bit % 8)));
}

// Fills a data page with a deleted row until `leave` bytes are free, as a page looks after a
// long row was deleted.
void fillPage(const QString &path, quint32 page, int leave)
{
    QByteArray file = bytesOf(path);
    const Format f = formatOf(file);
    QByteArray p = file.mid(qsizetype(page) * f.pageSize, f.pageSize);
    const int count = u16(p, f.rowCountAt);
    const int low = count ? u16(p, f.rowCountAt + 2 * count) & 0x1FFF : f.pageSize;
    const int tableEnd = f.rowCountAt + 2 + 2 * (count + 1);
    const int size = low - tableEnd - leave;
    QVERIFY(size > 0);
    p.replace(low - size, size, QByteArray(size, 'x'));
    qToLittleEndian<quint16>(quint16(count + 1), p.data() + f.rowCountAt);
    qToLittleEndian<quint16>(quint16((low - size) | 0xC000), p.data() + f.rowCountAt + 2 + 2 * count);
    qToLittleEndian<quint16>(quint16(leave), p.data() + 2);
    file.replace(qsizetype(page) * f.pageSize, f.pageSize, p);
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(out.write(file), file.size());
}

// mdb-export's rows keyed by their first field, which is unique in the tables used here.
std::map<QString, QStringList> exportedByKey(const QString &path, const QString &table)
{
    std::map<QString, QStringList> out;
    const QList<QStringList> rows = mdbExport(path, table);
    for (qsizetype i = 1; i < rows.size(); ++i)
        out[rows[i].value(0)] = rows[i];
    return out;
}

} // namespace

class TestNotesOverflow : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    TableData open(const QString &file, const QString &table, QString *path, const QString &as = QString())
    {
        *path = copyOf(dir_, file, as);
        QFile::remove(backupPath(*path));
        testing::forgetBackups();
        const ReadResult r = readTable(*path, table);
        return r.table.value_or(TableData());
    }

    // Slots added to the table's pages since `original` whose moved row was moved again.
    static int movedAgain(const QByteArray &original, const QByteArray &now, quint32 tableDef)
    {
        int n = 0;
        const int ps = formatOf(now).pageSize;
        for (quint32 page = 1; page < quint32(now.size() / ps); ++page) {
            const QList<Slot> added = slotsOf(now, page, tableDef);
            for (qsizetype i = slotsOf(original, page, tableDef).size(); i < added.size(); ++i)
                n += (added[i].entry & 0xC000) == 0xC000 ? 1 : 0;
        }
        return n;
    }

    // Everything a reader can see of the file after `edits`, against the file before them.
    void checkFile(const QString &path, const QByteArray &original, const TableData &before, const TableData &expected,
                   const QSet<int> &editedRows)
    {
        const QByteArray now = bytesOf(path);
        const int ps = before.format.pageSize;
        const quint32 tdef = before.definition.page;

        // libmdb reads every row, each row keeping the slot the index points to.
        const ReadResult reread = readTable(path, before.name);
        QVERIFY2(reread.table, qPrintable(reread.error));
        QCOMPARE(reread.table->rows, expected.rows);

        // Following the pointers from the indexed entries gives the same rows.
        QString fault;
        const auto walked = rowsByIndexedSlot(now, tdef, &fault);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(qsizetype(walked.size()), expected.rows.size());
        for (const TableRow &row : expected.rows) {
            const auto it = walked.find(row.location);
            QVERIFY(it != walked.end());
            QCOMPARE(fieldsOf(before, it->second), row.fields);
        }

        // mdb-export prints every row once, with the new values.
        const auto exportedNow = exportedByKey(path, before.name);
        QCOMPARE(exportedNow.size(), size_t(expected.rows.size()));
        for (qsizetype i = 0; i < expected.rows.size(); ++i) {
            const TableRow &row = expected.rows[i];
            const auto it = exportedNow.find(row.fields[0].value_or(QString()));
            QVERIFY(it != exportedNow.end());
            for (qsizetype c = 0; c < row.fields.size(); ++c)
                if (before.definition.columns[c].isText())
                    QCOMPARE(it->second.value(c), row.fields[c].value_or(QString()));
        }

        // Bytes: the pages of other tables, the indexes and the table definition are untouched;
        // on the table's own pages every row that was not edited keeps its slot, flags and bytes.
        QVERIFY(now.size() >= original.size());
        QCOMPARE(now.size() % ps, 0);
        std::set<RowLocation> editedSlots;
        for (int r : editedRows)
            editedSlots.insert(before.rows[r].location);
        const quint32 oldPages = quint32(original.size() / ps);
        const QSet<quint32> maps = {1, jet::pointerFromStored(before.definition.ownedPagesMap).page,
                                    jet::pointerFromStored(before.definition.freePagesMap).page};
        for (quint32 page = 0; page < oldPages; ++page) {
            const QByteArray was = original.mid(qsizetype(page) * ps, ps), is = now.mid(qsizetype(page) * ps, ps);
            const QList<Slot> oldSlots = slotsOf(original, page, tdef);
            if (oldSlots.isEmpty()) {
                if (was != is && !maps.contains(page) && !(was.at(0) == 0x05 && is.at(0) == 0x05))
                    QFAIL(qPrintable(QStringLiteral("page %1 changed").arg(page)));
                continue;
            }
            const QList<Slot> newSlots = slotsOf(now, page, tdef);
            QVERIFY(newSlots.size() >= oldSlots.size());
            const auto [stated, left] = freeSpaceOf(now, page);
            QCOMPARE(stated, left);
            for (int i = 0; i < newSlots.size(); ++i) {
                const RowLocation at{page, quint16(i)};
                if (i >= oldSlots.size()) {
                    QVERIFY(newSlots[i].entry & 0x8000); // rows moved here are passed over by a scan
                } else if (editedSlots.count(at)) {
                    const quint16 flags = newSlots[i].entry & 0xC000;
                    QVERIFY(flags == 0 || (flags == 0x4000 && newSlots[i].bytes.size() == 4));
                } else {
                    QCOMPARE(newSlots[i].entry & 0xE000, oldSlots[i].entry & 0xE000);
                    QCOMPARE(newSlots[i].bytes, oldSlots[i].bytes);
                }
            }
        }
        QVERIFY(freeInDatabaseMap(original, oldPages)); // the first page past the end was free
        for (quint32 page = oldPages; page < quint32(now.size() / ps); ++page) {
            QVERIFY2(!freeInDatabaseMap(now, page), "an added page is no longer offered as free");
            const QList<Slot> added = slotsOf(now, page, tdef);
            QVERIFY(!added.isEmpty());
            for (const Slot &s : added)
                QVERIFY(s.entry & 0x8000);
            const auto [stated, left] = freeSpaceOf(now, page);
            QCOMPARE(stated, left);
        }
    }

    // Adds `more` to the field through the updater; true when it was written and the table it
    // read back is the expected one.
    bool lengthen(TableData *now, TableData *expected, QSet<int> *edited, int row, int column, const QString &more)
    {
        const QString longer = now->rows[row].fields[column].value_or(QString()) + more;
        const UpdateResult result = updateTextField(*now, now->rows[row], column, longer);
        if (!result.ok()) {
            qWarning("row %d: %s", row, qPrintable(result.message));
            return false;
        }
        expected->rows.setField(row, column, longer);
        *now = *result.table;
        edited->insert(row);
        return now->rows == expected->rows;
    }

private slots:
    void initTestCase()
    {
        VERIFY_NOTES_FIXTURES();
        QVERIFY(dir_.isValid());
    }

    void cleanup() { testing::setAfterWriteHook({}); }

    // Sixty racers on full pages get longer notes, a third of them twice.
    void longerNotesOnFullPagesJet4()
    {
        QString path;
        const TableData before = open("sensyu-jet4-large.mdb", "Sensyu", &path);
        QCOMPARE(before.rows.size(), 2000);
        const QByteArray original = bytesOf(path);
        const int note = before.columnIndex("Tokucyo");
        TableData expected = before;
        QSet<int> edited;
        TableData now = before;
        QList<int> rows;
        for (int k = 0; k < 60; ++k)
            rows << 5 + 33 * k;
        for (int r : std::as_const(rows)) {
            const auto [stated, left] = freeSpaceOf(original, before.rows[r].location.page);
            QVERIFY2(stated == left && (stated < 40 || stated > 400), "a full page, or one of the two with room");
            QVERIFY(lengthen(&now, &expected, &edited, r, note, QString(" Ｓ").repeated(10)));
        }
        int twice = 0;
        for (qsizetype k = 0; k < rows.size(); k += 3) {
            QVERIFY(lengthen(&now, &expected, &edited, rows[k], note, " ＺｍＳ Ｍ"));
            ++twice;
        }
        QCOMPARE(twice, 20);
        QVERIFY(movedAgain(original, bytesOf(path), before.definition.page) > 0);
        QVERIFY(edited.size() >= 50);
        checkFile(path, original, before, expected, edited);
        QCOMPARE(bytesOf(backupPath(path)), original);
        // Rows went to other pages with room, and to pages added to the file when those were full.
        QVERIFY(bytesOf(path).size() > original.size());
    }

    void longerNotesOnFullPagesJet3_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("page");
        QTest::newRow("Table3") << "Table3" << 26;
        QTest::newRow("Table2") << "Table2" << 22;
    }

    // Every row of a full Jet 3 page grows past it, then grows again; the page the rows went to
    // is then filled too, so that a moved row has to move once more.
    void longerNotesOnFullPagesJet3()
    {
        QFETCH(QString, table);
        QFETCH(int, page);
        QString path = copyOf(dir_, "jet3-index-sample.mdb");
        fillPage(path, quint32(page), 3);
        QFile::remove(backupPath(path));
        testing::forgetBackups();
        const TableData before = readTable(path, table).table.value_or(TableData());
        QVERIFY(!before.rows.isEmpty());
        const QByteArray original = bytesOf(path);
        const int data = before.columnIndex("data");
        TableData now = before, expected = before;
        QSet<int> edited;
        const QStringList growth = {"-longer", "+日本語", "-and longer again"};
        for (int round = 0; round < growth.size(); ++round) {
            if (round == 2) {
                // The rows moved to one added page; fill it, as other inserts would.
                const int ps = before.format.pageSize;
                const quint32 added = quint32(original.size() / ps);
                QCOMPARE(bytesOf(path).size(), original.size() + ps);
                fillPage(path, added, 2);
                now = readTable(path, table).table.value_or(TableData());
                QCOMPARE(now.rows, expected.rows);
            }
            for (int r = 0; r < before.rows.size(); ++r)
                QVERIFY(lengthen(&now, &expected, &edited, r, data, growth[round]));
        }
        QCOMPARE(bytesOf(path).size(), original.size() + 2 * before.format.pageSize);
        QCOMPARE(movedAgain(original, bytesOf(path), before.definition.page), int(before.rows.size()));
        checkFile(path, original, before, expected, edited);
    }

    // A moved row that gets shorter stays where it is; its indexed slot still points at it.
    void movedRowRewrittenAtItsPlace()
    {
        QString path;
        TableData t = open("sensyu-jet4-large.mdb", "Sensyu", &path);
        const int note = t.columnIndex("Tokucyo");
        const int r = 0; // page 27, 9 bytes free
        UpdateResult result = updateTextField(t, t.rows[r], note, QString("ＺｍＳ Ｚｍ ＺＭ Ｓ Ｍ"));
        QVERIFY2(result.ok(), qPrintable(result.message));
        const QByteArray afterMove = bytesOf(path);
        const QList<Slot> header = slotsOf(afterMove, 27, t.definition.page);
        QCOMPARE(header[0].entry & 0xC000, 0x4000);
        QCOMPARE(header[0].bytes.size(), 4);
        const quint32 target = u32(header[0].bytes, 0) >> 8;
        QVERIFY(target != 27);

        t = *result.table;
        result = updateTextField(t, t.rows[r], note, QString("初"));
        QVERIFY2(result.ok(), qPrintable(result.message));
        const QByteArray afterShorter = bytesOf(path);
        QCOMPARE(afterShorter.size(), afterMove.size());
        const int ps = 4096;
        for (quint32 p = 0; p < quint32(afterMove.size() / ps); ++p)
            if (p != target)
                QCOMPARE(afterShorter.mid(p * ps, ps), afterMove.mid(p * ps, ps));
        QCOMPARE(result.table->rows[r].location, (RowLocation{27, 0}));
        QCOMPARE(result.table->rows[r].fields[note], Field(QString("初")));
    }

    void failedCheckAfterMoveRestores_data()
    {
        QTest::addColumn<bool>("inAddedPage");
        QTest::newRow("a page the write did not touch") << false;
        QTest::newRow("the added page") << true;
    }

    // A check that fails after an overflow write takes back every page it changed and cuts off
    // the one it added; a byte changed since in the added page leaves the file as it is.
    void failedCheckAfterMoveRestores()
    {
        QFETCH(bool, inAddedPage);
        QString path;
        open("jet3-index-sample.mdb", "Table3", &path);
        fillPage(path, 26, 3);
        const TableData full = readTable(path, "Table3").table.value_or(TableData());
        const QByteArray original = bytesOf(path);
        QByteArray damaged;
        testing::setAfterWriteHook([&](const QString &p) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(inAddedPage ? f.size() - 10 : 3 * 2048 + 100);
            f.write("zz");
            f.close();
            damaged = bytesOf(p);
        });
        const UpdateResult r = updateTextField(full, full.rows[1], 1, QString("bar11 and then some"));
        testing::setAfterWriteHook({});
        QVERIFY(!r.message.isEmpty());
        if (inAddedPage) {
            QCOMPARE(r.status, UpdateStatus::RestoreFailed);
            QCOMPARE(bytesOf(path), damaged);
        } else {
            QCOMPARE(r.status, UpdateStatus::Restored);
            QByteArray expected = original;
            expected.replace(3 * 2048 + 100, 2, "zz");
            QCOMPARE(bytesOf(path), expected);
        }
    }

    // When the database's own map of pages in use cannot take a page added to the file, nothing
    // is written: another program would take that page for free.
    void noPageCanBeAdded()
    {
        QString path;
        open("jet3-index-sample.mdb", "Table3", &path);
        fillPage(path, 26, 3);
        {
            // The map on page 1, row 0, starts at page 0; moved past the file's end it no longer
            // covers the page that would be added.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const QByteArray page1 = bytesOf(path).mid(2048, 2048);
            const int start = u16(page1, 10) & 0x1FFF;
            QVERIFY(f.seek(2048 + start + 1));
            QCOMPARE(f.write(QByteArray("\x00\x10\x00\x00", 4)), 4);
        }
        const TableData full = readTable(path, "Table3").table.value_or(TableData());
        QCOMPARE(full.rows.size(), 4);
        const QByteArray original = bytesOf(path);
        const UpdateResult r = updateTextField(full, full.rows[0], 1, QString("bar10 and then some"));
        QCOMPARE(r.status, UpdateStatus::NoRoom);
        QCOMPARE(r.message, QString("この値を書く場所をファイルの中に用意できません。短くしてください。"));
        QCOMPARE(bytesOf(path), original);
        QVERIFY(!QFile::exists(backupPath(path)));
    }

    void damagedPointerIsReported_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("points past the end") << 1 << QByteArray("\xFF\xFF\xFF", 3);
        QTest::newRow("points at another row") << 0 << QByteArray("\x00", 1);
    }

    // A pointer that does not lead to its moved row: the file is reported damaged, never read wrong.
    void damagedPointerIsReported()
    {
        QFETCH(int, byte);
        QFETCH(QByteArray, value);
        QString path;
        const TableData t = open("sensyu-jet4-large.mdb", "Sensyu", &path);
        QVERIFY(updateTextField(t, t.rows[0], 2, QString("ＺｍＳ Ｚｍ ＺＭ Ｓ Ｍ")).ok());
        QByteArray file = bytesOf(path);
        const QByteArray page = file.mid(27 * 4096, 4096);
        const int start = u16(page, 14) & 0x1FFF;
        QCOMPARE(u16(page, 14) & 0xC000, 0x4000);
        file.replace(27 * 4096 + start + byte, value.size(), value);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(file);
        f.close();
        const ReadResult r = readTable(path, "Sensyu");
        QVERIFY(!r.table);
        QVERIFY2(r.error.contains("壊れている"), qPrintable(r.error));
        const UpdateResult u = updateTextField(t, t.rows[1], 2, QString("Ｓ"));
        QCOMPARE(u.status, UpdateStatus::Damaged);
        QCOMPARE(bytesOf(path), file);
    }

    // How many racers can take twenty more characters: all but the one whose note would pass
    // the column's 255 characters.
    void everyRacerTakesTwentyMoreCharacters()
    {
        const QByteArray file = bytesOf(fixture("sensyu-jet4-large.mdb"));
        const TableData t = readTable(fixture("sensyu-jet4-large.mdb"), "Sensyu").table.value_or(TableData());
        QCOMPARE(t.rows.size(), 2000);
        const int note = t.columnIndex("Tokucyo");
        int fits = 0;
        QStringList refused;
        for (const TableRow &row : t.rows) {
            const QString longer = row.fields[note].value_or(QString()) + QString(" Ｓ").repeated(10);
            const UpdateResult r = planTextField(t, file, row, note, longer);
            if (r.ok())
                ++fits;
            else
                refused << row.fields[0].value_or(QString()) + ": " + r.message;
        }
        qInfo("%d of %d racers can take 20 more characters", fits, int(t.rows.size()));
        QCOMPARE(refused, QStringList{"3500: 「Tokucyo」は 255 文字までです。"});
        QCOMPARE(fits, 1999);
    }

    void unstorableCharacterRefusedBeforeWriting_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("value");
        QTest::newRow("jet4: emoji") << "sensyu-jet4.mdb" << "Sensyu" << 2 << "😀Ｓ";
        QTest::newRow("jet4: emoji in a latin note") << "sensyu-jet4.mdb" << "Sensyu" << 1 << "abc😀";
        QTest::newRow("jet4: lone surrogate") << "sensyu-jet4-large.mdb" << "Sensyu" << 2 << QString(QChar(0xD83D)) + "Ｓ";
        QTest::newRow("jet3: emoji") << "jet3-index-sample.mdb" << "Table3" << 1 << "😀";
        QTest::newRow("jet3: hangul") << "jet3-index-sample.mdb" << "Table3" << 1 << "한";
    }

    void unstorableCharacterRefusedBeforeWriting()
    {
        QFETCH(QString, file);
        QFETCH(QString, table);
        QFETCH(int, column);
        QFETCH(QString, value);
        QString path;
        const TableData t = open(file, table, &path);
        const QByteArray original = bytesOf(path);
        bool wrote = false;
        testing::setAfterWriteHook([&wrote](const QString &) { wrote = true; });
        const UpdateResult r = updateTextField(t, t.rows[0], column, value);
        QCOMPARE(r.status, UpdateStatus::Unencodable);
        QCOMPARE(r.message, QStringLiteral("「%1」に保存できない文字が含まれています。").arg(t.definition.columns[column].name));
        QVERIFY(!wrote);
        QCOMPARE(bytesOf(path), original);
        QVERIFY(!QFile::exists(backupPath(path)));
    }

    // A database path that is a folder says so.
    void folderInPlaceOfTheDatabase()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("TOKUCYO9707.MDB");
        QVERIFY(QDir().mkdir(path));
        const ReadResult r = readTable(path, "Sensyu");
        QVERIFY(!r.table);
        QCOMPARE(r.error, QStringLiteral("「TOKUCYO9707.MDB」はフォルダなので、データベースとして開けません。"));
    }
};

QTEST_GUILESS_MAIN(TestNotesOverflow)
#include "TestNotesOverflow.moc"
