#include "BenchCommon.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>

namespace bench {

void runStartup();
void runRace();
void runNotes();
void runMemory();

void run(QApplication& app)
{
    // With arguments, only the figures named (startup, race, notes, memory).
    const QStringList only = app.arguments().mid(1);
    const auto wanted = [&only](const char* name) { return only.isEmpty() || only.contains(QLatin1String(name)); };
    std::printf("%-52s %12s  %-34s %s\n", "figure", "measured", "reference", "target");
    if (wanted("startup"))
        runStartup();
    if (wanted("race"))
        runRace();
    if (wanted("notes"))
        runNotes();
    if (wanted("memory"))
        runMemory();
}

void print(const Figure& f)
{
    const QString value = QString::number(f.value, 'f', f.value < 10 ? 2 : 1) + u' ' + f.unit;
    std::printf("%-52s %12s  %-34s %s  %s\n", qPrintable(f.what), qPrintable(value), qPrintable(f.reference),
                qPrintable(f.target), f.verdict.isEmpty() ? (f.met ? "met" : "MISSED") : qPrintable(f.verdict));
    std::fflush(stdout);
}

void leaveOut(const QString& what, const QString& why)
{
    std::printf("%-52s %12s  left out: %s\n", qPrintable(what), "-", qPrintable(why));
    std::fflush(stdout);
}

} // namespace bench
