// Mirelda started as its main starts it and walked through every screen by key and mouse
// clicks: venue, overview, the four pickers, course, time, start, race number, result, the
// board and its race, and the racer notes of the race. Prints its peak memory, for the
// benchmark.
#include <MireldaDriver.h>
#include <TestSupport.h>
#include <mirelda/Form3.h>
#include <mirelda/Form70.h>
#include <mirelda/Screens.h>
#include <platform/Probe.h>
#include <platform/Runtime.h>

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    platform::initApplication(app, QStringLiteral("Mirelda"));
    platform::setBeepHook([] {});
    mireldadriver::Walk w;
    w.courseKeys = QStringLiteral("1\r-2\r");
    w.timeKeys = QStringLiteral("7\r8\r9\r7\r8\r9");
    w.startKeys = QStringLiteral("15\r16\r17\r18\r19\r20");
    const mireldadriver::Seen seen = mireldadriver::walk(w);
    if (!seen.reachedBoard) {
        std::printf("walk stopped before the board\n");
        return 1;
    }
    testsupport::click(mirelda::slotOf<mirelda::Form3>().get()->Command10);
    mirelda::Form70* notes = mirelda::slotOf<mirelda::Form70>().get();
    testsupport::showActive(notes);
    testsupport::typeKeys(QStringLiteral("1\r"));
    const bool named = !notes->TextNA[0]->text().isEmpty();
    std::printf("walked %ld %s\n", platform::peakMemoryKb(), named ? "notes" : "no-notes");
    std::fflush(stdout);
    testsupport::click(notes->cmdQuit); // END: the program ends at once, as Mirelda does
    return 1;
}
