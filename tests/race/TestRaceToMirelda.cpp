// The road from race to Mirelda: the cards typed into race's entry windows are what
// Mirelda's start-up reads for each race and boat.
#include <CardForm.h>
#include <DispList.h>
#include <TestSupport.h>
#include <mirelda/State.h> // both programs have windows of one name: take Mirelda's by its folder
#include <platform/Runtime.h>

#include <QApplication>
#include <QTest>

using namespace race;

class TestRaceToMirelda : public QObject {
    Q_OBJECT
private slots:
    void savedCardsReachMirelda();
};

namespace {

void settle() { platform::settle(); }

// Types into whatever has the focus; "\r" is Enter.
void type(const QString& keys)
{
    for (QChar c : keys) {
        QWidget* w = QApplication::focusWidget();
        QVERIFY(w);
        if (c == u'\r')
            QTest::keyClick(w, Qt::Key_Return);
        else
            QTest::keyClicks(w, QString(c));
        settle();
    }
}

void enterRace(CardKind kind, const QString& keys)
{
    DispList* d = dispList();
    testsupport::showActive(d);
    QTest::mouseClick(d->entryButton(kind), Qt::LeftButton);
    settle();
    CardForm* f = CardForm::loaded(kind);
    QVERIFY(f);
    testsupport::showActive(f);
    settle();
    type(keys);
    QTest::mouseClick(f->Command1, Qt::LeftButton); // 入力終了
    settle();
}

} // namespace

void TestRaceToMirelda::savedCardsReachMirelda()
{
    testsupport::DataDir dir;
    dispList()->LoadAndShow();
    enterRace(CardKind::Touban, QStringLiteral("4\r4011\r4012\r4013\r4014\r4015\r4016\r"));
    enterRace(CardKind::Taijiyuu, QStringLiteral("4\r52.5\r50\r\r"));
    enterRace(CardKind::FL, QStringLiteral("13\r1\r2\r"));
    enterRace(CardKind::FL, QStringLiteral("4\r2.5\r"));

    mirelda::State s;
    mirelda::LoadAllData(s);
    for (int boat = 1; boat <= 6; ++boat)
        QCOMPARE(s.ToubanList.at(4, boat), float(4010 + boat));
    QCOMPARE(s.TaijiyuuList.at(4, 1), 52.5f);
    QCOMPARE(s.TaijiyuuList.at(4, 2), 50.f);
    QCOMPARE(s.TaijiyuuList.at(4, 3), 45.f); // an empty box's Enter gives the lowest weight
    QCOMPARE(s.TaijiyuuList.at(4, 4), 0.f);
    QCOMPARE(s.FLList.at(4, 1), 2.5f);
    QCOMPARE(s.FLList.at(13, 1), 0.f); // every F.L save stores race 13 as 0
    QCOMPARE(s.FLList.at(13, 2), 0.f);
    QCOMPARE(s.ToubanList.at(3, 1), 0.f);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::initApplication(app, QStringLiteral("race"));
    testsupport::Hooks hooks;
    TestRaceToMirelda t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestRaceToMirelda.moc"
