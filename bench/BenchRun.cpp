#include "BenchCommon.h"

#include <cstdio>

namespace bench {

void runStartup();
void runRace();
void runNotes();
void runMemory();

void run(QApplication&)
{
    std::printf("%-52s %12s  %-34s %s\n", "figure", "measured", "reference", "target");
    runStartup();
    runRace();
    runNotes();
    runMemory();
}

void print(const Figure& f)
{
    const QString value = QString::number(f.value, 'f', f.value < 10 ? 2 : 1) + u' ' + f.unit;
    std::printf("%-52s %12s  %-34s %s  %s\n", qPrintable(f.what), qPrintable(value), qPrintable(f.reference),
                qPrintable(f.target), f.met ? "met" : "MISSED");
    std::fflush(stdout);
}

} // namespace bench
