/*
 * Runs the figures named on the command line and prints one aligned line per figure under a
 * heading row.
 */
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
    // Below 10 a value gets two decimals, from 10 up it gets one: 3.456 prints as "3.46 ms" and
    // 41.23 as "41.2 ms".
    const QString value = QString::number(f.value, 'f', f.value < 10 ? 2 : 1) + u' ' + f.unit;
    std::printf("%-52s %12s  %-34s %s  %s\n", qPrintable(f.what), qPrintable(value), qPrintable(f.reference),
                qPrintable(f.target), f.verdict.isEmpty() ? (f.met ? "met" : "MISSED") : qPrintable(f.verdict));
    // Flushed so that each line appears as soon as its figure is done, even when the output is
    // piped.
    std::fflush(stdout);
}

Figure relative(const QString& what, double value, const QString& unit, const QString& referenceName,
                double reference, double limit, bool valid)
{
    // The ratio is judged as printed, to the thousandth: the verdict never contradicts the
    // digits beside it (1.103 is over 1.10, and says so).
    const QString ratio = QString::number(reference > 0 ? value / reference : 0, 'f', 3);
    // For example, value 55 against reference 50 with limit 1.10 gives the ratio "1.100", the
    // target "<= 1.10 x (55.0 ms)" and a met verdict. A reference of 0 or less is never met.
    return {what,
            value,
            unit,
            QStringLiteral("%1 %2 %3").arg(referenceName).arg(reference, 0, 'f', 1).arg(unit),
            QStringLiteral("<= %1 x (%2 %3), now %4 x")
                .arg(limit, 0, 'f', 2)
                .arg(reference * limit, 0, 'f', 1)
                .arg(unit)
                .arg(ratio),
            valid && reference > 0 && ratio.toDouble() <= limit};
}

Figure referenceOnly(const QString& what, double value, const QString& unit, const QString& basis)
{
    return {what, value, unit, basis, QStringLiteral("none"), true, QStringLiteral("(a reference)")};
}

void leaveOut(const QString& what, const QString& why)
{
    // A "-" stands in the measured column.
    std::printf("%-52s %12s  left out: %s\n", qPrintable(what), "-", qPrintable(why));
    std::fflush(stdout);
}

} // namespace bench
