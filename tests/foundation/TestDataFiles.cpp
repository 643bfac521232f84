// The shared files byte by byte: record layout, short and missing files, one-row writes.
#include <TestSupport.h>
#include <DataFolder.h>
#include <RecordFile20.h>
#include <Tables.h>
#include <platform/Runtime.h>

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QtEndian>
#include <cstring>

using namespace tables;

class TestDataFiles : public QObject {
    Q_OBJECT
private slots:
    void cardRecordBytes();
    void shortCardFile();
    void missingFileIsCreatedEmpty();
    void oneRowIntoNewFile();
    void wholeTableKeepsReservedRows();
    void longerFileIsNotTruncated();
    void partialLastRecordReadsZero();
    void snRecordsAreRawBytes();
    void digitSum_data();
    void digitSum();
    void bothSpellingsReachOneFile();
    void existingFileOfOtherCaseIsTheSame();
    void folderThatCannotBeMadeEndsWithMessage();
};

// A card table is 13 races by 6 boats, written as 78 records of 20 bytes. Each record is a
// little-endian float followed by 16 zero bytes. Race 2, boat 3 is record (2-1)*6+3 = 9, at byte
// 8*20 = 160. Race 13, boat 6 is record 78, the last one.
void TestDataFiles::cardRecordBytes()
{
    testsupport::DataDir dir;
    CardTable t;
    t.at(2, 3) = 52.5f;  // record 9
    t.at(13, 6) = 4321;  // record 78
    writeCardTable(TaijiyuuFile, t);
    const QByteArray b = dir.bytes("Taijiyuu.Text");
    QCOMPARE(b.size(), 78 * 20);
    float v;
    quint32 bits = qFromLittleEndian<quint32>(b.constData() + 8 * 20);
    // The bits are copied into the float with memcpy instead of a pointer cast.
    std::memcpy(&v, &bits, 4);
    QCOMPARE(v, 52.5f);
    QCOMPARE(b.mid(8 * 20 + 4, 16), QByteArray(16, '\0'));
    QCOMPARE(dir.single("Taijiyuu.Text", 78), 4321.0f);
    // Each record n holds race (n-1) div 6 + 1, boat (n-1) mod 6 + 1.
    for (int n = 1; n <= 78; ++n) {
        const float expected = t.at((n - 1) / 6 + 1, (n - 1) % 6 + 1);
        QCOMPARE(dir.single("Taijiyuu.Text", n), expected);
    }
    QCOMPARE(readCardTable(TaijiyuuFile).at(2, 3), 52.5f);
}

// A 200-byte file holds 10 records. It fills race 1, and boats 1 to 4 of race 2. Everything after
// that reads as zero, and the file is not padded.
void TestDataFiles::shortCardFile()
{
    testsupport::DataDir dir;
    std::vector<float> ten;
    for (int i = 1; i <= 10; ++i)
        ten.push_back(float(i));
    dir.writeSingles("Touban.Text", ten);
    const CardTable t = readCardTable(ToubanFile);
    for (int boat = 1; boat <= 6; ++boat)
        QCOMPARE(t.at(1, boat), float(boat));
    for (int boat = 1; boat <= 4; ++boat)
        QCOMPARE(t.at(2, boat), float(6 + boat));
    QCOMPARE(t.at(2, 5), 0.0f);
    QCOMPARE(t.at(2, 6), 0.0f);
    QCOMPARE(t.at(13, 1), 0.0f);
    QCOMPARE(dir.bytes("Touban.Text").size(), 200); // reading never changes a file
}

// Reading a missing SN file creates it with zero bytes. Each of the 13 entries then reads as six
// spaces.
void TestDataFiles::missingFileIsCreatedEmpty()
{
    testsupport::DataDir dir;
    const SnTable sn = readSnTable(SNFile);
    QVERIFY(dir.exists("SN.Text"));
    QCOMPARE(dir.bytes("SN.Text").size(), 0);
    for (int r = 1; r <= 13; ++r)
        QCOMPARE(sn.v[size_t(r)], std::string("      "));
}

// A row here occupies seven records, of which a row save writes fields 1 to 6. Row 5 is records
// (5-1)*7+1 = 29 through 34, so the new file grows to 34 records, with records 1 to 28 filled with
// zeros. Row 2 is records 8 to 13, which is why only bytes 140 to 259 may change.
void TestDataFiles::oneRowIntoNewFile()
{
    testsupport::DataDir dir;
    NouriyokuTable t;
    for (int f = 1; f <= 7; ++f)
        t.at(5, f) = float(f * 10);
    writeNouriyokuRow(NouriyokuRowFile, t, 5);
    const QByteArray b = dir.bytes("Nouriyoku.Text");
    QCOMPARE(b.size(), 34 * 20); // records 29..34 written, 1..28 filled with zeros
    const NouriyokuTable back = readNouriyoku(NouriyokuReadFile);
    for (int row = 1; row <= 4; ++row)
        for (int f = 1; f <= 7; ++f)
            QCOMPARE(back.at(row, f), 0.0f);
    for (int f = 1; f <= 6; ++f)
        QCOMPARE(back.at(5, f), float(f * 10));
    QCOMPARE(back.at(5, 7), 0.0f); // field 7 is not part of a row save

    // A second row save touches only its own six records.
    const QByteArray before = dir.bytes("Nouriyoku.Text");
    t.at(2, 1) = 3001;
    writeNouriyokuRow(NouriyokuRowFile, t, 2);
    const QByteArray after = dir.bytes("Nouriyoku.Text");
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.left(7 * 20), before.left(7 * 20));
    QCOMPARE(after.mid(13 * 20), before.mid(13 * 20));
}

// 490 records make 70 rows of 7. Reading NouriyokuRows rows and writing the table back keeps rows
// 65 to 70 byte for byte, from record (65-1)*7+1 = 449 at offset 448*20. The size stays 490*20 =
// 9800.
void TestDataFiles::wholeTableKeepsReservedRows()
{
    testsupport::DataDir dir;
    std::vector<float> all;
    for (int i = 1; i <= 490; ++i)
        all.push_back(float(i) + 0.25f);
    dir.writeSingles("Nouriyoku.Text", all);
    const QByteArray before = dir.bytes("Nouriyoku.Text");
    NouriyokuTable t = readNouriyoku(NouriyokuReadFile, NouriyokuRows);
    t.at(1, 1) = 9999;
    writeNouriyoku(NouriyokuReadFile, t);
    const QByteArray after = dir.bytes("Nouriyoku.Text");
    QCOMPARE(after.size(), 9800);
    QCOMPARE(after.mid(448 * 20), before.mid(448 * 20)); // rows 65..70
    QCOMPARE(dir.single("Nouriyoku.Text", 1), 9999.0f);
}

// A write of the coefficient table leaves records past the table in place. The 30-record file
// stays 600 bytes, and record 25 keeps 25.
void TestDataFiles::longerFileIsNotTruncated()
{
    testsupport::DataDir dir;
    std::vector<float> thirty;
    for (int i = 1; i <= 30; ++i)
        thirty.push_back(float(i));
    dir.writeSingles("KEISUU.Text", thirty);
    KeisuuTable k = readKeisuu(KeisuuFile);
    QCOMPARE(k.v[20], 20.0f);
    k.v[6] = 1.25f;
    writeKeisuu(KeisuuFile, k);
    QCOMPARE(dir.bytes("KEISUU.Text").size(), 600);
    QCOMPARE(dir.single("KEISUU.Text", 6), 1.25f);
    QCOMPARE(dir.single("KEISUU.Text", 25), 25.0f);
}

void TestDataFiles::partialLastRecordReadsZero()
{
    testsupport::DataDir dir;
    // The file is 23 bytes: one whole record plus 3 bytes of a second. The partial record reads as
    // 0 rather than as its bytes.
    QByteArray b = recordfile::singleRecord(7.0f) + recordfile::singleRecord(8.0f).left(3);
    dir.write("FL.Text", b);
    const CardTable t = readCardTable(FLFile);
    QCOMPARE(t.at(1, 1), 7.0f);
    QCOMPARE(t.at(1, 2), 0.0f);
}

// Each SN entry is six raw bytes followed by 14 zero bytes, and 13 entries make 260 bytes.
// SnFixedEntry is stored as "0     ", an unset entry as six spaces, and SnUndecided, in entry 13
// at byte 240, as "111111".
void TestDataFiles::snRecordsAreRawBytes()
{
    testsupport::DataDir dir;
    SnTable t;
    t.v[1] = "123456";
    t.v[2] = SnFixedEntry;
    t.v[13] = SnUndecided;
    writeSnTable(SNFile, t);
    const QByteArray b = dir.bytes("SN.Text");
    QCOMPARE(b.size(), 260);
    QCOMPARE(b.mid(0, 6), QByteArray("123456"));
    QCOMPARE(b.mid(6, 14), QByteArray(14, '\0'));
    QCOMPARE(b.mid(20, 6), QByteArray("0     "));
    QCOMPARE(b.mid(40, 6), QByteArray("      "));
    QCOMPARE(b.mid(240, 6), QByteArray("111111"));

    QByteArray odd = b;
    // Non-ASCII bytes come back unchanged and add nothing to DigitSum.
    odd[20] = char(0x93);
    odd[21] = char(0xFF);
    dir.write("SN.Text", odd);
    const SnTable back = readSnTable(SNFile);
    QCOMPARE(back.v[2].size(), size_t(6));
    QCOMPARE(back.v[2][0], char(0x93));
    QCOMPARE(DigitSum(back.v[2]), 0);
}

void TestDataFiles::digitSum_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<int>("sum");
    QTest::newRow("123456") << "123456" << 21;
    QTest::newRow("654321") << "654321" << 21;
    QTest::newRow("444441") << "444441" << 21;
    QTest::newRow("fixed") << "0     " << 0;
    QTest::newRow("blanks") << "      " << 0;
    QTest::newRow("undecided") << "111111" << 6;
    // DigitSum adds the digit characters and counts others as 0: "12a456" gives 1+2+4+5+6 = 18.
    QTest::newRow("letters") << "12a456" << 18;
    QTest::newRow("short") << "12345 " << 15;
}

void TestDataFiles::digitSum()
{
    QFETCH(QString, order);
    QFETCH(int, sum);
    QCOMPARE(DigitSum(order.toStdString()), sum);
}

// The row-save and read paths differ only in the case of "Files". Both resolve into the data
// folder and leave a single file there. resolve also collapses "..", so "C:\PROGRAM FILES\..\x"
// lands directly in the folder.
void TestDataFiles::bothSpellingsReachOneFile()
{
    testsupport::DataDir dir;
    NouriyokuTable t;
    t.at(1, 1) = 4012;
    writeNouriyokuRow(NouriyokuRowFile, t, 1); // "C:\Program Files\"
    QCOMPARE(readNouriyoku(NouriyokuReadFile).at(1, 1), 4012.0f); // "C:\Program files\"
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"Nouriyoku.Text"});
    QCOMPARE(DataFolder::resolve("C:\\Program Files\\SN.Text"), dir.file("SN.Text"));
    QCOMPARE(DataFolder::resolve("C:\\PROGRAM FILES\\..\\x"), dir.file("x"));
}

// An existing file in lower case is found and reused, and no second file is created.
void TestDataFiles::existingFileOfOtherCaseIsTheSame()
{
    testsupport::DataDir dir;
    dir.writeSingles("keisuu.text", {0.5f});
    QCOMPARE(readKeisuu(KeisuuFile).v[1], 0.5f);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"keisuu.text"});
}

// The data folder is pointed under a plain file, so it cannot be made. The message goes to a temp
// file so the test can read it after the run ends with code 1. It must name the path and the
// system error.
void TestDataFiles::folderThatCannotBeMadeEndsWithMessage()
{
    testsupport::DataDir dir;
    dir.write("plainfile", "x");
    qputenv("MIRELDA_DATA_DIR", dir.file("plainfile/data").toLocal8Bit());
    QStringList shown;
    const int code = testsupport::runExpectingEnd([&] {
        platform::setMessageHook([](platform::MessageKind, const QString& text) {
            QFile f(qEnvironmentVariable("MSG_OUT"));
            f.open(QIODevice::WriteOnly);
            f.write(text.toUtf8());
        });
        qputenv("MSG_OUT", QFile::encodeName(QDir::tempPath() + "/mirelda-msg-test"));
        readKeisuu(KeisuuFile);
    });
    QCOMPARE(code, 1);
    QFile f(QDir::tempPath() + "/mirelda-msg-test");
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    f.remove();
    QVERIFY2(text.contains("plainfile/data"), qPrintable(text));
    QVERIFY2(text.contains("Not a directory") || text.contains("File exists"), qPrintable(text));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Hooks is held for the whole run.
    testsupport::Hooks hooks;
    TestDataFiles t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestDataFiles.moc"
