// The module state of data: the ability method of the run, the weights, the racer table in
// memory and the values of the row being entered or corrected.
#pragma once

#include <Tables.h>

namespace data {

struct State {
    // Chosen on the method window at every start; never stored.
    short AbilityMethod = 0;
    float WeightNow = 0, WeightRecent = 0, WeightLocal = 0;
    // The total of the last computation, before the cut to one decimal.
    float TotalAbility = 0;

    // Rows 1..70 mirror the file; row 0 and field 0 never reach it.
    tables::NouriyokuTable NouriyokuList;

    // The data number of the box being worked in (0: none set) and the values of its boxes.
    float DataNo = 0;
    float Touban = 0, WinRate = 0, RecentRate = 0, LocalRate = 0, BoatRate = 0;

    // The grid cell of the last click on the list.
    float ClickedRow = 0, ClickedCol = 0;
};

State& state();
// A fresh state, as at program start (tests run one program after another).
void resetState();

} // namespace data
