// The forecast rules: the racer lookup, the weight-and-time adjustment, the score and what
// the input screens' Next buttons store. The screens copy their texts in and call these.
#pragma once

#include "State.h"

#include <QString>
#include <array>

namespace mirelda {

// Typed numbers, racer totals and card values are held within this range, so that a
// pasted or foreign value can never make a score or a board position infinite.
inline constexpr double ValueRange = 1.0e6;
// NaN reads 0; the rest is saturated to +-ValueRange.
double finiteValue(double v);
// The leading number of a box text as a single, kept within ValueRange.
float boxValue(const QString& text);

// The table row of a race number: the nearest whole race, a half to the even neighbour;
// anything outside the tables (not 0..13) is race 0.
int raceIndex(float raceNo);

// The time band of a scaled time T, 0..15. The bands are half-open at their upper bound so
// that every single T falls in exactly one band: [0, 2.00001), [2k + 0.00001, 2k + 2.00001)
// for k = 1..14 and [30.00001, inf); a T below 0 counts as band 0.
int timeBand(float t);
// The band's value subtracted in the adjustment: 0, 0.2, 0.4, ..., 2.8, 3.0.
double bandValue(int band);
// The weight-and-time adjustment of a boat of weight w and scaled time t.
float taijiyuuAdj(float weight, float t);

// The inputs of one boat's score.
struct ScoreInputs {
    float base = 0;     // the racer's total ability
    double time = 0;    // leading number of the time text
    float start = 0;    // START value
    float weight = 0;
    float fl = 0;       // "F.L" value
    float adj = 0;      // TaijiyuuAdj
    float bashoKeisuu = 0, timeKeisuu = 0, startKeisuu = 0, taijiyuuKeisuu = 0;
};
// The score, in double precision and never below 10.
double score(const ScoreInputs& in);
// What a score or base box shows: the integer part of v + 0.5.
QString wholeText(double v);

// Form2's opening: a racer total of 18 or less counts as no data for the rest of the run.
void clearWeakTotals(State& s);

// What the lookup leaves in one base box of Form2.
struct BaseBox {
    bool found = false; // some racer row matched; the box shows BaseWork
    bool red = false;   // a matching row's total was below 19 (never for race 0)
};
// Looks up each boat's racer for race `race` (a table row); the last matching row wins.
std::array<BaseBox, 7> lookUpBase(State& s, int race);

// Next of Form2: TimeScaled again from TimeText, then TaijiyuuAdj for the current race.
void computeTaijiyuuAdj(State& s);
// Opening of Form6: Hosei to 0, the typed START values into the race's card row, the six
// scores into Kekka and KekkaPlain.
void computeKekka(State& s);

// The Next buttons of the four six-box screens, from the text tables.
void confirmTimes(State& s);
void confirmStarts(State& s);
void confirmCourses(State& s);
void confirmHosei(State& s);

} // namespace mirelda
