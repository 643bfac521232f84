/*
 * Keeps one table read whole from the file at path_, with a cursor on a current row, a lookup of
 * that cursor by the number in the key column, and the write of one field back to the file.
 * refresh() replaces table, error and fault together and puts the cursor on the first row.
 * setPath() and close() drop the table without reading, so a new path holds no rows until
 * refresh() runs. While no table is held, the accessors answer 0, -1, an empty list or nullopt.
 */
#include "mirelda/notesdb/NotesDatabase.h"

namespace mirelda::notesdb {

namespace {
// Surrounding blanks are ignored, so " 12 " gives 12.0; an empty or non-numeric text gives
// nullopt.
std::optional<double> numberIn(QStringView text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}
} // namespace

std::optional<double> numberOf(const Field &field)
{
    return field ? numberIn(*field) : std::nullopt;
}

NotesDatabase::NotesDatabase(QString path, QString table, QString keyColumn)
    : path_(std::move(path)), tableName_(std::move(table)), keyColumn_(std::move(keyColumn))
{
}

void NotesDatabase::setPath(const QString &path)
{
    path_ = path;
    data_.reset();
    current_ = -1;
}

bool NotesDatabase::refresh()
{
    // The rows read before are replaced whatever the read gives: let them go first, so that
    // two copies of a large table are never held at once.
    close();
    ReadResult r = readTable(path_, tableName_);
    data_ = std::move(r.table);
    error_ = r.error;
    fault_ = r.fault;
    // An empty table leaves no current row (-1), as does a failed read.
    current_ = data_ && !data_->rows.isEmpty() ? 0 : -1;
    noMatch_ = false;
    return data_.has_value();
}

void NotesDatabase::close()
{
    data_.reset();
    current_ = -1;
}

int NotesDatabase::rowCount() const
{
    return data_ ? int(data_->rows.size()) : 0;
}

QStringList NotesDatabase::columnNames() const
{
    QStringList names;
    if (data_)
        for (const auto &c : data_->definition.columns)
            names << c.name;
    return names;
}

int NotesDatabase::columnIndex(const QString &name) const
{
    return data_ ? data_->columnIndex(name) : -1;
}

Field NotesDatabase::value(int row, int column) const
{
    return data_ ? data_->rows.field(row, column) : std::nullopt;
}

bool NotesDatabase::seek(double number)
{
    // Set before the search, so a key column missing from the table also counts as no match.
    noMatch_ = true;
    const int key = columnIndex(keyColumn_);
    if (key < 0)
        return false;
    for (int i = 0; i < rowCount(); ++i) {
        const std::optional<QStringView> text = data_->rows.text(i, key);
        // A nullopt from numberIn never equals a double, so NULL and non-numeric keys are passed
        // over.
        if (text && numberIn(*text) == number) {
            current_ = i;
            noMatch_ = false;
            return true;
        }
    }
    return false;
}

void NotesDatabase::moveFirst()
{
    current_ = rowCount() > 0 ? 0 : -1;
}

void NotesDatabase::moveTo(int row)
{
    // With 3 rows, moveTo(-5) gives row 0 and moveTo(9) gives row 2.
    current_ = rowCount() > 0 ? qBound(0, row, rowCount() - 1) : -1;
}

Field NotesDatabase::field(const QString &name) const
{
    return value(current_, columnIndex(name));
}

QString NotesDatabase::readOnlyReason(int column) const
{
    return data_ ? notesdb::readOnlyReason(*data_, column) : error_;
}

UpdateResult NotesDatabase::update(int row, int column, const Field &value)
{
    if (!data_ || row < 0 || row >= data_->rows.size())
        return UpdateResult{UpdateStatus::Missing, data_ ? QStringLiteral("そのレコードはありません。") : error_, std::nullopt};
    UpdateResult r = updateTextField(*data_, data_->rows[row], column, value);
    if (r.ok() && r.table)
        data_ = *r.table;
    return r;
}

} // namespace mirelda::notesdb
