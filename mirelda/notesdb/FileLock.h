// A lock over the whole notes file, held by an open file description of its own, so that a read
// never meets an edit half-written and two edits never meet: an edit holds it alone, reads share
// it. A program holding any range of the file (a network share passes such locks on) keeps us
// waiting too. Closing the description lets it go.
#pragma once

#include <QString>

namespace mirelda::notesdb {

// How long an edit, or a read, waits for another program to let the file go: far beyond the
// second or so another edit holds it.
constexpr int LockWaitMs = 20000;

class FileLock {
public:
    enum Kind { Shared, Exclusive };
    enum State {
        Held,
        InUse,       // another program held it all through the wait
        Unavailable, // the file system takes no such locks
        NotOpened,   // the file could not be opened for the lock (a shared lock: or is no plain file)
    };
    // Waits up to `waitMs` for the lock; in the program's main thread the windows go on painting
    // meanwhile, what the user types or clicks held until the wait is over.
    FileLock(const QString &path, Kind kind, int waitMs);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    State state() const { return state_; }

private:
    int fd_ = -1;
    State state_ = NotOpened;
};

// LockWaitMs, or the tests' own.
int lockWaitMs();

namespace testing {
// Another wait for the file's lock than LockWaitMs (a negative value: the usual one).
void setLockWaitMs(int ms);
} // namespace testing

} // namespace mirelda::notesdb
