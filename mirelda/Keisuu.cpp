/*
 * Keeps one coefficient in the shared state, then writes every slot to KEISUU.Text.
 */
#include "Keisuu.h"
#include "State.h"

namespace mirelda {

void SaveKeisuu(int slot, float value)
{
    State& s = state();
    s.KeisuuList.v[size_t(slot)] = value;
    tables::writeKeisuu(tables::KeisuuFile, s.KeisuuList);
}

} // namespace mirelda
