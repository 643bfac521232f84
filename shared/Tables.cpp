/*
 * Turns each shared table into the run of single or six-byte records that recordfile reads and
 * writes, and back. A read fetches one block starting at record 1 and places each value by the
 * layout's record formula. A write gathers the values in that same order, so record n is always
 * entry n of the vector.
 */
#include "Tables.h"
#include "RecordFile20.h"

#include <vector>

namespace tables {

CardTable readCardTable(const QString& windowsPath)
{
    const std::vector<float> r = recordfile::readSingles(windowsPath, 1, Races * Boats);
    CardTable t;
    for (int race = 1; race <= Races; ++race)
        for (int boat = 1; boat <= Boats; ++boat)
            t.at(race, boat) = r[size_t(cardRecord(race, boat) - 1)];
    return t;
}

void writeCardTable(const QString& windowsPath, const CardTable& t)
{
    std::vector<float> r;
    r.reserve(Races * Boats);
    for (int race = 1; race <= Races; ++race)
        for (int boat = 1; boat <= Boats; ++boat)
            r.push_back(t.at(race, boat));
    recordfile::writeSingles(windowsPath, 1, r);
}

NouriyokuTable readNouriyoku(const QString& windowsPath, int rows)
{
    const std::vector<float> r = recordfile::readSingles(windowsPath, 1, rows * NouriyokuFields);
    NouriyokuTable t;
    for (int row = 1; row <= rows; ++row)
        for (int f = 1; f <= NouriyokuFields; ++f)
            t.at(row, f) = r[size_t(nouriyokuRecord(row, f) - 1)];
    return t;
}

void writeNouriyoku(const QString& windowsPath, const NouriyokuTable& t)
{
    std::vector<float> r;
    // The whole 70-row table is written, even though a default read fills only rows 1..64.
    r.reserve(NouriyokuRows * NouriyokuFields);
    for (int row = 1; row <= NouriyokuRows; ++row)
        for (int f = 1; f <= NouriyokuFields; ++f)
            r.push_back(t.at(row, f));
    recordfile::writeSingles(windowsPath, 1, r);
}

void writeNouriyokuRow(const QString& windowsPath, const NouriyokuTable& t, int row)
{
    std::vector<float> r;
    for (int f = 1; f <= TotalAbility; ++f)
        r.push_back(t.at(row, f));
    // Row 3 covers records 15..20, and Spare in record 21 is not touched.
    recordfile::writeSingles(windowsPath, nouriyokuRecord(row, 1), r);
}

SnTable readSnTable(const QString& windowsPath)
{
    const std::vector<std::string> r = recordfile::readStrings(windowsPath, 1, Races);
    SnTable t;
    for (int race = 1; race <= Races; ++race)
        t.v[size_t(race)] = r[size_t(race - 1)];
    return t;
}

void writeSnTable(const QString& windowsPath, const SnTable& t)
{
    std::vector<std::string> r;
    for (int race = 1; race <= Races; ++race)
        r.push_back(t.v[size_t(race)]);
    recordfile::writeStrings(windowsPath, 1, r);
}

int DigitSum(std::string_view order)
{
    int sum = 0;
    for (char c : order)
        if (c >= '0' && c <= '9')
            sum += c - '0';
    return sum;
}

KeisuuTable readKeisuu(const QString& windowsPath)
{
    const std::vector<float> r = recordfile::readSingles(windowsPath, 1, KeisuuSlots);
    KeisuuTable t;
    for (int s = 1; s <= KeisuuSlots; ++s)
        t.v[size_t(s)] = r[size_t(s - 1)];
    return t;
}

void writeKeisuu(const QString& windowsPath, const KeisuuTable& t)
{
    // Slot 0 is skipped, so slots 1..20 go to records 1..20.
    std::vector<float> r(t.v.begin() + 1, t.v.end());
    recordfile::writeSingles(windowsPath, 1, r);
}

} // namespace tables
