// Storing the coefficients: the venue range rule and the write of KEISUU.Text.
#pragma once

namespace mirelda {

// Stores one coefficient slot in KeisuuList and rewrites all 20 records of KEISUU.Text,
// so that every other slot goes back to the file as it stands in memory.
void SaveKeisuu(int slot, float value);

inline constexpr int TimeSlot = 1;
inline constexpr int StartSlot = 2;
inline constexpr int TaijiyuuSlot = 4;
inline constexpr int BashoSlot = 6;
inline constexpr int BoatSpeedSlot = 7;

// The venue coefficient's range, both ends inside. The bounds are singles, so a typed or
// picked 0.7 or 1.7 compares equal to its bound instead of falling just outside it.
inline constexpr float BashoMin = 0.7f;
inline constexpr float BashoMax = 1.7f;
inline bool bashoInRange(float v) { return v >= BashoMin && v <= BashoMax; }
// What the venue screen stores: a value outside the range (one read from a file that
// Mirelda did not write) goes to the file as 1.
inline float bashoToStore(float v) { return bashoInRange(v) ? v : 1.0f; }

} // namespace mirelda
