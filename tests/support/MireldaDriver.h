// Mirelda driven from its start, as a user walks it: the venue screen, the overview, the
// four pickers, course, time, start, race number, result and the board with its race.
// Compiled into the tests that need it, beside mirelda_lib.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

class QWidget;

namespace mirelda::board {
struct Boats;
}

namespace mireldadriver {

struct Walk {
    bool throughPickers = true; // the overview's Next, else straight to the course screen
    QString courseKeys;         // typed from box 1 on; '\r' is Enter
    QString timeKeys;
    QString startKeys;
    QString raceKeys = QStringLiteral("1");
    QString orderKeys = QStringLiteral("123456"); // typed when the entry-order box opens
    bool runRace = true;
    std::function<void(QWidget*)> onWindow; // each screen before it is left (not the board)
};

struct Seen {
    bool reachedBoard = false;
    QStringList bases;   // race-number screen, boats 1..6
    QStringList scores;  // result screen, boats 1..6
    bool entryBoxOpened = false;
    QString boardRace, boardOrder, boardTimes, boardScores;
    QString lanes;                         // boats 1..6: the course of the lane each stands in, '-' for none
    std::array<double, 6> startLeft{}, endLeft{}, endTop{};
    std::vector<double> pauses;            // the pause after each step of the race, ms
    std::array<int, 6> finishingOrder{};   // boats, leader first
};

// Starts Mirelda on the current MIRELDA_DATA_DIR and walks to the board (and through the
// race). The race's pauses are recorded, not waited, unless realPauses is set. A step that
// does not reach its window leaves reachedBoard false.
Seen walk(const Walk& w, bool realPauses = false);

// On the board that walk() reached, for the next race of the day: after a race Replay(R)
// first, which brings back the buttons the race hid; then コースへ(C), which clears the
// course, time and start inputs and opens the course screen, from which w is walked as by
// walk().
Seen walkToNextRace(const Walk& w, bool realPauses = false);

// The board's END, once walk() has reached it.
void endOnBoard();

// On the board: ６選手, then Enter in the notes window's race box; the six rows shown, each
// "registration number/name/note", then 戻る back to the board. Empty when the window did
// not come.
QStringList lookUpNotes(const std::function<void(QWidget*)>& onWindow = {});

// Lane of each boat: its course digit, or '-' where the boat does not stand at the start of a
// lane (not moved from where it was put).
QString lanesOf(const mirelda::board::Boats& boats);

// Text lines "key=value" that a child process leaves for its parent.
QStringList describe(const Seen& s);

} // namespace mireldadriver
