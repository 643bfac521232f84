// race driven from its start, as a user works it: a card table listed, and races typed
// into a card entry window one after another. Compiled into the tests that need it, beside
// race_lib.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace racedriver {

enum class Kind { Touban, Taijiyuu, Start, FL };

// Starts race on the current MIRELDA_DATA_DIR and brings up its list window.
bool start();
// The kind's display button, then the grid's row of the race, boats 1..6.
QStringList shownRace(Kind kind, int race);
// The kind's entry button; each race number and its six values ended with Enter, the last
// Enter pressing 次入力; then 入力終了. onWindow sees the entry window with the last race typed, before its
// last Enter.
void enterRaces(Kind kind, const QList<QPair<int, QStringList>>& races,
                const std::function<void(QWidget*)>& onWindow = {});
// The list window.
QWidget* list();
// The list's END.
void end();

} // namespace racedriver
