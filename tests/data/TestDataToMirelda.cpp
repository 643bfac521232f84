// The road from data to Mirelda: a racer saved in data's entry box is what Mirelda's
// start-up reads as that racer's registration number and total ability.
#include "DataDriver.h"

#include <TestSupport.h>
#include <mirelda/State.h> // both programs have a State.h: name Mirelda's by its folder
#include <platform/Runtime.h>

#include <QApplication>

class TestDataToMirelda : public QObject {
    Q_OBJECT
private slots:
    void savedRacerReachesMirelda();
};

void TestDataToMirelda::savedRacerReachesMirelda()
{
    testsupport::DataDir dir;
    datatest::startAt(1);
    datatest::openEntryBox();
    for (const char* v : {"5", "4321", "5.91", "7.83", "7.35"}) {
        datatest::type(QString::fromLatin1(v));
        datatest::key(Qt::Key_Tab);
    }
    datatest::type(QStringLiteral("63"));
    datatest::key(Qt::Key_Return); // the boat box's Enter saves the row

    mirelda::State s;
    mirelda::LoadAllData(s);
    QCOMPARE(s.NouriyokuList.at(5, 1), 4321.f);
    QCOMPARE(s.NouriyokuList.at(5, 6), 41.8f);
    QCOMPARE(s.NouriyokuList.at(4, 1), 0.f);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::initApplication(app, QStringLiteral("data"));
    testsupport::Hooks hooks;
    TestDataToMirelda t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestDataToMirelda.moc"
