// Program-wide services: the beep, ending the program, and messages for failures. Every
// program that links them ignores SIGXFSZ from its start: a write past its size limit fails.
#pragma once

#include <QString>
#include <functional>

class QApplication;

namespace platform {

// Sets up what every program of the suite needs: the classic window style and the
// Japanese fonts. Call once, right after the QApplication is made.
void initApplication(QApplication& app, const QString& programName);

// Beep: counted, then passed to the hook (the system bell unless a test replaced it).
void beep();
int beepCount();
void resetBeepCount();
void setBeepHook(std::function<void()> hook);

// End: the program stops at once and nothing further runs. The hook receives the exit
// code; the default flushes standard output and leaves the process. A hook that returns
// leaves the process too, so End never comes back.
[[noreturn]] void endProgram(int code = 0);
void setEndHook(std::function<void(int)> hook);

// Messages. The default shows a message box; tests put a hook in its place.
enum class MessageKind { Information, Warning, Critical };
void showMessage(MessageKind kind, const QString& text);
void setMessageHook(std::function<void(MessageKind, const QString&)> hook);

// A file operation that failed: one message naming the file and the system's reason,
// then the program ends.
[[noreturn]] void fatalFileError(const QString& file, const QString& reason);

} // namespace platform
