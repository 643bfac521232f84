/*
 * Keeps the one module State; resetState overwrites it with defaults.
 */
#include "State.h"

namespace data {

namespace {
State g_state;
}

State& state() { return g_state; }
void resetState() { g_state = State(); }

} // namespace data
