/*
 * Holds a table's rows in a few flat arrays instead of one list per row: all field texts sit end
 * to end in text_. Each field is a Span of start and length into text_; firstField_ holds the
 * index of each row's first span, and locations_ holds each row's place in the file. A row is
 * built either whole with append(), or by beginRow() followed by appendField() or
 * appendUtf8Field() once per field, each field going to the last row begun. Every count is kept
 * within the qint32 maximum, since spans store qint32 offsets.
 */
#include "mirelda/notesdb/MdbReader.h"

#include <QStringDecoder>

#include <limits>

namespace mirelda::notesdb {

namespace {
constexpr qsizetype Limit = std::numeric_limits<qint32>::max();
}

TableRows::TableRows(const QList<TableRow> &rows)
{
    for (const TableRow &row : rows)
        append(row);
    // Gives back the spare capacity left by growing the arrays one row at a time.
    squeeze();
}

qsizetype TableRows::fieldCount(qsizetype row) const
{
    if (row < 0 || row >= size())
        return 0;
    // The last row runs to the end of fields_: with firstField_ {0, 3, 5} and 8 spans, row 1 has 2
    // fields and row 2 has 3.
    const qsizetype next = row + 1 < size() ? firstField_[row + 1] : fields_.size();
    return next - firstField_[row];
}

TableRows::Span TableRows::span(qsizetype row, qsizetype column) const
{
    // An out-of-range row or column gives the same Span{} that store() uses for a NULL field, so
    // both read alike in field() and text().
    if (column < 0 || column >= fieldCount(row))
        return {};
    return fields_[firstField_[row] + column];
}

Field TableRows::field(qsizetype row, qsizetype column) const
{
    const Span s = span(row, column);
    if (s.length < 0)
        return std::nullopt;
    return text_.mid(s.start, s.length);
}

std::optional<QStringView> TableRows::text(qsizetype row, qsizetype column) const
{
    const Span s = span(row, column);
    if (s.length < 0)
        return std::nullopt;
    return QStringView(text_).mid(s.start, s.length);
}

const TableRow TableRows::at(qsizetype row) const
{
    TableRow out;
    out.location = locations_.at(row);
    const qsizetype n = fieldCount(row);
    out.fields.reserve(n);
    for (qsizetype c = 0; c < n; ++c)
        out.fields.append(field(row, c));
    return out;
}

bool TableRows::roomFor(qsizetype fields, qsizetype chars) const
{
    // Written as Limit minus the addition, so that the check itself cannot overflow.
    return fields_.size() <= Limit - fields && text_.size() <= Limit - chars;
}

TableRows::Span TableRows::store(const Field &field)
{
    if (!field)
        return Span{};
    const Span s{qint32(text_.size()), qint32(field->size())};
    text_.append(*field);
    return s;
}

bool TableRows::append(const TableRow &row)
{
    qsizetype chars = 0;
    for (const Field &f : row.fields)
        chars += f ? f->size() : 0;
    // Room is checked before beginRow(), so a row that does not fit leaves no location behind.
    if (!roomFor(row.fields.size(), chars) || !beginRow(row.location))
        return false;
    for (const Field &f : row.fields)
        fields_.append(store(f));
    return true;
}

bool TableRows::beginRow(RowLocation at)
{
    if (locations_.size() >= Limit)
        return false;
    locations_.append(at);
    firstField_.append(qint32(fields_.size()));
    return true;
}

bool TableRows::appendField(const Field &field)
{
    if (!roomFor(1, field ? field->size() : 0))
        return false;
    fields_.append(store(field));
    return true;
}

bool TableRows::appendUtf8Field(QByteArrayView utf8)
{
    // A decoder of its own for each field, as a text of its own would have: an initial byte
    // order mark is dropped and an error stays with this field.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The text is decoded straight into text_, which is grown by the decoder's upper bound and
    // then cut to the length written. A decoding error cuts text_ back to where it started, so
    // nothing of the field remains.
    const qsizetype room = decoder.requiredSpace(utf8.size());
    if (!roomFor(1, room))
        return false;
    const qsizetype start = text_.size();
    text_.resize(start + room);
    QChar *end = decoder.appendToBuffer(text_.data() + start, utf8);
    const qsizetype length = end - (text_.constData() + start);
    if (decoder.hasError()) {
        text_.truncate(start);
        return false;
    }
    text_.truncate(start + length);
    fields_.append(Span{qint32(start), qint32(length)});
    return true;
}

bool TableRows::setField(qsizetype row, qsizetype column, const Field &value)
{
    if (column < 0 || column >= fieldCount(row))
        return false;
    if (!roomFor(0, value ? value->size() : 0))
        return false;
    // The old text stays in the buffer, unused: a table is read afresh after every change.
    fields_[firstField_[row] + column] = store(value);
    return true;
}

void TableRows::reserve(qsizetype rows, qsizetype fields)
{
    locations_.reserve(rows);
    firstField_.reserve(rows);
    fields_.reserve(fields);
}

void TableRows::squeeze()
{
    locations_.squeeze();
    firstField_.squeeze();
    fields_.squeeze();
    text_.squeeze();
}

bool TableRows::operator==(const TableRows &other) const
{
    // Compares locations and texts, not where the texts sit in text_, so leftover text from
    // setField() does not make two tables with the same rows differ.
    if (size() != other.size() || fields_.size() != other.fields_.size())
        return false;
    for (qsizetype row = 0; row < size(); ++row) {
        if (locations_[row] != other.locations_[row])
            return false;
        const qsizetype n = fieldCount(row);
        if (n != other.fieldCount(row))
            return false;
        for (qsizetype c = 0; c < n; ++c) {
            const Span a = span(row, c), b = other.span(row, c);
            if (a.length != b.length
                || (a.length > 0
                    && QStringView(text_).mid(a.start, a.length) != QStringView(other.text_).mid(b.start, b.length)))
                return false;
        }
    }
    return true;
}

} // namespace mirelda::notesdb
