// Rows that no longer fit their own page: overflow pointers, the pages a table owns and the
// room on them. Plain functions over page bytes, no file access; every offset and count read
// from a page is checked against the page size, and walks over pages stop at the file's end.
#pragma once

#include "mirelda/notesdb/JetFormat.h"

#include <QMap>

#include <compare>

namespace mirelda::notesdb::jet {

// A row's address as indexes and overflow pointers hold it.
struct RowPointer {
    quint32 page = 0;
    int row = 0;
    auto operator<=>(const RowPointer &) const = default;
};

// A stored four-byte pointer (the table definition's map pointers): the row in the low byte.
inline RowPointer pointerFromStored(quint32 v)
{
    return RowPointer{v >> 8, int(v & 0xFF)};
}

// The four bytes of an overflow slot: the row number, then the page in three bytes.
QByteArray overflowPointer(const RowPointer &to);
std::optional<RowPointer> readOverflowPointer(const QByteArray &row);

// What a slot holds, from the flags of its row-offset entry. The row an overflow pointer names
// carries the deleted flag alone, so that a scan which follows pointers passes over it; a
// deleted row carries both flags.
enum class SlotKind { Row, Pointer, MovedRow, Deleted };
SlotKind slotKind(quint16 offsetEntry);

// The pages of a file while it is being changed: the file as read, under the pages changed or
// added since.
class PageSet {
public:
    PageSet(const FileFormat &format, const QByteArray &file);
    const FileFormat &format() const { return format_; }
    quint32 pageCount() const;
    // Empty past the last page.
    QByteArray page(quint32 number) const;
    void put(quint32 number, const QByteArray &bytes);
    quint32 append(const QByteArray &bytes);
    // Every page that differs from the file as read, added pages included.
    const QMap<quint32, QByteArray> &changed() const { return changed_; }
    qint64 size() const { return qint64(pageCount()) * format_.pageSize; }
    PageFetch fetch() const;

private:
    FileFormat format_;
    const QByteArray &file_;
    quint32 filePages_ = 0;
    QMap<quint32, QByteArray> changed_;
};

enum class LayoutError { None, Layout, NoRoom, Damaged };

// A row known by the slot indexes point to (`at`), and where its bytes are: that slot, or the
// slot its overflow pointer names.
struct StoredRow {
    RowPointer at;
    RowPointer stored;
    QByteArray bytes;
    bool moved() const { return at != stored; }
};

std::optional<StoredRow> findStoredRow(const PageSet &pages, quint32 tableDefPage, const RowPointer &at,
                                       LayoutError *error);

enum class MapEdit { Done, OutOfRange, Damaged };
// Sets or clears the bit of `page` in the usage map stored at `mapPointer`.
MapEdit setUsageMapBit(PageSet &pages, quint32 mapPointer, quint32 page, bool on);

// Every overflow pointer of the table: the slot pointed at, with the slot pointing at it.
std::optional<QMap<RowPointer, RowPointer>> overflowPointers(const FileFormat &format, const PageFetch &fetch,
                                                             quint32 pageCount, const TableDef &table,
                                                             QString *why);

// A data page of the table with no rows.
QByteArray emptyDataPage(const FileFormat &format, quint32 tableDefPage);
// Adds `row` as a new slot with `flags`; nullopt when the page has no room or another layout.
std::optional<QByteArray> appendRow(const FileFormat &format, const QByteArray &page, const QByteArray &row,
                                    quint16 flags, int *slot);

// Changes `pages` so that `row` holds `newRow`: in its place when its page has room; else on
// another data page of the table with room, or on a page added to the file and entered in the
// table's maps, the slot the indexes point to keeping an overflow pointer to it.
LayoutError placeRow(PageSet &pages, const TableDef &table, const StoredRow &row, const QByteArray &newRow);

} // namespace mirelda::notesdb::jet
