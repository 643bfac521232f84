// Reads one table of an Access file whole, with each row's place in the file. The file is read
// by a program of its own, so that a damaged file cannot crash or freeze the caller.
#pragma once

#include "mirelda/notesdb/JetFormat.h"

#include <QList>
#include <QString>

#include <compare>
#include <optional>

namespace mirelda::notesdb {

// A field as stored: nullopt is NULL, which is not the same as an empty text.
using Field = std::optional<QString>;

struct RowLocation {
    quint32 page = 0;
    quint16 slot = 0;
    auto operator<=>(const RowLocation &) const = default;
};

struct TableRow {
    RowLocation location;
    QList<Field> fields; // one per column of TableData::columns
    bool operator==(const TableRow &) const = default;
};

struct TableData {
    QString path;
    QString name;
    jet::FileFormat format;
    bool encrypted = false;
    jet::TableDef definition;
    QList<TableRow> rows; // in the order of a table scan: by page, then by slot

    int columnIndex(const QString &column) const { return definition.indexOf(column); }
};

// Why a read gave no table.
enum class ReadFault {
    None,
    Failed,     // missing, not a database, no such table, no reader program
    Damaged,    // the file's contents are broken
    Unfinished, // the read was stopped before it ended; the file may well be sound
};

struct ReadResult {
    std::optional<TableData> table;
    QString error; // set when table is empty
    ReadFault fault = ReadFault::None;
};

// How long a read may take. The reader's own work is limited by processor time; the clock
// only ends a reader that never ends otherwise (stopped, or waiting on a disk that does not
// answer), and the check after a write waits for its read whatever it takes.
enum class ReadWait { BackStop, ToTheEnd };

// Reads `table` of the file at `path` afresh. A missing, unreadable or damaged file gives an
// error text, never a crash of the caller. In the program's main thread the windows go on
// painting while the reader works, and what the user types or clicks meanwhile is delivered
// once the read is over. A file found damaged, or whose read did not end, is remembered by its
// device, inode, size and times: until it changes, the same answer is given at once, without a
// reader.
ReadResult readTable(const QString &path, const QString &table, ReadWait wait = ReadWait::BackStop);

// Processor time a reader may use for one read: a sound 2,000-row table takes about 0.02 s
// (0.2 s in a sanitizer build).
constexpr int ReaderCpuSeconds = 4;
// The wall clock after which a read is given up, far beyond what a loaded machine needs.
constexpr int ReadBackStopMs = 120000;

// The reader program: beside the running program, in ../libexec/mirelda/ from it once installed,
// else the one of this build; empty when there is none.
QString readerProgram();

namespace testing {
// Starts `program` in place of the reader (empty: the usual one); forgets the files
// remembered as damaged or unfinished.
void setReaderProgram(const QString &program);
// Another back-stop than ReadBackStopMs (a negative value: the usual one).
void setBackStopMs(int ms);
// How many requests were handed to a reader since the start.
int requestsSent();
// Forgets the files remembered as damaged or unfinished.
void forgetUnreadableFiles();
} // namespace testing

} // namespace mirelda::notesdb
