/*
 * Moves the racer table between memory and its files and arranges it in memory. ReadTable copies a
 * snapshot of the file into the table. WriteTable sends every row as one block starting at record
 * 1, and WriteRow hands a single row to the row writer. The sort, clear, duplicate search and
 * DataRow cover only racer rows 1..RacerRows.
 */
#include "RacerTable.h"

#include <RecordFile20.h>
#include <platform/Vb.h>

#include <cmath>
#include <vector>

namespace data {

using tables::NouriyokuTable;

void ReadTable(NouriyokuTable& list, int rows)
{
    // Field 0 is never copied, so the data numbers kept in list survive the read.
    const NouriyokuTable file = tables::readNouriyoku(tables::NouriyokuReadFile, rows);
    for (int r = 1; r <= rows; ++r)
        for (int f = 1; f <= tables::NouriyokuFields; ++f)
            list.at(r, f) = file.at(r, f);
}

void WriteTable(const NouriyokuTable& list)
{
    std::vector<float> records;
    records.reserve(tables::NouriyokuRows * tables::NouriyokuFields);
    for (int r = 1; r <= tables::NouriyokuRows; ++r)
        for (int f = 1; f <= tables::NouriyokuFields; ++f)
            records.push_back(list.at(r, f));
    recordfile::updateSingles(tables::NouriyokuReadFile, 1, records);
}

void WriteRow(const NouriyokuTable& list, int row)
{
    tables::writeNouriyokuRow(tables::NouriyokuRowFile, list, row);
}

namespace {

// Numbered rows first, then numbers that are no numbers at all, then the empty rows.
int sortClass(float touban)
{
    if (touban == 0)
        return 2;
    // A NaN number fails every comparison, so it gets a class of its own rather than being
    // compared by value.
    return std::isnan(touban) ? 1 : 0;
}

bool after(float a, float b)
{
    const int ca = sortClass(a), cb = sortClass(b);
    if (ca != cb)
        return ca > cb;
    // Only within class 0 does the larger number go after. For example, after(5, 3) is true, while
    // after(0, 0) and after(NaN, NaN) are false.
    return ca == 0 && a > b;
}

} // namespace

void SortByTouban(NouriyokuTable& list)
{
    using Fields = std::array<float, 7>; // fields 1..6 travel together
    std::vector<Fields> rows(tables::RacerRows);
    for (int r = 1; r <= tables::RacerRows; ++r)
        for (int f = 1; f <= tables::TotalAbility; ++f)
            rows[size_t(r - 1)][size_t(f)] = list.at(r, f);
    // A bubble sort exchanges only rows strictly out of order, so equal numbers keep theirs.
    for (size_t pass = 1; pass < rows.size(); ++pass) {
        bool exchanged = false;
        for (size_t j = 0; j + pass < rows.size(); ++j) {
            if (after(rows[j][tables::Touban], rows[j + 1][tables::Touban])) {
                std::swap(rows[j], rows[j + 1]);
                exchanged = true;
            }
        }
        // A pass with no exchange means the rows are already in order, so the remaining passes are
        // skipped.
        if (!exchanged)
            break;
    }
    for (int r = 1; r <= tables::RacerRows; ++r)
        for (int f = 1; f <= tables::TotalAbility; ++f)
            list.at(r, f) = rows[size_t(r - 1)][size_t(f)];
}

void ClearRacers(NouriyokuTable& list)
{
    for (int r = 1; r <= tables::RacerRows; ++r)
        for (int f = 1; f <= tables::NouriyokuFields; ++f)
            list.at(r, f) = 0;
}

int FindDuplicate(const NouriyokuTable& list, float touban, int skipRow)
{
    if (touban == 0)
        return 0;
    for (int r = 1; r <= tables::RacerRows; ++r)
        if (r != skipRow && list.at(r, tables::Touban) != 0 && list.at(r, tables::Touban) == touban)
            return r;
    return 0;
}

int DataRow(float dataNo)
{
    // Written as !(dataNo >= 1) so that a NaN data number also gives 0.
    if (!(dataNo >= 1) || dataNo > tables::RacerRows)
        return 0;
    // For example, 2.5 gives row 2 and 3.5 gives row 4.
    return platform::roundHalfEven(dataNo, 1, tables::RacerRows, 0);
}

} // namespace data
