// The rules of the race board: points, the choice of the entry order, the placement of the
// boats in their lanes, one step of the race and the pause between steps. The windows
// (Form3, Form50) only show what these leave behind.
#pragma once

#include "State.h"

#include <QString>
#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace mirelda::board {

inline constexpr int Steps = 130; // steps of one race
inline constexpr float StartLeft = 85;

// Lanes by course 1..6: the top of the lane and the boat's upward step per race step.
// Lane 5 starts at 336, not at 344 where Main(4) is drawn.
struct Lane {
    float top;
    float drift;
};
inline constexpr std::array<Lane, 7> Lanes{{
    {0, 0},
    {120, -0.04f},
    {176, 0.08f},
    {232, 0.18f},
    {288, 0.32f},
    {336, 0.37f},
    {400, 0.57f},
}};
// Where the pictures of boats 1..6 stand before any set-up moved them.
inline constexpr std::array<float, 6> DesignTops{120, 176, 232, 288, 344, 400};

// Points added to boats 1..6 when the race has a fixed entry.
inline constexpr std::array<double, 7> FixedEntryBonus{0, 2.3, 1, 1, 1, 0, -1.5};

inline constexpr quint32 OrderBack = 0x0080C0FF; // the usual ground of the displays
inline constexpr quint32 OrderRed = 0x000000FF;  // an order that cannot be used

// The six boat pictures, by image index 0..5 (boat b at b - 1). Positions are singles, as
// the pictures keep them, and carry fractions of a pixel.
struct Boats {
    Boats();
    std::array<float, 6> left{};
    std::array<float, 6> top{};
    std::array<float, 6> drift{};     // upward step per race step
    std::array<float, 6> courseAdj{}; // course plus/minus of the boat's course
};

// What the set-up leaves on the board's displays.
struct Display {
    QString race;                   // Text6
    QString order;                  // Text1
    int orderFontSize = 18;
    std::optional<quint32> orderBack; // unset: Text1 keeps its colour
    QString times;                  // Text5
    QString scores;                 // Text2
    std::array<QString, 7> course;  // C1..C6 at 1..6
};

// An order as six characters: cut, or padded with blanks on the right.
QString sixCharacters(const QString& text);
std::string orderString(const QString& text);
QString orderText(const std::string& order);

// The position 1..6 of the first occurrence of the boat's digit in the order, 0 when absent.
int courseOf(const std::string& order, int boat);
// True when the digits of the order, read up to its first character that is neither a
// digit nor a blank (blanks skipped), make 0 or there are none.
bool leadingNumberIsZero(const std::string& order);

// The scores shifted so that the best one (taken as a single, and at least 0) becomes 55.
ByBoat<double> normalise(const ByBoat<double>& scores);

// The set-up of the board: points, the entry order chosen by BoardMode, the displays and the
// placement of the boats. openEntryBox runs the opening of the entry-order box; it may change
// SnList, BoardEntryOrder, DigitSum and BoardMode, also in the middle of the set-up.
Display setUpBoard(State& s, Boats& boats, const std::function<void()>& openEntryBox);

// A change of the entry-order box: the race's order and the board's order become the text as
// six characters. True when their digits add up to 21.
bool takeTypedOrder(State& s, const QString& text);

// One step of the race: every boat moves on by its point, its course plus/minus and its drift.
// A boat whose new place is not a finite number stays where it is.
void raceStep(Boats& boats, const ByBoat<double>& point);

// The pause after each step: (50 - BoatSpeed) ms, kept within 0..49 ms whatever the stored
// speed says.
double stepPauseMs(float boatSpeed);
// Waits that long by the clock; nothing else runs meanwhile.
void pauseFor(double ms);

// The pauses of one race kept to the race's own clock: each pause ends where the pauses so
// far add up to, so that the time spent drawing a step, or waking late from a pause, does
// not make the race longer than its 130 pauses.
class RaceClock {
public:
    void start();
    void pause(double ms);

private:
    std::chrono::steady_clock::time_point m_due;
};

// Boats 1..6 from the one furthest right to the one furthest left; equal places keep the
// lower boat number first.
std::array<int, 6> finishingOrder(const Boats& boats);

} // namespace mirelda::board
