// Start-up measurement: with MIRELDA_PROBE_IDLE set, a program reports on standard output
// once its first screen is on the screen and the event queue has run dry, then ends. Used by the
// benchmark, which times the process from its start to that line. Set to "helpers", it then
// also tells the print program it would start ("helper mirelda-print PATH", or "... missing").
#pragma once

namespace platform {

// Call right after the program's start-up step; does nothing unless the variable is set.
void reportIdleAndQuitIfProbed();
// Peak resident memory of this process in kilobytes (VmHWM), 0 where unknown.
long peakMemoryKb();

} // namespace platform
