// The racer table's operations: reading and writing Nouriyoku.Text, the sort by
// registration number, the clear, the duplicate search and the row a data number names.
#pragma once

#include <Tables.h>

namespace data {

// Rows 1..rows (64 or 70), fields 1..7, from the file into `list`; other rows stay.
void ReadTable(tables::NouriyokuTable& list, int rows);
// All 490 records. A record that already holds its value is left untouched, so rows
// 65..70, written back as read, stay byte for byte as they were.
void WriteTable(const tables::NouriyokuTable& list);
// Fields 1..6 of one racer row at their six records; nothing else.
void WriteRow(const tables::NouriyokuTable& list, int row);

// Racer rows ordered by registration number, ascending, empty rows (0) last. Whole rows
// move, fields 1..6 together, and equal numbers keep their order; field 7 stays with its
// position. Rows 65..70 are not touched.
void SortByTouban(tables::NouriyokuTable& list);
// Fields 1..7 of rows 1..64 := 0.
void ClearRacers(tables::NouriyokuTable& list);

// The first racer row other than `skipRow` whose registration number is `touban`;
// 0 when none. An empty number (0) never matches.
int FindDuplicate(const tables::NouriyokuTable& list, float touban, int skipRow);

// The racer row a data number names: 1..64, or 0 when the number names none (below 1 or
// above 64). A fraction goes to the nearest row, a half to the even one.
int DataRow(float dataNo);

} // namespace data
