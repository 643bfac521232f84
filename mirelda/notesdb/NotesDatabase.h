// What the racer-notes window uses of its data control: the table read whole, a lookup by
// registration number, the current record, and the change of one field of an existing record.
#pragma once

#include "mirelda/notesdb/InPlaceUpdater.h"
#include "mirelda/notesdb/MdbReader.h"

#include <QStringList>

namespace mirelda::notesdb {

// A registration number as a number, whether the column is numeric or text; nullopt for NULL
// or a text that is no number.
std::optional<double> numberOf(const Field &field);

class NotesDatabase {
public:
    explicit NotesDatabase(QString path = QString(), QString table = QStringLiteral("Sensyu"),
                           QString keyColumn = QStringLiteral("Touban"));

    void setPath(const QString &path);
    QString path() const { return path_; }

    // Reads the table afresh. On failure the table is empty and error() says why.
    bool refresh();
    bool isOpen() const { return data_.has_value(); }
    QString error() const { return error_; }
    ReadFault fault() const { return fault_; }
    const TableData *table() const { return data_ ? &*data_ : nullptr; }

    int rowCount() const;
    QStringList columnNames() const;
    int columnIndex(const QString &name) const;
    Field value(int row, int column) const;

    // Makes the first record, in index order, whose key equals `number` current. Records with
    // equal keys stand in the index by their place in the file, which is the order of rows().
    bool seek(double number);
    bool noMatch() const { return noMatch_; }
    void moveFirst();
    // Makes record `row` current, kept within the table.
    void moveTo(int row);
    int currentRow() const { return current_; }
    Field field(const QString &name) const;

    QString readOnlyReason(int column) const;
    // Writes one field of an existing record; on success the table holds the file as read back.
    UpdateResult update(int row, int column, const Field &value);

private:
    // Lets the rows read before go, as refresh() does first.
    void close();

    QString path_;
    QString tableName_;
    QString keyColumn_;
    std::optional<TableData> data_;
    QString error_;
    ReadFault fault_ = ReadFault::None;
    int current_ = -1;
    bool noMatch_ = false;
};

} // namespace mirelda::notesdb
