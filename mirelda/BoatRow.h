// The boat labels in Mirelda's boat colours and the row of six display boxes under them,
// as the race-number, result and input screens lay them out.
#pragma once

#include <platform/Controls.h>

#include <array>

namespace mirelda {

struct BoatLook {
    const char* caption;
    quint32 back;
    quint32 fore;
};
// Boats 1..6 at index 0..5; the 1 of "1号艇" is a half-width digit.
inline constexpr std::array<BoatLook, 6> BoatColor{{
    {"1号艇", 0x00E0E0E0, 0x00000000},
    {"２号艇", 0x00000000, 0x00FFFFFF},
    {"３号艇", 0x000000FF, 0x00000000},
    {"４号艇", 0x00C00000, 0x00FFFFFF},
    {"５号艇", 0x0000FFFF, 0x00000000},
    {"６号艇", 0x0000C000, 0x00FFFFFF},
}};

// Twips of a row: box k (1..6) at lefts[k - 1], right to left.
struct RowPlace {
    std::array<int, 6> lefts;
    int top, width, height;
};

// Label1..Label6 at index 1..6, centred, in the boat colours.
std::array<platform::Label*, 7> makeBoatLabels(QWidget* parent, const RowPlace& place);
// Sizes the window's client area in twips, fixed, and centres it on the screen.
void placeScreen(platform::Form* form, int width, int height);

// Text1..Text6 at index 1..6 that only show a value: light cyan, centred, 20.25 bold,
// read-only and out of the tab order, showing the start of their text.
std::array<platform::TextBox*, 7> makeDisplayBoxes(QWidget* parent, const RowPlace& place);

} // namespace mirelda
