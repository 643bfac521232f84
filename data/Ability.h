// The total ability of a racer row under the three ability methods.
#pragma once

namespace data {

// Fields 3 and 4 hold rates (1), a rate and a percentage (2) or two percentages (3).
enum AbilityMethods : short { RatesOnly = 1, LocalPercent = 2, BothPercent = 3 };

// The total as stored: one decimal, cut and not rounded. `totalAbility` receives the total
// before the cut. The steps keep the mix of single and double precision that the stored
// totals were computed with, so a total comes out the same to the bit.
float ComputeTotal(int method, float weightNow, float weightRecent, float weightLocal,
                   float C, float R, float L, float B, float& totalAbility);

} // namespace data
