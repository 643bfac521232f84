/*
 * Rewrites a row that no longer fits its slot, and reads back rows that were moved before.
 * placeRow first tries replaceRow in place; when the page has no room it frees the old slot,
 * appends the new bytes as a moved row to a page of the table (or to a page added to the file,
 * entered in the usage maps), and leaves an overflow pointer in the slot indexes name. Every edit
 * goes into a PageSet, which lays changed and added pages over the file bytes; nothing here writes
 * a file. findStoredRow and overflowPointers go the other way, from the pointing slot to the moved
 * bytes. What a slot holds is read from the deleted and lookup bits of its row-offset entry.
 */
#include "mirelda/notesdb/JetOverflow.h"

#include <QSet>
#include <QtEndian>

namespace mirelda::notesdb::jet {

namespace {

constexpr int MaxRowsOnPage = 255; // a row number is one byte in pointers and index entries
constexpr quint32 MaxPage = 0xFFFFFF; // a page number is three bytes in a pointer
// The database's own map of the pages in use: page 1, row 0.
constexpr quint32 GlobalUsageMap = 1u << 8;

// Little-endian read of four bytes at `at`; callers check that `at + 4` lies inside `b`.
quint32 dword(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// Writes in place, so `at + 2` must lie inside `b`.
void putWord(QByteArray &b, qsizetype at, quint16 v)
{
    qToLittleEndian<quint16>(v, b.data() + at);
}

// The row-offset table of a data page, checked: rows run from the page's end towards its
// header in slot order, and the free-space count agrees with them.
struct Layout {
    // The parsed header; `tableEnd` is the first byte after the offset table and `low` the start
    // of the lowest row, or the page size when there are no rows.
    DataPage page;
    int tableEnd = 0;
    int low = 0;
};

// Flags are masked off, so deleted slots must keep slot order too. Each start must be at or below
// the one before and not inside the offset table, and the stored free space must equal `low -
// tableEnd` exactly; any other page is refused rather than guessed at.
std::optional<Layout> layoutOf(const FileFormat &format, const QByteArray &page)
{
    auto dp = readDataPage(format, page, nullptr);
    if (!dp)
        return std::nullopt;
    Layout l;
    l.tableEnd = rowCountOffset(format.version) + 2 + 2 * int(dp->offsets.size());
    int previous = format.pageSize;
    for (quint16 raw : dp->offsets) {
        const int start = raw & DataPage::OffsetMask;
        if (start > previous || start < l.tableEnd)
            return std::nullopt;
        previous = start;
    }
    l.low = previous;
    if (dp->freeSpace != l.low - l.tableEnd)
        return std::nullopt;
    l.page = std::move(*dp);
    return l;
}

// The flag bits of `slot` are replaced, not added to: the old flags are dropped and only the
// offset is kept.
std::optional<QByteArray> withSlotFlags(const FileFormat &format, const QByteArray &page, int slot, quint16 flags)
{
    const auto dp = readDataPage(format, page, nullptr);
    if (!dp || slot < 0 || slot >= dp->offsets.size())
        return std::nullopt;
    QByteArray out = page;
    const quint16 raw = dp->offsets[slot];
    putWord(out, rowCountOffset(format.version) + 2 + 2 * slot, quint16((raw & DataPage::OffsetMask) | flags));
    return out;
}

// False for a page that is not a data page, as well as for a data page of another table.
bool ownsDataPage(const FileFormat &format, const QByteArray &page, quint32 tableDefPage)
{
    const auto dp = readDataPage(format, page, nullptr);
    return dp && dp->tableDefPage == tableDefPage;
}

// OutOfRange means the map cannot cover the page, so it counts as no room; only called with
// results other than Done.
LayoutError fromMapEdit(MapEdit e)
{
    return e == MapEdit::Damaged ? LayoutError::Damaged : LayoutError::NoRoom;
}

// A page of the table, or one added to the file, that takes `row` as a new slot.
std::optional<RowPointer> putOnPageWithRoom(PageSet &pages, const TableDef &table, const QByteArray &row,
                                            LayoutError *error)
{
    // Candidates are the free-space map's pages, if that map reads, then the owned pages; `tried`
    // skips pages listed in both. An unreadable owned map is damage.
    const FileFormat &format = pages.format();
    const PageFetch fetch = pages.fetch();
    QList<quint32> candidates;
    if (table.freePagesMap) {
        // The map of pages with room is only a hint; the owned pages are walked after it.
        if (const auto listed = usageMapPages(format, fetch, pages.pageCount(), table.freePagesMap))
            candidates = *listed;
    }
    const auto owned = usageMapPages(format, fetch, pages.pageCount(), table.ownedPagesMap);
    if (!owned) {
        *error = LayoutError::Damaged;
        return std::nullopt;
    }
    candidates += *owned;
    QSet<quint32> tried;
    for (quint32 number : std::as_const(candidates)) {
        if (tried.contains(number))
            continue;
        tried.insert(number);
        const QByteArray page = pages.page(number);
        if (!ownsDataPage(format, page, table.page))
            continue;
        int slot = -1;
        // The row goes in with the deleted flag alone, which slotKind reads as MovedRow.
        if (const auto out = appendRow(format, page, row, DataPage::DeletedFlag, &slot)) {
            pages.put(number, *out);
            return RowPointer{number, slot};
        }
    }

    // The next page number is the current count; it must still fit the three bytes of a pointer.
    const quint32 number = pages.pageCount();
    int slot = -1;
    const auto fresh = appendRow(format, emptyDataPage(format, table.page), row, DataPage::DeletedFlag, &slot);
    // `fresh` fails when the row does not fit even an empty page.
    if (number > MaxPage || !fresh) {
        *error = LayoutError::NoRoom;
        return std::nullopt;
    }
    pages.append(*fresh);
    // Readers find a table's rows through its map of owned pages; the database's own map must
    // no longer offer the page as free.
    if (const MapEdit e = setUsageMapBit(pages, table.ownedPagesMap, number, true); e != MapEdit::Done) {
        *error = fromMapEdit(e);
        return std::nullopt;
    }
    // The free map may not reach the new page; only a damaged one stops the edit.
    if (table.freePagesMap) {
        if (setUsageMapBit(pages, table.freePagesMap, number, true) == MapEdit::Damaged) {
            *error = LayoutError::Damaged;
            return std::nullopt;
        }
    }
    if (const MapEdit e = setUsageMapBit(pages, GlobalUsageMap, number, false); e != MapEdit::Done) {
        *error = fromMapEdit(e);
        return std::nullopt;
    }
    return RowPointer{number, slot};
}

} // namespace

// Page 0x012345, row 7 gives the bytes 07 45 23 01. Bits above 24 of the page and above 8 of the
// row are cut, so callers keep within MaxPage and MaxRowsOnPage.
QByteArray overflowPointer(const RowPointer &to)
{
    QByteArray out(4, '\0');
    out[0] = char(quint8(to.row));
    out[1] = char(quint8(to.page));
    out[2] = char(quint8(to.page >> 8));
    out[3] = char(quint8(to.page >> 16));
    return out;
}

// Bytes 07 45 23 01 read as 0x01234507; shifted right by 8 that is page 0x012345, and byte 0 is
// row 7. Bytes after the fourth are ignored.
std::optional<RowPointer> readOverflowPointer(const QByteArray &row)
{
    if (row.size() < 4)
        return std::nullopt;
    return RowPointer{dword(row, 0) >> 8, quint8(row[0])};
}

// Neither flag is a row, lookup alone a pointer, deleted alone a moved row, and both a deleted
// slot.
SlotKind slotKind(quint16 offsetEntry)
{
    const bool deleted = offsetEntry & DataPage::DeletedFlag;
    const bool lookup = offsetEntry & DataPage::LookupFlag;
    if (deleted && lookup)
        return SlotKind::Deleted;
    if (lookup)
        return SlotKind::Pointer;
    return deleted ? SlotKind::MovedRow : SlotKind::Row;
}

// A partial last page is not counted; a page size of 0 gives no pages. The file bytes are held by
// reference and must outlive the set.
PageSet::PageSet(const FileFormat &format, const QByteArray &file)
    : format_(format), file_(file), filePages_(format.pageSize > 0 ? quint32(file.size() / format.pageSize) : 0)
{
}

quint32 PageSet::pageCount() const
{
    // Added pages raise the count: a file of 10 pages with page 10 appended gives 11.
    return changed_.isEmpty() ? filePages_ : qMax(filePages_, changed_.lastKey() + 1);
}

QByteArray PageSet::page(quint32 number) const
{
    if (const auto it = changed_.constFind(number); it != changed_.constEnd())
        return *it;
    if (number >= filePages_)
        return {};
    return file_.mid(qsizetype(number) * format_.pageSize, format_.pageSize);
}

void PageSet::put(quint32 number, const QByteArray &bytes)
{
    // A page put back to its bytes as read leaves `changed_`, so changed() lists only real
    // differences.
    if (number < filePages_ && bytes == file_.mid(qsizetype(number) * format_.pageSize, format_.pageSize))
        changed_.remove(number);
    else
        changed_.insert(number, bytes);
}

quint32 PageSet::append(const QByteArray &bytes)
{
    const quint32 number = pageCount();
    changed_.insert(number, bytes);
    return number;
}

PageFetch PageSet::fetch() const
{
    // Captures `this`: the function must not outlive the set, and it sees pages as they are when
    // it is called.
    return [this](quint32 number) { return page(number); };
}

std::optional<StoredRow> findStoredRow(const PageSet &pages, quint32 tableDefPage, const RowPointer &at,
                                       LayoutError *error)
{
    auto fail = [&](LayoutError e) {
        *error = e;
        return std::nullopt;
    };
    const FileFormat &format = pages.format();
    // A data page whose head or offsets run past the page is damage, not a layout of its own.
    bool damagedPage = false;
    // Nullopt for page 0, a page past the end, a page of another table or a slot past the offset
    // table. `damagedPage` is set anew on each call and is true only when the page or the slot's
    // span does not parse.
    auto slotOf = [&](const RowPointer &p) -> std::optional<std::pair<quint16, QByteArray>> {
        if (p.page == 0 || p.page >= pages.pageCount())
            return std::nullopt;
        const QByteArray page = pages.page(p.page);
        const auto dp = readDataPage(format, page, nullptr);
        damagedPage = !dp;
        if (!dp || dp->tableDefPage != tableDefPage || p.row >= dp->offsets.size())
            return std::nullopt;
        const auto span = rowSpan(format, page, p.row);
        damagedPage = !span;
        if (!span)
            return std::nullopt;
        return std::pair{dp->offsets[p.row], page.mid(span->first, span->second)};
    };
    const auto slot = slotOf(at);
    if (!slot)
        return fail(damagedPage ? LayoutError::Damaged : LayoutError::Layout);
    // A slot that is a moved or deleted row is not one indexes point to, hence Layout.
    const SlotKind kind = slotKind(slot->first);
    if (kind == SlotKind::Row)
        return StoredRow{at, at, slot->second};
    if (kind != SlotKind::Pointer)
        return fail(LayoutError::Layout);
    // A pointer that cannot be read, or that names anything but a moved row of this table, is
    // damage.
    const auto to = readOverflowPointer(slot->second);
    const auto target = to ? slotOf(*to) : std::nullopt;
    if (!target || slotKind(target->first) != SlotKind::MovedRow)
        return fail(LayoutError::Damaged);
    return StoredRow{at, *to, target->second};
}

MapEdit setUsageMapBit(PageSet &pages, quint32 mapPointer, quint32 number, bool on)
{
    const FileFormat &format = pages.format();
    const RowPointer at = pointerFromStored(mapPointer);
    if (at.page == 0 || at.page >= pages.pageCount())
        return MapEdit::Damaged;
    QByteArray page = pages.page(at.page);
    // Five bytes are needed: a type byte and at least one four-byte field.
    const auto span = rowSpan(format, page, at.row);
    if (!span || span->second < 5)
        return MapEdit::Damaged;
    const QByteArray map = page.mid(span->first, span->second);
    auto flip = [on](QByteArray &bytes, qsizetype byte, int bit) {
        const quint8 v = quint8(bytes[byte]);
        bytes[byte] = char(on ? v | (1 << bit) : v & ~(1 << bit));
    };
    // Type 0 keeps a start page at byte 1 and bits from byte 5. With start 100 and a 13-byte map
    // it covers 64 pages, 100 to 163; page 110 is bit 2 of byte 6.
    if (map[0] == 0) {
        const quint32 first = dword(map, 1);
        // Widened so that a large difference cannot wrap.
        if (number < first || quint64(number - first) >= quint64(map.size() - 5) * 8)
            return MapEdit::OutOfRange;
        const quint32 i = number - first;
        flip(page, span->first + 5 + i / 8, int(i % 8));
        pages.put(at.page, page);
        return MapEdit::Done;
    }
    // Type 1 lists four-byte numbers of bitmap pages, each with a four-byte head. With 4096-byte
    // pages each covers 32736 pages, so page 40000 is entry 1, bit 7264: byte 4 + 908, bit 0.
    if (map[0] != 1)
        return MapEdit::Damaged;
    const quint32 perPage = quint32(format.pageSize - 4) * 8;
    const quint32 i = number / perPage;
    if (qsizetype(i) >= (map.size() - 1) / 4)
        return MapEdit::OutOfRange;
    const quint32 mapPage = dword(map, 1 + 4 * i);
    // An entry of 0 means that range has no bitmap page yet.
    if (mapPage == 0)
        return MapEdit::OutOfRange;
    QByteArray bits = mapPage < pages.pageCount() ? pages.page(mapPage) : QByteArray();
    // A bitmap page past the end, short, or not starting with 0x05 is damage.
    if (bits.size() != format.pageSize || quint8(bits[0]) != 0x05)
        return MapEdit::Damaged;
    const quint32 j = number % perPage;
    flip(bits, 4 + j / 8, int(j % 8));
    pages.put(mapPage, bits);
    return MapEdit::Done;
}

// Keyed by the slot pointed at, valued by the slot pointing there. Pages that are not data pages
// of the table are skipped.
std::optional<QMap<RowPointer, RowPointer>> overflowPointers(const FileFormat &format, const PageFetch &fetch,
                                                             quint32 pageCount, const TableDef &table,
                                                             QString *why)
{
    auto fail = [&](const QString &text) {
        if (why)
            *why = text;
        return std::nullopt;
    };
    const auto owned = usageMapPages(format, fetch, pageCount, table.ownedPagesMap);
    if (!owned)
        return fail(QStringLiteral("表が使うページの一覧が読めません"));
    QMap<RowPointer, RowPointer> out;
    for (quint32 number : *owned) {
        const QByteArray page = fetch(number);
        const auto dp = readDataPage(format, page, nullptr);
        if (!dp || dp->tableDefPage != table.page)
            continue;
        for (int slot = 0; slot < dp->offsets.size(); ++slot) {
            if (slotKind(dp->offsets[slot]) != SlotKind::Pointer)
                continue;
            const auto to = readOverflowPointer(rowBytes(format, page, slot));
            // Two pointers naming one slot fail like an unreadable pointer.
            if (!to || out.contains(*to))
                return fail(QStringLiteral("ほかのページへ移した行の行き先（ページ %1 の行 %2）が壊れています").arg(number).arg(slot));
            out.insert(*to, RowPointer{number, slot});
        }
    }
    return out;
}

QByteArray emptyDataPage(const FileFormat &format, quint32 tableDefPage)
{
    QByteArray page(format.pageSize, '\0');
    page[0] = 0x01;
    page[1] = 0x01;
    const int rco = rowCountOffset(format.version);
    // With no slots this equals `pageSize - tableEnd`, the check layoutOf makes, so the new page
    // is accepted by appendRow.
    putWord(page, 2, quint16(format.pageSize - rco - 2));
    qToLittleEndian<quint32>(tableDefPage, page.data() + 4);
    return page;
}

// The new row goes just below the lowest row and its entry at the end of the table, keeping slot
// order. With low 4000, a 50-byte row and tableEnd 20, the row starts at 3950, the table ends at
// 22 and free space is 3928.
std::optional<QByteArray> appendRow(const FileFormat &format, const QByteArray &page, const QByteArray &row,
                                    quint16 flags, int *slot)
{
    const auto l = layoutOf(format, page);
    if (!l || row.isEmpty())
        return std::nullopt;
    const int count = int(l->page.offsets.size());
    const int newLow = l->low - int(row.size());
    const int newTableEnd = l->tableEnd + 2;
    // Room is needed for the row and the two bytes of its new entry.
    if (count + 1 > MaxRowsOnPage || newLow < newTableEnd)
        return std::nullopt;
    QByteArray out = page;
    out.replace(newLow, row.size(), row);
    const int rco = rowCountOffset(format.version);
    putWord(out, rco, quint16(count + 1));
    putWord(out, rco + 2 + 2 * count, quint16(newLow | flags));
    putWord(out, 2, quint16(newLow - newTableEnd));
    *slot = count;
    return out;
}

LayoutError placeRow(PageSet &pages, const TableDef &table, const StoredRow &row, const QByteArray &newRow)
{
    const FileFormat &format = pages.format();
    PageEditError edit = PageEditError::None;
    // Errors other than no room mean the page has a layout this code does not handle.
    if (const auto inPlace = replaceRow(format, pages.page(row.stored.page), row.stored.row, newRow, &edit)) {
        pages.put(row.stored.page, *inPlace);
        return LayoutError::None;
    }
    if (edit != PageEditError::NoRoom)
        return LayoutError::Layout;

    // Free the row's old room first, so that its page counts as it will be written.
    const QByteArray placeholder = overflowPointer(RowPointer{});
    std::optional<QByteArray> freed;
    // A moved row's old slot becomes deleted, with its bytes left in place.
    if (row.moved()) {
        freed = withSlotFlags(format, pages.page(row.stored.page), row.stored.row,
                              DataPage::DeletedFlag | DataPage::LookupFlag);
        if (!freed)
            return LayoutError::Layout;
        pages.put(row.stored.page, *freed);
    } else {
        // An unmoved row shrinks to a four-byte pointer to page 0 and keeps only the lookup flag,
        // so its page offers the room it gains. An error after this point leaves these edits in
        // `pages`.
        freed = replaceRow(format, pages.page(row.at.page), row.at.row, placeholder, &edit);
        freed = freed ? withSlotFlags(format, *freed, row.at.row, DataPage::LookupFlag) : std::nullopt;
        if (!freed)
            return LayoutError::Layout;
        pages.put(row.at.page, *freed);
    }

    LayoutError error = LayoutError::None;
    const auto target = putOnPageWithRoom(pages, table, newRow, &error);
    if (!target)
        return error;
    // The pointer has the placeholder's four bytes; replaceRow keeps the slot's flags.
    const auto pointing = replaceRow(format, pages.page(row.at.page), row.at.row, overflowPointer(*target), &edit);
    if (!pointing)
        return LayoutError::Layout;
    pages.put(row.at.page, *pointing);
    return LayoutError::None;
}

} // namespace mirelda::notesdb::jet
