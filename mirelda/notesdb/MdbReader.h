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

struct ReadResult {
    std::optional<TableData> table;
    QString error; // set when table is empty
};

// Reads `table` of the file at `path` afresh. A missing, unreadable or damaged file gives an
// error text, never a crash of the caller; a read that has not ended after ReadTimeLimitMs is
// stopped and the file taken as damaged.
ReadResult readTable(const QString &path, const QString &table);
constexpr int ReadTimeLimitMs = 5000;

// The reader program: beside the running program, in ../libexec/mirelda/ from it once installed,
// else the one of this build; empty when there is none.
QString readerProgram();

namespace testing {
// Starts `program` in place of the reader (empty: the usual one).
void setReaderProgram(const QString &program);
} // namespace testing

} // namespace mirelda::notesdb
