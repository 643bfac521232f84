// race's four card tables: which table the list window acts on, the state the windows
// share, the whole-file read and write, and the rules that turn texts into races and
// values into cell texts.
#pragma once

#include <Tables.h>

#include <QString>
#include <QtGlobal>

namespace race {

// The table the list window shows and acts on. It lives as the caption of DispList's
// Label1; None is the caption "データ" shown until a kind is chosen.
enum class CardKind { None, Touban, Taijiyuu, Start, FL };

QString kindCaption(CardKind kind);
// Compared character for character: any text other than the four kinds names none.
CardKind kindOfCaption(const QString& caption);
QString cardFile(CardKind kind);

// State shared by the list window, the entry windows and the correction window.
struct State {
    float RaceNo = 0;  // race of the open entry window or of the last grid click; 0 = none
    qint16 BoatNo = 0; // grid column of the last click, 0..6
    int FromGrid = 0;  // 1: the entry window opens on race RaceNo
    // Races 1..13 and boats 1..6 mirror the files; row 0 takes what is typed while no
    // race is set and is never written.
    tables::CardTable ToubanList, TaijiyuuList, StartList, FLList;
    QString RaceText;      // the race box's text at its last change
    qint32 RaceNoInt = 0;  // the race taken from it
};
State& state();
tables::CardTable& cardList(CardKind kind);
// RaceNo as a table row (it only ever holds whole numbers 0..13).
int raceRow();

// The kind's file whole into its list (all 78 records), and back.
void ReadCardTable(CardKind kind);
void WriteCardTable(CardKind kind);

// A stored value as the list shows it after a display or a clear: 0 is "-", except for
// "Ｆ．Ｌ", where 0 is a value of its own.
QString listCellText(CardKind kind, float value);
// A value as an entry window's save shows it: 0 is an empty cell, "Ｆ．Ｌ" shows 0.
QString savedCellText(CardKind kind, float value);

// The race named by a race-box text: the leading number to the nearest whole number, a
// half going to the even neighbour. A race above 13 is refused. The number is compared
// before it is made whole, so a text of any length is safe.
struct RaceFromText {
    bool refused = false;
    int race = 0; // 0 = no race
};
RaceFromText raceFromText(const QString& text);

// A boat value as a box stores it: its leading number as a single, and whether it lies
// above the box's limit (tested on the full number, so huge texts are caught too).
struct BoxValue {
    float value = 0;
    bool aboveLimit = false;
};
BoxValue boxValue(const QString& text, double limit);

// Above this the correction window empties its box.
double correctionLimit(CardKind kind);

} // namespace race
