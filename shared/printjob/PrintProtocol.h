// What the print program (mirelda-print) says on its standard output: one line per event,
// its first word one of these, its other words apart by one space, a text always last.
#pragma once

namespace printjob {

// The program's name, as built and as installed.
inline constexpr char ProgramName[] = "mirelda-print";

// Said at least once a second while the program has nothing else to say: it is at work.
inline constexpr char Alive[] = "alive";

// In this order, as far as the print system takes the page:
inline constexpr char Printer[] = "printer"; // NAME: the printer the page goes to
// WIDTH LENGTH LEFT TOP RIGHT BOTTOM: the printer's paper and its margins, in hundredths of
// a millimetre. The program then reads the page, a PDF, from its input to the input's end.
inline constexpr char Page[] = "page";
// The page's last bytes go to the print system: from here on the page may print, whatever
// becomes of the program.
inline constexpr char Sent[] = "sent";
inline constexpr char Job[] = "job";     // ID: the print system holds the job
inline constexpr char State[] = "state"; // NAME [REASONS]: the job's state, at each change

// The last line, one of these:
inline constexpr char Printed[] = "printed";         // the job has ended and printed
inline constexpr char Failed[] = "failed";           // REASON: it did not print, in the print system's words
inline constexpr char NoPrinter[] = "noprinter";     // the print system knows no printer
inline constexpr char NoSuchPrinter[] = "nosuch";    // the printer named does not exist
inline constexpr char Unreachable[] = "unreachable"; // REASON: no print system to talk to, in the system's words
inline constexpr char NoAnswer[] = "noanswer";       // the print system did not answer in time; nothing prints
// WHY: the page was handed over, and whether it printed could not be learnt; WHY is one of
// these two:
inline constexpr char Unknown[] = "unknown";
inline constexpr char UnknownNoAnswer[] = "noanswer"; // the print system fell silent
inline constexpr char UnknownNoRecord[] = "norecord"; // the job is gone, and nothing told how it ended

} // namespace printjob
