// What the value boxes of the entry and correction boxes accept: the values a change
// empties, the ranges Enter forces, and the characters a key may type.
#pragma once

namespace data {

// The boxes by number: 0 data number, 1 registration, 2 current rate, 3 recent rate or
// percentage, 4 local rate or percentage, 5 boat percentage.
enum BoxNo { DataNoBox = 0, ToubanBox, WinRateBox, RecentBox, LocalBox, BoatBox };

// Which of the two windows a rule belongs to.
enum class BoxWindow { Entry, Correction };

// A change empties the box when its value lies outside what it keeps.
bool emptiesOnChange(BoxWindow w, int box, int method, double value);

// The range Enter forces a value into; false for boxes without one.
struct Range {
    float lo, hi;
};
bool enterRange(int box, int method, Range& range);
// The value forced into the box's range; `moved` tells whether it changed. A box without
// a range keeps its value.
float forceIntoRange(int box, int method, float value, bool& moved);

// Whether a typed character (its code) may reach the box.
bool allowsKey(BoxWindow w, int box, int code);

} // namespace data
