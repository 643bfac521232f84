// The shared six-box row on its own, set up as a card entry window sets it up: a peer
// box, a clamp on Enter, a fill, the decimal point allowed and no beeps.
#include <SixBoxRow.h>
#include <TestSupport.h>
#include <platform/Runtime.h>
#include <platform/Vb.h>

#include <QApplication>
#include <QTest>

using namespace platform;

namespace {

// RowWindow builds what a card entry window builds: a peer text box before the row, the six boxes,
// and a Next button after them. It wires the row's callbacks so that each test can see what the
// row stored, and it shows the form as the active window so that focus and key events reach it.
struct RowWindow {
    Form form;
    TextBox* peer;
    SixBoxRow* row;
    CommandButton* next;
    // Indexed by box number 1..6, as the store callback receives it; element 0 is not written.
    std::array<QString, 7> texts;
    int changes = 0;

    explicit RowWindow(const SixBoxRules& rules)
    {
        form.resize(600, 200);
        peer = new TextBox(&form);
        peer->setGeometry(0, 0, 40, 30);
        row = new SixBoxRow(rules, &form);
        row->placeBoxes({960, 1920, 2880, 3840, 4800, 5760}, 600, 855, 540);
        next = new CommandButton(QStringLiteral("Next"), &form);
        next->setGeometry(10, 120, 80, 30);
        row->addPeer(peer);
        row->setNextButton(next);
        row->idleWhenFocused(next);
        // Records the raw text of box k and returns its leading number as a single; "52.5" gives
        // 52.5 and "5aZ" gives 5.
        row->store = [this](int k, const QString& t) {
            texts[size_t(k)] = t;
            return double(toSingle(leadingNumber(t)));
        };
        row->changed = [this](int) { ++changes; };
        // Runs before focus leaves box k. Stored text that reads below 45 is raised to "45", so
        // typing 30 and pressing Return leaves "45" in the box.
        row->beforeMoveOn = [this](int k) {
            if (leadingNumber(texts[size_t(k)]) < 45)
                row->box(k)->setText(QStringLiteral("45"));
        };
        // The Tab order runs from the peer through boxes 1 to 6 and then to Next, the same order
        // that Enter follows.
        QWidget::setTabOrder(peer, row->box(1));
        row->chainTabOrder();
        QWidget::setTabOrder(row->box(6), next);
        // The peer takes its focus colours from the row, so focusing it turns the peer yellow and
        // repaints the last box cyan.
        peer->onGotFocus = [this] { row->paintFocus(peer); };
        testsupport::showActive(&form);
    }
    void focusBox(int k)
    {
        setFocus(row->box(k));
        settle();
    }
};

// The weight rules have limit 70, fill "50" and the characters digits and point. No beeps are set,
// so the beep flags keep their defaults.
SixBoxRules weightRules()
{
    SixBoxRules r;
    r.limit = 70;
    r.fill = "50";
    r.allowed = "./0123456789";
    return r;
}

} // namespace

class TestSixBoxRow : public QObject {
    Q_OBJECT
private slots:
    void typing_data();
    void typing();
    void fillMovesToNextButton();
    void enterClampsThenMovesOn();
    void focusColoursIncludePeer();
    void beepsWhereTheRulesSay();
};

void TestSixBoxRow::typing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::newRow("within limit") << "70" << "70";
    // "71" is over the limit of 70, so the box empties. A space also empties the box, and digits
    // typed after it start again, so "9 3" ends as "3".
    QTest::newRow("above limit empties") << "71" << "";
    QTest::newRow("fraction") << "52.5" << "52.5";
    // Letters and the minus sign are not in the allowed characters, so they are dropped without a
    // beep.
    QTest::newRow("letters swallowed") << "5aZ-2" << "52";
    QTest::newRow("space empties") << "44 " << "";
    QTest::newRow("space then digits") << "9 3" << "3";
}

void TestSixBoxRow::typing()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    testsupport::Hooks hooks;
    RowWindow w(weightRules());
    w.focusBox(2);
    QTest::keyClicks(w.row->box(2), keys);
    QCOMPARE(w.row->box(2)->text(), text);
    QCOMPARE(w.texts[2], text);
    QCOMPARE(hooks.beeps(), 0);
}

void TestSixBoxRow::fillMovesToNextButton()
{
    RowWindow w(weightRules());
    w.focusBox(4);
    QTest::keyClicks(w.row->box(4), QStringLiteral("3"));
    // Backspace does not remove the "3" in this row.
    QTest::keyClick(w.row->box(4), Qt::Key_Backspace);
    QCOMPARE(w.row->box(4)->text(), QStringLiteral("3"));
    // A lower-case z fills all six boxes with "50", paints the boxes and the peer idle, and sends
    // focus to Next.
    QTest::keyClick(w.row->box(4), Qt::Key_Z); // lower-case
    settle();
    for (int k = 1; k <= 6; ++k) {
        QCOMPARE(w.row->box(k)->text(), QStringLiteral("50"));
        QCOMPARE(w.row->box(k)->backColor(), IdleCyan);
    }
    QCOMPARE(w.peer->backColor(), IdleCyan);
    QCOMPARE(QApplication::focusWidget(), w.next);
}

void TestSixBoxRow::enterClampsThenMovesOn()
{
    RowWindow w(weightRules());
    w.focusBox(3);
    QTest::keyClicks(w.row->box(3), QStringLiteral("30"));
    QTest::keyClick(w.row->box(3), Qt::Key_Return);
    QCOMPARE(w.row->box(3)->text(), QStringLiteral("45"));
    settle();
    QCOMPARE(QApplication::focusWidget(), w.row->box(4));
    // Boxes 4 to 6 are empty. Each Return still passes through beforeMoveOn and steps on, and
    // Return in box 6 lands on Next.
    QTest::keyClick(w.row->box(4), Qt::Key_Return);
    settle();
    QTest::keyClick(w.row->box(5), Qt::Key_Return);
    settle();
    QTest::keyClick(w.row->box(6), Qt::Key_Return);
    settle();
    QCOMPARE(QApplication::focusWidget(), w.next);
}

void TestSixBoxRow::focusColoursIncludePeer()
{
    RowWindow w(weightRules());
    w.focusBox(5);
    for (int k = 1; k <= 6; ++k)
        QCOMPARE(w.row->box(k)->backColor(), k == 5 ? FocusYellow : IdleCyan);
    QCOMPARE(w.peer->backColor(), IdleCyan);
    setFocus(w.peer);
    settle();
    QCOMPARE(w.peer->backColor(), FocusYellow);
    QCOMPARE(w.row->box(5)->backColor(), IdleCyan);
    setFocus(w.next);
    settle();
    QCOMPARE(w.peer->backColor(), IdleCyan);
}

void TestSixBoxRow::beepsWhereTheRulesSay()
{
    testsupport::Hooks hooks;
    SixBoxRules r;
    r.limit = 5;
    r.fill = "0";
    r.allowed = "0123456789-";
    // The flags are read per box: box 1 beeps and box 2 does not. In box 1, "-" is allowed and "a"
    // is refused, which gives exactly one beep. In box 2, "a", "." and Return add none.
    r.beeps = {true, false, true, true, true, true};
    RowWindow w(r);
    w.focusBox(1);
    QTest::keyClicks(w.row->box(1), QStringLiteral("-a"));
    QCOMPARE(hooks.beeps(), 1);
    w.focusBox(2);
    QTest::keyClicks(w.row->box(2), QStringLiteral("a."));
    QTest::keyClick(w.row->box(2), Qt::Key_Return);
    QCOMPARE(hooks.beeps(), 1);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::initApplication(app, QStringLiteral("test"));
    TestSixBoxRow t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestSixBoxRow.moc"
