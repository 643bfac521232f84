// Reads one table of an Access file whole, with each row's place in the file. The file is read
// by a program of its own, so that a damaged file cannot crash or freeze the caller.
#pragma once

#include "mirelda/notesdb/JetFormat.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <compare>
#include <functional>
#include <iterator>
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

// The rows of a table, held in little room: the texts of all fields in one buffer, each field
// its place in that buffer. A table of a few thousand racers takes a quarter of what one text
// object per field took. A row is handed out as a TableRow value; changing a field goes
// through setField.
class TableRows {
public:
    TableRows() = default;
    TableRows(const QList<TableRow> &rows);

    qsizetype size() const { return locations_.size(); }
    bool isEmpty() const { return locations_.isEmpty(); }
    const TableRow at(qsizetype row) const;
    const TableRow operator[](qsizetype row) const { return at(row); }
    RowLocation location(qsizetype row) const { return locations_.at(row); }
    qsizetype fieldCount(qsizetype row) const;
    // NULL as well for a field the row does not have.
    Field field(qsizetype row, qsizetype column) const;
    // The same text without a copy, valid until the rows change.
    std::optional<QStringView> text(qsizetype row, qsizetype column) const;

    // The appending calls return false, and append nothing, when the texts or fields would pass
    // what the buffer can index (2^31 - 1 of either, far beyond any Access file).
    bool append(const TableRow &row);
    // A row given field by field: beginRow, then appendField or appendUtf8Field for each.
    bool beginRow(RowLocation at);
    bool appendField(const Field &field);
    // Also false, with nothing appended, for bytes that are not UTF-8.
    bool appendUtf8Field(QByteArrayView utf8);
    // A column the row does not have is left as it is (false).
    bool setField(qsizetype row, qsizetype column, const Field &value);
    // Room for so many rows and fields in all, so that reading a table grows no list.
    void reserve(qsizetype rows, qsizetype fields);
    // Gives back the room kept for rows to come.
    void squeeze();

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = TableRow;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = const TableRow;
        const_iterator(const TableRows *rows, qsizetype at) : rows_(rows), at_(at) {}
        const TableRow operator*() const { return rows_->at(at_); }
        const_iterator &operator++()
        {
            ++at_;
            return *this;
        }
        bool operator==(const const_iterator &) const = default;

    private:
        const TableRows *rows_;
        qsizetype at_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // Equal when every row has the same place and the same fields, however they are stored.
    bool operator==(const TableRows &other) const;

private:
    struct Span {
        qint32 start = 0;
        qint32 length = -1; // -1: NULL
    };
    Span span(qsizetype row, qsizetype column) const;
    bool roomFor(qsizetype fields, qsizetype chars) const;
    Span store(const Field &field); // room checked before

    QList<RowLocation> locations_;
    QList<qint32> firstField_; // each row's first entry in fields_
    QList<Span> fields_;
    QString text_;
};

struct TableData {
    QString path;
    QString name;
    jet::FileFormat format;
    bool encrypted = false;
    jet::TableDef definition;
    TableRows rows; // in the order of a table scan: by page, then by slot

    int columnIndex(const QString &column) const { return definition.indexOf(column); }
};

// Why a read gave no table.
enum class ReadFault {
    None,
    Failed,     // missing, not a database, no such table, no reader program
    Damaged,    // the file's contents are broken
    Unfinished, // the read was stopped before it ended; the file may well be sound
    Interrupted, // another program ended the reader; the file may well be sound
    InUse,       // another program held the file all through the wait, or changed it all through
                 // the reads; the file may well be sound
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

// Whether a read takes the file's shared lock, or is made inside an edit whose own lock keeps
// every other writer out (a lock of ours on another description would wait for that one).
enum class ReadLock { Take, HeldByCaller };

// Reads `table` of the file at `path` afresh. A missing, unreadable or damaged file gives an
// error text, never a crash of the caller. In the program's main thread the windows go on
// painting while the reader works, and what the user types or clicks meanwhile is delivered
// once the read is over.
// The read holds the file's shared lock, so that no edit of ours or another program's that
// locks comes between; a lock not had within lockWaitMs() gives ReadFault::InUse. A file found
// damaged that changed during the read (a program that takes no lock) is read again.
// A file found damaged, or whose read did not end, is remembered by its device, inode, size
// and times: until it changes, the same answer is given at once, without a reader. A read
// another program ended (the reader killed from outside) or held off is not remembered.
ReadResult readTable(const QString &path, const QString &table, ReadWait wait = ReadWait::BackStop,
                     ReadLock lock = ReadLock::Take);

// Processor time a reader may use for one read of a small file: a sound 2,000-row table takes
// about 0.02 s (0.2 s in a sanitizer build).
constexpr int ReaderCpuSeconds = 4;
// The limit for a file of `bytes`: a sound file of any size is read whole within it, even in a
// sanitizer build (a 50,000-row file of 1.9 MB takes 0.3 s, 2 s there), and a damaged one that
// sends the read round in circles is still ended.
constexpr int ReaderCpuBytesPerSecond = 128 * 1024;
constexpr int readerCpuSeconds(qint64 bytes)
{
    const qint64 seconds = ReaderCpuSeconds + (bytes > 0 ? bytes / ReaderCpuBytesPerSecond : 0);
    return seconds > (1 << 20) ? (1 << 20) : int(seconds);
}
// The wall clock after which a read of a small file is given up, far beyond what a loaded
// machine needs; a larger file's limit of processor time lengthens it.
constexpr int ReadBackStopMs = 120000;

// Runs `work`, which may block for a while, and waits for it. In the program's main thread it
// runs on a thread of its own while the windows go on painting, and what the user types or
// clicks meanwhile is delivered once it is over, as during a read; elsewhere it simply runs.
void waitHoldingInput(const std::function<void()> &work);

// The reader program: beside the running program, in ../libexec/mirelda/ from it once installed,
// else the one of this build; empty when there is none.
QString readerProgram();

namespace testing {
// Starts `program` in place of the reader (empty: the usual one); forgets the files
// remembered as damaged or unfinished.
void setReaderProgram(const QString &program);
// Another back-stop than ReadBackStopMs (a negative value: the usual one).
void setBackStopMs(int ms);
// Another limit of processor time than readerCpuSeconds gives (0: the usual one); forgets the
// files remembered as damaged or unfinished.
void setReaderCpuSeconds(int seconds);
// How many requests were handed to a reader since the start.
int requestsSent();
// Forgets the files remembered as damaged or unfinished.
void forgetUnreadableFiles();
} // namespace testing

} // namespace mirelda::notesdb
