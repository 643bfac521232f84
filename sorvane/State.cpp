/*
 * Holds the one module State shared by the list and both boxes. ReloadWorkingCopy reads SN.Text
 * into SnBuffer, copies races 1..13 over SnList and records them as SnSaved, as WriteSnTable does
 * after each write.
 */
#include "State.h"

namespace sorvane {

namespace {
State g_state;
}

State& state() { return g_state; }

void resetState() { g_state = State(); }

void ReadSnTable(tables::SnTable& into)
{
    const tables::SnTable read = tables::readSnTable(tables::SNFile);
    for (int r = 1; r <= tables::Races; ++r)
        into.v[size_t(r)] = read.v[size_t(r)];
}

void WriteSnTable()
{
    tables::writeSnTable(tables::SNFile, g_state.SnList);
    g_state.SnSaved = g_state.SnList;
}

void ReloadWorkingCopy()
{
    ReadSnTable(g_state.SnBuffer);
    for (int r = 1; r <= tables::Races; ++r)
        g_state.SnList.v[size_t(r)] = g_state.SnBuffer.v[size_t(r)];
    g_state.SnSaved = g_state.SnList;
}

int currentRace()
{
    const float r = g_state.RaceNo;
    // int() truncates, so 2.5 gives race 2, while 0.5 or a value past the last race gives 0.
    return r >= 1 && r <= tables::Races ? int(r) : 0;
}

} // namespace sorvane
