// Mirelda's module-level state: the tables read at start-up, the coefficients, and the
// forecast values that the screens hand on to one another. Everything lives for the run;
// only the coefficients are ever written back (to KEISUU.Text).
#pragma once

#include <Tables.h>

#include <QString>
#include <array>
#include <string>

namespace mirelda {

template <typename T>
using ByBoat = std::array<T, 8>; // boats (or courses) 1..6; 0 and 7 unused

struct State {
    // Tables filled at start-up.
    tables::NouriyokuTable NouriyokuList; // rows 0..70 x fields 0..7
    tables::CardTable TaijiyuuList;       // races 0..15 x boats 0..7
    tables::CardTable StartList;
    tables::CardTable ToubanList;
    tables::CardTable FLList;
    tables::SnTable SnList;               // races 0..14
    tables::KeisuuTable KeisuuList;       // slots 0..20

    // Coefficients, copied out of KeisuuList with the defaults for stored zeros.
    float TimeKeisuu = 0;
    float StartKeisuu = 0;
    float TaijiyuuKeisuu = 0;
    float BashoKeisuu = 0;
    float BoatSpeed = 0;

    // Race number and the racer lookup.
    float RaceNo = 0;
    tables::CardTable Base;     // races 0..15 x boats 0..7
    tables::CardTable BaseWork;
    ByBoat<float> TaijiyuuAdj{};
    ByBoat<double> Kekka{};
    ByBoat<double> KekkaPlain{};

    // Values typed on the time, start, course and correction screens.
    ByBoat<QString> TimeInput;
    ByBoat<QString> TimeText;
    ByBoat<float> TimeScaled{};
    ByBoat<QString> StartInput;
    ByBoat<float> StartValue{};
    ByBoat<QString> CourseInput;
    ByBoat<float> CourseAdj{};   // by course
    ByBoat<QString> HoseiInput;
    ByBoat<float> Hosei{};
    ByBoat<double> HoseiKekka{};
    int HoseiOn = 0;

    // The race board.
    short BoardMode = 1;
    std::string BoardEntryOrder = tables::SnBlank;
    short DigitSum = 0;
    ByBoat<double> BoardPoint{};
};

State& state();

// Coefficient defaults for a stored 0.
inline constexpr float DefaultTimeKeisuu = 0.35f;
inline constexpr float DefaultStartKeisuu = 0.3f;
inline constexpr float DefaultTaijiyuuKeisuu = 0.2f;
inline constexpr float DefaultBashoKeisuu = 1.0f;
inline constexpr float DefaultBoatSpeed = 20.0f;

// Start-up's reading of every data file, the defaults and the write-back of KEISUU.Text.
void LoadAllData(State& s);

} // namespace mirelda
