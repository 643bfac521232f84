// What the benchmark's parts share: a figure printed beside its reference, and a data folder
// for a forecast of race 1 with its racers in the notes database.
#pragma once

#include <QString>
#include <algorithm>
#include <vector>

class QApplication;

namespace bench {

void run(QApplication& app);

struct Figure {
    QString what;
    double value;
    QString unit;
    QString reference; // what the value is measured against
    QString target;    // the target, in words
    bool met;
    QString verdict = {}; // said in place of "met" / "MISSED" when given
};

void print(const Figure& f);

// A figure judged against a reference measured in the same run: met when the value over the
// reference, to the thousandth as printed, is at most `limit` (and `valid`, when the run also
// checks what the value shows).
Figure relative(const QString& what, double value, const QString& unit, const QString& referenceName,
                double reference, double limit, bool valid = true);

// A figure shown only beside another one, as what that one is measured against: it has no
// target of its own. `basis` says what it stands at against a lesser reference.
Figure referenceOnly(const QString& what, double value, const QString& unit, const QString& basis);

// A figure the run could not measure: its line says why, in place of a number.
void leaveOut(const QString& what, const QString& why);

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Mirelda's start-up and peak memory may be a tenth over the floor program's, which shows the
// same windows in plain Qt: room for the suite's own code and state, little beyond noise.
inline constexpr double FloorLimit = 1.10;

// The six registration numbers of race 1; all six are in the 2000-row notes fixture.
inline constexpr float RaceOneRacers[6] = {2001, 2500, 3000, 3500, 3994, 4000};

// Fills `dir` with racers, race cards and entry orders for race 1, and a copy of the
// 2000-row notes fixture as the notes database. False when the fixture is missing.
bool writeForecastFolder(const QString& dir);

} // namespace bench
