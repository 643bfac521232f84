// The layouts of the shared files: the race cards, the racer table, the entry orders and
// Mirelda's coefficients. Tables are indexed from 1 as the files count; index 0 holds no
// stored data.
#pragma once

#include <QString>
#include <array>
#include <string>
#include <string_view>

namespace tables {

// Fixed paths as the programs spell them; DataFolder maps both spellings to one folder.
inline const QString TaijiyuuFile = QStringLiteral("C:\\Program Files\\Taijiyuu.Text");
inline const QString StartFile = QStringLiteral("C:\\Program Files\\Start.Text");
inline const QString ToubanFile = QStringLiteral("C:\\Program Files\\Touban.Text");
inline const QString FLFile = QStringLiteral("C:\\Program Files\\FL.Text");
inline const QString SNFile = QStringLiteral("C:\\Program Files\\SN.Text");
inline const QString KeisuuFile = QStringLiteral("C:\\Program Files\\KEISUU.Text");
inline const QString NouriyokuReadFile = QStringLiteral("C:\\Program files\\Nouriyoku.Text");
inline const QString NouriyokuRowFile = QStringLiteral("C:\\Program Files\\Nouriyoku.Text");

// CardTable: 13 races by 6 boats, record (race - 1) * 6 + boat. Rows 0..15 and columns
// 0..7 leave room for the programs' unused border entries.
inline constexpr int Races = 13;
inline constexpr int Boats = 6;
struct CardTable {
    std::array<std::array<float, 8>, 16> v{};
    float& at(int race, int boat) { return v[size_t(race)][size_t(boat)]; }
    float at(int race, int boat) const { return v[size_t(race)][size_t(boat)]; }
};
inline constexpr int cardRecord(int race, int boat) { return (race - 1) * Boats + boat; }
CardTable readCardTable(const QString& windowsPath);
void writeCardTable(const QString& windowsPath, const CardTable& t);

// NouriyokuTable: 70 rows by 7 fields, record (row - 1) * 7 + field. Rows 1..64 are racers.
inline constexpr int NouriyokuRows = 70;
inline constexpr int RacerRows = 64;
inline constexpr int NouriyokuFields = 7;
enum NouriyokuField { Touban = 1, WinRate, RecentRate, LocalRate, BoatRate, TotalAbility, Spare };
struct NouriyokuTable {
    std::array<std::array<float, 8>, 71> v{};
    float& at(int row, int field) { return v[size_t(row)][size_t(field)]; }
    float at(int row, int field) const { return v[size_t(row)][size_t(field)]; }
};
inline constexpr int nouriyokuRecord(int row, int field) { return (row - 1) * NouriyokuFields + field; }
// Rows 1..rows, all seven fields.
NouriyokuTable readNouriyoku(const QString& windowsPath, int rows = RacerRows);
// The whole table, rows 1..70.
void writeNouriyoku(const QString& windowsPath, const NouriyokuTable& t);
// Fields 1..6 of one row, nothing else.
void writeNouriyokuRow(const QString& windowsPath, const NouriyokuTable& t, int row);

// SnTable: record n = race n, six characters each.
inline constexpr const char* SnUndecided = "111111";
inline constexpr const char* SnFixedEntry = "0     ";
inline constexpr const char* SnBlank = "      ";
struct SnTable {
    SnTable() { v.fill(std::string(SnBlank)); }
    std::array<std::string, 15> v;
};
SnTable readSnTable(const QString& windowsPath);
void writeSnTable(const QString& windowsPath, const SnTable& t);
// The sum of the digit values of an order; any other character counts 0.
int DigitSum(std::string_view order);

// KeisuuTable: 20 coefficient slots.
inline constexpr int KeisuuSlots = 20;
struct KeisuuTable {
    std::array<float, 21> v{};
};
KeisuuTable readKeisuu(const QString& windowsPath);
void writeKeisuu(const QString& windowsPath, const KeisuuTable& t);

} // namespace tables
