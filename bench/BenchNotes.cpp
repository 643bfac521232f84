// The racer notes on the 2000-row notes database: the lookup of a race's six racers (the
// table read afresh by the reader process, then six seeks) and the grid's listing of the table
// read afresh, one read straight after the other.
#include "BenchCommon.h"

#include <Form70.h>
#include <Screens.h>
#include <State.h>
#include <platform/Controls.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace bench {

void runNotes()
{
    QTemporaryDir dir;
    const QString lookupWhat = QStringLiteral("notes lookup of six racers (2000 rows)");
    const QString listingWhat = QStringLiteral("notes grid listing (read afresh, shown)");
    if (!writeForecastFolder(dir.path())) {
        const QString why = QStringLiteral("the notes fixture %1 is missing").arg(NOTES_FIXTURE);
        leaveOut(lookupWhat, why);
        leaveOut(listingWhat, why);
        return;
    }
    const QByteArray old = qgetenv("MIRELDA_DATA_DIR");
    qputenv("MIRELDA_DATA_DIR", dir.path().toLocal8Bit());

    using namespace mirelda;
    State& s = state();
    s.RaceNo = 1;
    for (int b = 1; b <= 6; ++b)
        s.ToubanList.at(1, b) = RaceOneRacers[b - 1];
    Form70* notes = slotOf<Form70>().get();
    notes->LoadAndShow();
    (void)QTest::qWaitForWindowExposed(notes, 5000);
    platform::settle();

    std::vector<double> lookups;
    for (int i = 0; i < 21; ++i) {
        // Enter comes at a user's pace, the window idle in between; there the notes layer
        // starts the reader process that the next lookup will use.
        QTest::qWait(200);
        QElapsedTimer t;
        t.start();
        notes->LookUpNotes();
        lookups.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const bool found = notes->TextNA[0]->text() == QStringLiteral("青山　一郎")
                       && notes->TextNA[5]->text() == QStringLiteral("平野　陽介");
    const double lookup = median(lookups);
    print({lookupWhat, lookup, QStringLiteral("ms"),
           found ? QStringLiteral("six names found") : QStringLiteral("NAMES NOT FOUND"), QStringLiteral("< 20 ms"),
           found && lookup < 20});

    std::vector<double> listings;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer t;
        t.start();
        notes->database().refresh();
        notes->DBGrid1->notesModel()->reload();
        notes->DBGrid1->repaint();
        listings.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const int rows = notes->DBGrid1->model()->rowCount();
    const double listing = median(listings);
    print({listingWhat, listing, QStringLiteral("ms"),
           QStringLiteral("%1 rows listed").arg(rows), QStringLiteral("< 100 ms"), rows == 2000 && listing < 100});
    notes->hide();
    qputenv("MIRELDA_DATA_DIR", old);
}

} // namespace bench
