/*
 * Keeps the run's one State, made on the first call to state(), and fills it at start-up. Every
 * data file is read into its table, and five coefficients are copied out of KeisuuList. A stored
 * zero takes its default, KeisuuList goes back to its file, and the per-boat corrections start at
 * zero.
 */
#include "State.h"

namespace mirelda {

State& state()
{
    static State s;
    return s;
}

void LoadAllData(State& s)
{
    s.NouriyokuList = tables::readNouriyoku(tables::NouriyokuReadFile, tables::RacerRows);
    s.TaijiyuuList = tables::readCardTable(tables::TaijiyuuFile);
    s.StartList = tables::readCardTable(tables::StartFile);
    s.ToubanList = tables::readCardTable(tables::ToubanFile);
    s.FLList = tables::readCardTable(tables::FLFile);
    s.SnList = tables::readSnTable(tables::SNFile);
    s.KeisuuList = tables::readKeisuu(tables::KeisuuFile);

    // The five coefficients come from slots 1, 2, 4, 6 and 7 of KeisuuList.
    s.TimeKeisuu = s.KeisuuList.v[1];
    s.StartKeisuu = s.KeisuuList.v[2];
    s.TaijiyuuKeisuu = s.KeisuuList.v[4];
    s.BashoKeisuu = s.KeisuuList.v[6];
    s.BoatSpeed = s.KeisuuList.v[7];

    // Only an exact 0 takes a default, and only in memory.
    if (s.BashoKeisuu == 0)
        s.BashoKeisuu = DefaultBashoKeisuu;
    if (s.TimeKeisuu == 0)
        s.TimeKeisuu = DefaultTimeKeisuu;
    if (s.StartKeisuu == 0)
        s.StartKeisuu = DefaultStartKeisuu;
    if (s.TaijiyuuKeisuu == 0)
        s.TaijiyuuKeisuu = DefaultTaijiyuuKeisuu;
    if (s.BoatSpeed == 0)
        s.BoatSpeed = DefaultBoatSpeed;

    // The defaults were put only into the copies, so a slot that held 0 is written back as 0.
    tables::writeKeisuu(tables::KeisuuFile, s.KeisuuList);

    // Only boats 1..6 are reset; slots 0 and 7 keep what they held.
    for (int k = 1; k <= 6; ++k) {
        s.Hosei[size_t(k)] = 0;
        s.CourseAdj[size_t(k)] = 0;
    }
}

} // namespace mirelda
