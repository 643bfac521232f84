// Changes one text field of one existing row of an Access file where it stands (or, when the row
// outgrows its page, on another page its slot then points to), checks the whole table afterwards
// and takes the write back when anything else moved. The file is locked against other writers
// from the read that plans the change to that check.
#pragma once

#include "mirelda/notesdb/FileLock.h"
#include "mirelda/notesdb/MdbReader.h"

#include <functional>

namespace mirelda::notesdb {

enum class UpdateStatus {
    Written,
    Missing,         // the file is gone or cannot be opened
    ReadOnlyFile,
    NotAccess,       // not a Jet 3 / Jet 4 database, or pages are encrypted
    Damaged,
    NoSuchColumn,
    NotText,         // only text and memo columns are written
    IndexedColumn,   // an index would have to change with the value
    LongValue,       // memo held outside its row, or too long to keep inside it
    TooLong,         // longer than the column's declared size
    Unencodable,     // a character the file cannot store
    NoRoom,          // no page of the file can be given the row
    RecordChanged,   // the row on disk is not the one the caller read
    Unsupported,     // a row or page layout this updater does not handle
    BackupFailed,
    WriteFailed,
    Restored,        // the check after writing failed; the file was put back
    RestoreFailed,   // the check failed and the write could not be taken back, or not safely
    Unfinished,      // the read before the write did not finish; nothing was written
    InUse,           // another program holds the file; nothing was written
};

struct UpdateResult {
    UpdateStatus status = UpdateStatus::WriteFailed;
    QString message;                  // for the user; empty when written
    std::optional<TableData> table;   // the table as read back after a successful write
    bool ok() const { return status == UpdateStatus::Written; }
};

// Why `column` can never be written by updateTextField, or an empty string when it can.
QString readOnlyReason(const TableData &table, int column);

// Writes `value` (nullopt: NULL) into `column` of `row`, the row as the caller last read it
// from `table`. The first write to a file in a run copies it to "<file>.bak" beside it.
UpdateResult updateTextField(const TableData &table, const TableRow &row, int column, const Field &value);

// Everything updateTextField checks and plans, on the file's bytes `file` and `table` as read
// from them, without writing: ok() when the value would be written, with the table it would give.
UpdateResult planTextField(const TableData &table, const QByteArray &file, const TableRow &row, int column,
                           const Field &value);

// Hooks for the tests: a step run right after the page is written and before the check, and
// a way to start a new "run" so that the next write makes a fresh backup.
namespace testing {
void setAfterWriteHook(std::function<void(const QString &path)> hook);
void forgetBackups();
} // namespace testing

QString backupPath(const QString &path);

} // namespace mirelda::notesdb
