// Reads one table of an Access file whole, through libmdb, with each row's place in the file.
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
// error text, never a crash of the caller.
ReadResult readTable(const QString &path, const QString &table);

} // namespace mirelda::notesdb
