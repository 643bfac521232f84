// How Sorvane shows an entry order and what each box makes of a typed one.
#include <TestSupport.h>
#include <Orders.h>
#include <Tables.h>
#include <platform/Runtime.h>

#include <QApplication>
#include <QTest>

using namespace sorvane;

class TestOrders : public QObject {
    Q_OBJECT
private slots:
    void cellText_data();
    void cellText();
    void typedOrder_data();
    void typedOrder();
};

// Each row pairs a six-byte stored record with the text its grid cell shows. Only "0" followed by
// five blanks becomes 進入固定 and only six ones become 未決定. Every other record is shown byte for
// byte, including "00    ", a zero that is not in the first place, six blanks, and five ones
// followed by a blank.
void TestOrders::cellText_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("cell");
    QTest::newRow("fixed entry") << QByteArray("0     ") << QString("進入固定");
    QTest::newRow("undecided") << QByteArray("111111") << QString("未決定");
    QTest::newRow("order") << QByteArray("123456") << QString("123456");
    QTest::newRow("two zeros, sum 0 too") << QByteArray("00    ") << QString("00    ");
    QTest::newRow("zero not first") << QByteArray(" 0    ") << QString(" 0    ");
    QTest::newRow("never written") << QByteArray("      ") << QString("      ");
    QTest::newRow("ones with a blank") << QByteArray("11111 ") << QString("11111 ");
}

void TestOrders::cellText()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, cell);
    // toStdString hands the record bytes over unchanged, blanks included, so OrderCellText sees
    // exactly the six stored bytes.
    QCOMPARE(OrderCellText(stored.toStdString()), cell);
}

// The entry box keeps a stored order when it refuses the typed one; the correction box
// never refuses.
void TestOrders::typedOrder_data()
{
    // Digit sums in these rows show the entry rule: sums 0 and 21 are accepted and 6, 12, 18 and
    // 22 are refused, whatever the digit order. The correction box stores an accepted order as it
    // is, a sum-0 order as "0     " and a refused one as "111111".
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("order");
    QTest::addColumn<bool>("entryAccepts");
    QTest::addColumn<QByteArray>("correctionStores");
    QTest::newRow("123456") << "123456" << QByteArray("123456") << true << QByteArray("123456");
    QTest::newRow("lone 0") << "0" << QByteArray("0     ") << true << QByteArray("0     ");
    // "00" is kept as typed for the entry box, but the correction box collapses it to a single
    // fixed entry.
    QTest::newRow("00") << "00" << QByteArray("00    ") << true << QByteArray("0     ");
    QTest::newRow("empty") << "" << QByteArray("      ") << true << QByteArray("0     ");
    QTest::newRow("333444 adds up to 21") << "333444" << QByteArray("333444") << true << QByteArray("333444");
    QTest::newRow("444441 adds up to 21") << "444441" << QByteArray("444441") << true << QByteArray("444441");
    // OrderOf keeps only the first six characters, so the seventh digit never reaches the sum.
    QTest::newRow("seven digits") << "1234567" << QByteArray("123456") << true << QByteArray("123456");
    // The cut happens before judging, so "333333" is what gets summed: 3×6 = 18, refused.
    QTest::newRow("seventh digit cut from a bad order") << "3333335" << QByteArray("333333") << false
                                                        << QByteArray("111111");
    QTest::newRow("123") << "123" << QByteArray("123   ") << false << QByteArray("111111");
    QTest::newRow("111111") << "111111" << QByteArray("111111") << false << QByteArray("111111");
    QTest::newRow("112233") << "112233" << QByteArray("112233") << false << QByteArray("111111");
    QTest::newRow("sum 22") << "123457" << QByteArray("123457") << false << QByteArray("111111");
}

void TestOrders::typedOrder()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, order);
    QFETCH(bool, entryAccepts);
    QFETCH(QByteArray, correctionStores);
    // The same six-byte order feeds all three checks: its text, the entry box's verdict on its
    // digit sum, and what the correction box would store.
    const std::string o = OrderOf(typed);
    QCOMPARE(QByteArray::fromStdString(o), order);
    QCOMPARE(EntryAccepts(tables::DigitSum(o)), entryAccepts);
    QCOMPARE(QByteArray::fromStdString(CorrectionStores(o)), correctionStores);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::initApplication(app, "Sorvane");
    TestOrders t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestOrders.moc"
