// How Sorvane reads, judges and shows an entry order: the rules the list and both boxes
// share, free of any window.
#pragma once

#include <QString>
#include <string>

namespace sorvane {

// What the grid's order column shows for a stored order: only the two exact strings of a
// fixed entry and of an undecided race are named, everything else shows as stored.
QString OrderCellText(const std::string& order);

// What the order cell shows while an order is typed: the fixed entry by name, any other
// order (an undecided one too) as its six characters.
QString TypedCellText(const std::string& order);

// The order an order box holds: its text cut to six characters or padded with blanks.
std::string OrderOf(const QString& boxText);

// The entry box keeps an order only when its digits add up to 0 (a fixed entry) or 21.
bool EntryAccepts(int digitSum);

// What the correction box stores for a typed order: a sum of 0 becomes the fixed entry,
// 21 stays as typed, anything else makes the race undecided.
std::string CorrectionStores(const std::string& order);

} // namespace sorvane
