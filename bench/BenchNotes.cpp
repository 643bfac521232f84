// The racer notes on the 2000-row notes database: the lookup of a race's six racers (the
// table read afresh by the reader process, then six seeks) and the grid's listing of the table
// read afresh, one read straight after the other; each against a plain read of the same table
// in the same run, taken in turns with it. Beside them, as a reference, the same table read in
// this process by the reader's own code: the plain read less the start of a process.
#include "BenchCommon.h"

#include <Form70.h>
#include <mirelda/notesdb/LibmdbRead.h>
#include <Screens.h>
#include <State.h>
#include <platform/Controls.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace bench {

namespace {

// The lookup is a plain read of the table, less the start of a process (its reader starts
// while the window is idle), plus the rows handed over a pipe and six seeks. Half as long
// again as the plain read leaves room for the handing over and for a shared machine's noise;
// a lookup that costs two plain reads goes over.
constexpr double LookupLimit = 1.5;
// The listing is a plain read with a process started for it, plus the rows handed over and a
// screenful of the grid laid out and drawn, which may take as long again as the read.
constexpr double ListingLimit = 2.0;

// The plain read: mdbtools' mdb-export reads the table whole through libmdb, in a fresh
// process, and its text is taken through a pipe; what any program that reads the table with
// libmdb pays. In ms; negative when it did not give the table's rows.
double plainRead(const QString& exporter, const QString& mdb, int rows)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(exporter, {mdb, QStringLiteral("Sensyu")});
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        return -1;
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const bool whole = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
                       && p.readAllStandardOutput().count('\n') == rows + 1; // a line of headings first
    return whole ? ms : -1;
}

// The table read as the reader program reads it, in this process: no process started, no
// rows handed over. In ms; negative when it did not give the table's rows.
double readHere(const QString& mdb, int rows)
{
    QElapsedTimer t;
    t.start();
    const mirelda::notesdb::ReadResult r = mirelda::notesdb::readTableInProcess(mdb, QStringLiteral("Sensyu"));
    const double ms = double(t.nsecsElapsed()) / 1e6;
    return r.table && r.table->rows.size() == rows ? ms : -1;
}

} // namespace

void runNotes()
{
    QTemporaryDir dir;
    const QString lookupWhat = QStringLiteral("notes lookup of six racers (2000 rows)");
    const QString listingWhat = QStringLiteral("notes grid listing (read afresh, shown)");
    const auto leaveBothOut = [&](const QString& why) {
        leaveOut(lookupWhat, why);
        leaveOut(listingWhat, why);
    };
    if (!writeForecastFolder(dir.path())) {
        leaveBothOut(QStringLiteral("the notes fixture %1 is missing").arg(NOTES_FIXTURE));
        return;
    }
    const QString exporter = QStandardPaths::findExecutable(QStringLiteral("mdb-export"));
    if (exporter.isEmpty()) {
        leaveBothOut(QStringLiteral("mdb-export, the plain read, is missing (package mdbtools)"));
        return;
    }
    const QString mdb = dir.path() + QStringLiteral("/TOKUCYO9707.MDB");
    const int tableRows = 2000;
    if (plainRead(exporter, mdb, tableRows) < 0) { // which also brings the file into the cache
        leaveBothOut(QStringLiteral("mdb-export did not read the %1 rows").arg(tableRows));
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

    // Taken in turns, so that a change in the machine's load falls on both alike.
    std::vector<double> lookups, plainBesideLookups, readsHere;
    bool plainWhole = true, hereWhole = true;
    for (int i = 0; i < 21; ++i) {
        // Enter comes at a user's pace, the window idle in between; there the notes layer
        // starts the reader process that the next lookup will use.
        QTest::qWait(200);
        QElapsedTimer t;
        t.start();
        notes->LookUpNotes();
        lookups.push_back(double(t.nsecsElapsed()) / 1e6);
        const double plain = plainRead(exporter, mdb, tableRows);
        plainWhole = plainWhole && plain >= 0;
        plainBesideLookups.push_back(plain);
        const double here = readHere(mdb, tableRows);
        hereWhole = hereWhole && here >= 0;
        readsHere.push_back(here);
    }
    const bool found = notes->TextNA[0]->text() == QStringLiteral("青山　一郎")
                       && notes->TextNA[5]->text() == QStringLiteral("平野　陽介");
    Figure lookup = relative(lookupWhat, median(lookups), QStringLiteral("ms"), QStringLiteral("plain read"),
                             median(plainBesideLookups), LookupLimit, found && plainWhole);
    if (!found)
        lookup.reference += QStringLiteral(", NAMES NOT FOUND");
    print(lookup);
    const QString hereWhat = QStringLiteral("  the table read in this process (no process start)");
    if (hereWhole)
        print(referenceOnly(hereWhat, median(readsHere), QStringLiteral("ms"),
                            QStringLiteral("plain read %1 ms, %2 x")
                                .arg(median(plainBesideLookups), 0, 'f', 1)
                                .arg(median(readsHere) / median(plainBesideLookups), 0, 'f', 2)));
    else
        leaveOut(hereWhat, QStringLiteral("the read in this process did not give the %1 rows").arg(tableRows));

    std::vector<double> listings, plainBesideListings;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer t;
        t.start();
        notes->database().refresh();
        notes->DBGrid1->notesModel()->reload();
        notes->DBGrid1->repaint();
        listings.push_back(double(t.nsecsElapsed()) / 1e6);
        const double plain = plainRead(exporter, mdb, tableRows);
        plainWhole = plainWhole && plain >= 0;
        plainBesideListings.push_back(plain);
    }
    const int rows = notes->DBGrid1->model()->rowCount();
    Figure listing = relative(listingWhat, median(listings), QStringLiteral("ms"), QStringLiteral("plain read"),
                              median(plainBesideListings), ListingLimit, rows == tableRows && plainWhole);
    listing.reference += QStringLiteral(", %1 rows listed").arg(rows);
    print(listing);
    if (!plainWhole)
        std::printf("  a plain read by mdb-export did not give the %d rows: the notes figures are MISSED\n", tableRows);
    notes->hide();
    qputenv("MIRELDA_DATA_DIR", old);
}

} // namespace bench
