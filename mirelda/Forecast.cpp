/*
 * Turns the typed screen texts and the loaded tables in the shared State into each boat's score.
 * Every number read passes through finiteValue, so NaN becomes 0 and larger magnitudes are held at
 * ValueRange. The flow follows the screens: lookUpBase fills Base and BaseWork for a race, and
 * computeTaijiyuuAdj derives the scaled times and the weight-and-time adjustment. computeKekka
 * then scores the six boats, and the confirm functions turn the input texts into stored values.
 */
#include "Forecast.h"

#include <platform/Vb.h>

#include <algorithm>
#include <cmath>

namespace mirelda {

double finiteValue(double v)
{
    if (std::isnan(v))
        return 0;
    // Infinities saturate as well: +inf gives 1.0e6 and -inf gives -1.0e6.
    return std::clamp(v, -ValueRange, ValueRange);
}

float boxValue(const QString& text) { return platform::toSingle(finiteValue(platform::leadingNumber(text))); }

// Rounds half to even within 0..Races; for example 2.5 gives race 2 and 3.5 gives race 4.
int raceIndex(float raceNo) { return platform::roundHalfEven(double(raceNo), 0, tables::Races, 0); }

namespace {

// Decimal constants, as the band table gives them (0.6 is not 3 x 0.2 in binary).
constexpr std::array<double, 16> BandValues{0.0, 0.2, 0.4, 0.6, 0.8, 1.0, 1.2, 1.4,
                                            1.6, 1.8, 2.0, 2.2, 2.4, 2.6, 2.8, 3.0};
// Lower bound of bands 1..15, compared in double precision with the single T.
constexpr std::array<double, 16> BandFrom{0.0,      2.00001,  4.00001,  6.00001,  8.00001,  10.00001,
                                          12.00001, 14.00001, 16.00001, 18.00001, 20.00001, 22.00001,
                                          24.00001, 26.00001, 28.00001, 30.00001};

double scaledTime(const QString& timeText, const State& s)
{
    // The time text's leading number times the venue and time coefficients; for example 6 x 1 x
    // 0.35 = 2.1.
    return finiteValue(platform::leadingNumber(timeText)) * finiteValue(s.BashoKeisuu)
           * finiteValue(s.TimeKeisuu);
}

} // namespace

int timeBand(float t)
{
    const double v = double(t);
    // Scans from the top band down and takes the first lower bound reached; t = 5.0 fails 6.00001
    // but meets 4.00001, giving band 2 and value 0.4.
    for (int band = 15; band >= 1; --band) {
        if (v >= BandFrom[size_t(band)])
            return band;
    }
    return 0; // below 2.00001, negative and NaN included
}

// Bands outside 0..15 clamp to the ends, so the index never leaves the table.
double bandValue(int band) { return BandValues[size_t(std::clamp(band, 0, 15))]; }

float taijiyuuAdj(float weight, float t)
{
    const double w = finiteValue(weight);
    // w / 15 + 74 / 15 minus the band value; weight 52 with t = 5.0 gives 126 / 15 = 8.4, minus
    // 0.4, which is 8.0.
    return platform::toSingle(w * (1.0 / 15) + 74.0 / 15 - bandValue(timeBand(t)));
}

double score(const ScoreInputs& in)
{
    const double base = finiteValue(in.base);
    const double v = finiteValue(in.time);
    const double s = finiteValue(in.start);
    const double w = finiteValue(in.weight);
    const double f = finiteValue(in.fl);
    const double adj = finiteValue(in.adj);
    // Example: base 60, time 6, venue 1, time coefficient 0.35, start 20, weight 50, F.L 0 and adj
    // 8 give 60 - 2.1 - 0 - 0 - 0 - 5.6 + 5.6 = 57.9.
    double k = base - v * finiteValue(in.bashoKeisuu) * finiteValue(in.timeKeisuu)
               - (s - 20) * finiteValue(in.startKeisuu) - (w - 50) * finiteValue(in.taijiyuuKeisuu) - f - 5.6
               + adj * 7 / 10;
    // Clamped again because the sum of clamped terms can still leave the range before the floor of
    // 10 is applied.
    k = finiteValue(k);
    if (k < 10)
        k = 10;
    return k;
}

// Rounds half up: 57.9 gives 58, and -2.5 gives -2.
QString wholeText(double v) { return platform::shortestText(std::floor(finiteValue(v) + 0.5)); }

void clearWeakTotals(State& s)
{
    for (int t = 1; t <= tables::RacerRows; ++t) {
        float& total = s.NouriyokuList.at(t, tables::TotalAbility);
        if (!(total > 18)) // NaN is no data as well
            total = 0;
    }
}

std::array<BaseBox, 7> lookUpBase(State& s, int race)
{
    std::array<BaseBox, 7> boxes{};
    for (int b = 1; b <= 6; ++b) {
        const float touban = s.ToubanList.at(race, b);
        for (int t = 1; t <= tables::RacerRows; ++t) {
            // Touban codes are compared as floats for exact equality; rows with other codes are
            // skipped.
            if (s.NouriyokuList.at(t, tables::Touban) != touban)
                continue;
            const float total = platform::toSingle(finiteValue(s.NouriyokuList.at(t, tables::TotalAbility)));
            // Base keeps the real total, while BaseWork is what the box shows and is zeroed below
            // for weak totals.
            s.Base.at(race, b) = total;
            s.BaseWork.at(race, b) = total;
            boxes[size_t(b)].found = true;
            // Race 0, the row an empty or out-of-range race number maps to, never marks a box red.
            if (race != 0 && total < 19) {
                s.BaseWork.at(race, b) = 0;
                boxes[size_t(b)].red = true;
            }
        }
    }
    return boxes;
}

void computeTaijiyuuAdj(State& s)
{
    const int r = raceIndex(s.RaceNo);
    for (int b = 1; b <= 6; ++b)
        s.TimeScaled[size_t(b)] = platform::toSingle(scaledTime(s.TimeText[size_t(b)], s));
    for (int b = 1; b <= 6; ++b)
        s.TaijiyuuAdj[size_t(b)] = taijiyuuAdj(s.TaijiyuuList.at(r, b), s.TimeScaled[size_t(b)]);
}

void computeKekka(State& s)
{
    const int r = raceIndex(s.RaceNo);
    // Clears any earlier correction so that a new scoring starts uncorrected.
    for (int b = 1; b <= 6; ++b)
        s.Hosei[size_t(b)] = 0;
    // The typed start values are written into the race's card row before scoring, which then reads
    // them back.
    for (int b = 1; b <= 6; ++b)
        s.StartList.at(r, b) = s.StartValue[size_t(b)];
    for (int b = 1; b <= 6; ++b) {
        ScoreInputs in;
        in.base = s.Base.at(r, b);
        in.time = platform::leadingNumber(s.TimeText[size_t(b)]);
        in.start = s.StartList.at(r, b);
        in.weight = s.TaijiyuuList.at(r, b);
        in.fl = s.FLList.at(r, b);
        in.adj = s.TaijiyuuAdj[size_t(b)];
        in.bashoKeisuu = s.BashoKeisuu;
        in.timeKeisuu = s.TimeKeisuu;
        in.startKeisuu = s.StartKeisuu;
        in.taijiyuuKeisuu = s.TaijiyuuKeisuu;
        s.Kekka[size_t(b)] = score(in);
    }
    // KekkaPlain keeps the uncorrected scores; confirmHosei later adds corrections from Kekka into
    // HoseiKekka.
    s.KekkaPlain = s.Kekka;
}

void confirmTimes(State& s)
{
    for (int b = 1; b <= 6; ++b) {
        s.TimeText[size_t(b)] = s.TimeInput[size_t(b)];
        s.TimeScaled[size_t(b)] = platform::toSingle(scaledTime(s.TimeText[size_t(b)], s));
    }
}

void confirmStarts(State& s)
{
    for (int b = 1; b <= 6; ++b)
        s.StartValue[size_t(b)] = boxValue(s.StartInput[size_t(b)]);
}

void confirmCourses(State& s)
{
    for (int c = 1; c <= 6; ++c)
        s.CourseAdj[size_t(c)] = boxValue(s.CourseInput[size_t(c)]);
}

void confirmHosei(State& s)
{
    for (int b = 1; b <= 6; ++b) {
        s.Hosei[size_t(b)] = boxValue(s.HoseiInput[size_t(b)]);
        // HoseiKekka is the score plus the typed correction, so computeKekka must have run first.
        s.HoseiKekka[size_t(b)] = s.Kekka[size_t(b)] + double(s.Hosei[size_t(b)]);
    }
    // Marks that corrected scores now exist.
    s.HoseiOn = 1;
}

} // namespace mirelda
