/*
 * Reads and edits the on-disk structures of Jet 3, Jet 4 and ACE database files, working on raw
 * page bytes that a PageFetch callback supplies. The steps are: detect the format from the file
 * header, parse a table definition that may continue over linked pages, find a table's pages
 * through its usage map, and split a row into head, variable values and null mask. buildRow
 * reverses parseRow, and replaceRow puts a rebuilt row back into its data page, moving the rows
 * stored below it. Text and memo helpers convert between QString and the stored byte forms.
 * longValuesInside follows every out-of-row memo or OLE value to check that its pieces are
 * present.
 */
#include "mirelda/notesdb/JetFormat.h"

#include <QSet>
#include <QtEndian>

#include <cerrno>
#include <iconv.h>

namespace mirelda::notesdb::jet {

namespace {

// Little-endian read with no bounds check, so the caller must guarantee at+1 is inside b; bytes
// 0x34 0x12 give 0x1234.
quint16 u16(const QByteArray &b, qsizetype at)
{
    return quint16(quint8(b.at(at)) | quint8(b.at(at + 1)) << 8);
}

// Two little-endian halves, low word first: bytes 78 56 34 12 give 0x12345678.
quint32 u32(const QByteArray &b, qsizetype at)
{
    return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16;
}

// Overwrites two bytes in place; the caller keeps at+1 within the array, because nothing here
// checks it.
void putU16(QByteArray &b, qsizetype at, quint16 v)
{
    qToLittleEndian<quint16>(v, b.data() + at);
}

void appendU16(QByteArray &b, quint16 v)
{
    char raw[2];
    qToLittleEndian<quint16>(v, raw);
    b.append(raw, 2);
}

void appendU32(QByteArray &b, quint32 v)
{
    char raw[4];
    qToLittleEndian<quint32>(v, raw);
    b.append(raw, 4);
}

// Bounds-checked reading over a table definition that may span several pages.
struct Cursor {
    // Held by reference, so the buffer must outlive the cursor.
    const QByteArray &buf;
    qsizetype pos = 0;
    // Sticky: after one short read it stays false, and every later read returns 0 or empty. A
    // single check of ok after a run of reads therefore covers all of them.
    bool ok = true;

    // Returns ok rather than the result of this test, so once a read has failed even an in-range
    // request is refused.
    bool need(qsizetype n)
    {
        if (pos < 0 || pos + n > buf.size())
            ok = false;
        return ok;
    }
    quint8 byte()
    {
        if (!need(1))
            return 0;
        return quint8(buf[pos++]);
    }
    quint16 word()
    {
        if (!need(2))
            return 0;
        quint16 v = u16(buf, pos);
        pos += 2;
        return v;
    }
    quint32 dword()
    {
        if (!need(4))
            return 0;
        quint32 v = u32(buf, pos);
        pos += 4;
        return v;
    }
    QByteArray bytes(qsizetype n)
    {
        if (!need(n))
            return {};
        QByteArray v = buf.mid(pos, n);
        pos += n;
        return v;
    }
    void skip(qsizetype n)
    {
        if (need(n))
            pos += n;
    }
};

// Runs the whole input through iconv in one call and returns nullopt on any failure: the converter
// cannot be opened, a byte sequence is invalid or incomplete, or the output does not fit.
std::optional<QByteArray> convert(const char *to, const char *from, const QByteArray &in)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return std::nullopt;
    // Four output bytes per input byte plus slack; output larger than this makes iconv stop early,
    // and the failure test below then rejects it.
    QByteArray out(in.size() * 4 + 16, Qt::Uninitialized);
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = size_t(in.size());
    char *dst = out.data();
    size_t dstLeft = size_t(out.size());
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    // Input left over means the conversion stopped partway, which counts as a failure even when
    // iconv did not return -1.
    bool failed = r == size_t(-1) || srcLeft != 0;
    if (!failed) {
        // Flush any shift state.
        failed = iconv(cd, nullptr, nullptr, &dst, &dstLeft) == size_t(-1);
    }
    iconv_close(cd);
    if (failed)
        return std::nullopt;
    // dstLeft is the unused tail of the buffer, so cutting it off leaves exactly the converted
    // bytes.
    out.resize(out.size() - qsizetype(dstLeft));
    return out;
}

} // namespace

// The row count of a data page is at byte 8 in Jet 3 and at byte 12 in every later version; the
// slot offsets follow it directly.
int rowCountOffset(int version)
{
    return version == 3 ? 8 : 12;
}

// Needs at least 0x20 bytes with a zero first byte and one of the two engine names at bytes 4 to
// 19; the byte at 0x14 then chooses the version and page size.
std::optional<FileFormat> detectFormat(const QByteArray &head)
{
    if (head.size() < 0x20 || head[0] != 0)
        return std::nullopt;
    const QByteArray engine = head.mid(4, 16);
    const bool jet = engine == QByteArray("Standard Jet DB\0", 16);
    const bool ace = engine == QByteArray("Standard ACE DB\0", 16);
    if (!jet && !ace)
        return std::nullopt;
    const quint8 code = quint8(head[0x14]);
    if (jet && code == 0)
        return FileFormat{3, 2048};
    if (jet && code == 1)
        return FileFormat{4, 4096};
    // Any code from 2 to 6 gives version 5, whichever of the two engine names matched.
    if (code >= 2 && code <= 6)
        return FileFormat{5, 4096};
    return std::nullopt;
}

// Case-insensitive match that returns the first matching column, or -1 when no column matches.
int TableDef::indexOf(const QString &name) const
{
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Concatenates the first definition page with every continuation page and then parses column
// entries, names and index column lists from that one buffer through a Cursor. On failure it
// writes a message to *why, when why is given, and returns nullopt.
std::optional<TableDef> readTableDef(const FileFormat &format, quint32 page, const PageFetch &fetch,
                                     QString *why)
{
    auto fail = [&](const QString &text) {
        if (why)
            *why = text;
        return std::nullopt;
    };
    const bool jet3 = format.version == 3;
    QByteArray buf = fetch(page);
    // Definition pages are tagged 0x02 in their first byte; any other page, or a short fetch, is
    // rejected before anything is read.
    if (format.pageSize < 2048 || buf.size() != format.pageSize || quint8(buf[0]) != 0x02)
        return fail(QStringLiteral("表の定義（ページ %1）が見つかりません").arg(page));
    quint32 next = u32(buf, 4);
    // Follows the next-page pointer at byte 4 of each page; after 64 continuation pages the walk
    // stops with a failure, so a pointer loop cannot run forever.
    for (int hops = 0; next != 0; ++hops) {
        QByteArray more = fetch(next);
        if (hops > 64 || more.size() != format.pageSize || quint8(more[0]) != 0x02)
            return fail(QStringLiteral("表の定義の続き（ページ %1）が見つかりません").arg(next));
        // Each continuation page has its own 8-byte header, which is dropped so that the
        // definition reads as one continuous stream.
        buf.append(more.mid(8));
        next = u32(more, 4);
    }
    // libmdb reads the definition by this length, across the pages it has.
    if (u32(buf, 8) > quint32(buf.size()))
        return fail(QStringLiteral("表の定義が途中で切れています"));

    TableDef def;
    def.page = page;
    Cursor c{buf};
    // The row count sits at byte 12 in Jet 3 and at byte 16 in later versions; the counts and map
    // pointers follow at 20 or 40.
    c.pos = jet3 ? 12 : 16;
    def.rowCount = int(c.dword());
    c.pos = jet3 ? 20 : 40;
    c.byte(); // table type
    def.maxColumns = c.word();
    def.varColumns = c.word();
    const int numColumns = c.word();
    c.dword(); // logical indexes
    const quint32 realIndexes = c.dword();
    def.ownedPagesMap = c.dword();
    def.freePagesMap = c.dword();
    // Bounds on column and index counts keep the reads below inside sane limits before any
    // per-column work starts.
    if (!c.ok || numColumns <= 0 || numColumns > 256 || realIndexes > 64)
        return fail(QStringLiteral("表の定義の頭の部分が壊れています"));
    // Skips one fixed-size record per real index (8 bytes in Jet 3, 12 in later versions) to reach
    // the column entries.
    c.pos = (jet3 ? 43 : 63) + qsizetype(realIndexes) * (jet3 ? 8 : 12);

    const int entrySize = jet3 ? 18 : 25;
    for (int i = 0; i < numColumns; ++i) {
        const qsizetype at = c.pos;
        // A short entry sets c.ok to false, so the name and index reads after it are skipped or
        // empty and the check after the index loop reports the truncation.
        if (!c.need(entrySize))
            break;
        ColumnDef col;
        col.type = quint8(buf[at]);
        if (jet3) {
            col.number = u16(buf, at + 1);
            col.varIndex = u16(buf, at + 3);
            col.flags = quint8(buf[at + 13]);
            col.fixedOffset = u16(buf, at + 14);
            col.length = u16(buf, at + 16);
        } else {
            col.number = u16(buf, at + 5);
            col.varIndex = u16(buf, at + 7);
            col.flags = quint8(buf[at + 15]);
            col.extFlags = quint8(buf[at + 16]);
            col.fixedOffset = u16(buf, at + 21);
            col.length = u16(buf, at + 23);
        }
        def.columns.append(col);
        c.pos += entrySize;
    }
    // Names follow all the column entries in the same order: Jet 3 uses a one-byte length and
    // CP932, later versions a two-byte byte length and UTF-16, so 10 bytes give 5 characters.
    for (ColumnDef &col : def.columns) {
        if (jet3) {
            const int len = c.byte();
            col.name = decodeCp932(c.bytes(len));
        } else {
            const int len = c.word();
            const QByteArray raw = c.bytes(len);
            col.name = QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2);
        }
    }
    // Each real index lists ten (column number, order) pairs; any column that appears in one of
    // them is marked indexed.
    for (quint32 i = 0; i < realIndexes && c.ok; ++i) {
        if (!jet3)
            c.skip(4);
        for (int k = 0; k < 10; ++k) {
            const quint16 number = c.word();
            c.byte(); // order
            // 0xFFFF marks an unused pair in the index's list.
            if (number == 0xFFFF)
                continue;
            for (ColumnDef &col : def.columns)
                if (col.number == number)
                    col.indexed = true;
        }
        c.skip(jet3 ? 9 : 22);
    }
    if (!c.ok)
        return fail(QStringLiteral("表の定義が途中で切れています"));
    // Column numbers must fit in 0 to 255, and a variable column's index must be below varColumns,
    // which is treated as at least 1.
    for (const ColumnDef &col : def.columns)
        if (col.number >= 256 || (!col.isFixed() && col.varIndex >= qMax(def.varColumns, 1)))
            return fail(QStringLiteral("列「%1」の定義が壊れています").arg(col.name));
    // The list ends in ascending column number order, whatever order the entries had in the file.
    std::sort(def.columns.begin(), def.columns.end(),
              [](const ColumnDef &a, const ColumnDef &b) { return a.number < b.number; });
    return def;
}

// A set bit means the column has a value; column 10, for example, reads bit 2 of byte 1. A number
// outside the mask counts as NULL.
bool RowParts::isNull(int columnNumber) const
{
    const int byte = columnNumber / 8;
    if (columnNumber < 0 || byte >= nullMask.size())
        return true;
    return !(quint8(nullMask[byte]) & (1 << (columnNumber % 8)));
}

// Clearing the bit makes the column NULL and setting it gives it a value; a column number outside
// the mask is ignored.
void RowParts::setNull(int columnNumber, bool null)
{
    const int byte = columnNumber / 8;
    if (columnNumber < 0 || byte >= nullMask.size())
        return;
    quint8 v = quint8(nullMask[byte]);
    if (null)
        v &= quint8(~(1 << (columnNumber % 8)));
    else
        v |= quint8(1 << (columnNumber % 8));
    nullMask[byte] = char(v);
}

// Reads the row from its end backwards: null mask, variable-value count, start offsets, then the
// end-of-data offset, which must point exactly at itself. Example for Jet 4 with 3 columns and a
// 20-byte row: the mask is 1 byte, the count is at 17, a count of 2 puts the end offset at 11, and
// the value starts are read from 15 and 13.
std::optional<RowParts> parseRow(int version, const QByteArray &row, QString *why)
{
    auto fail = [&](const QString &text) {
        if (why)
            *why = text;
        return std::nullopt;
    };
    const bool jet3 = version == 3;
    const qsizetype len = row.size();
    const int word = jet3 ? 1 : 2; // size of the count and of each offset
    // A Jet 3 row of 256 bytes or more carries a jump table for its one-byte offsets.
    if (jet3 && len > 255)
        return fail(QStringLiteral("%1 バイトの行は、ここでは扱えない形で保存されています").arg(len));
    // The smallest possible row holds the column count, the value count, the end offset and one
    // mask byte.
    if (len < word * 3 + 1)
        return fail(QStringLiteral("行が短すぎます"));
    RowParts parts;
    parts.columnCount = jet3 ? quint8(row[0]) : u16(row, 0);
    const int maskSize = (parts.columnCount + 7) / 8;
    auto offsetAt = [&](qsizetype at) -> int { return jet3 ? quint8(row[at]) : u16(row, at); };
    const qsizetype varLenAt = len - maskSize - word;
    // A zero column count, or no room for the count word ahead of the mask, means the row's tail
    // is not a valid layout.
    if (parts.columnCount == 0 || varLenAt < word)
        return fail(QStringLiteral("行の頭の部分が壊れています"));
    const int varCount = offsetAt(varLenAt);
    const qsizetype eodAt = varLenAt - qsizetype(varCount + 1) * word;
    if (eodAt < word)
        return fail(QStringLiteral("行の中の値の位置の表が壊れています"));
    const int eod = offsetAt(eodAt);
    // The end offset has to equal its own position; this catches a wrong value count or row length
    // before any value is sliced.
    if (eod != eodAt)
        return fail(QStringLiteral("行の中の値の位置が合いません"));
    QList<int> starts;
    for (int i = 0; i < varCount; ++i)
        starts.append(offsetAt(varLenAt - qsizetype(i + 1) * word));
    starts.append(eod);
    // Starts must not decrease and must not reach back into the column-count bytes, so every slice
    // below has a length of zero or more.
    for (int i = 0; i < varCount; ++i)
        if (starts[i] < word || starts[i] > starts[i + 1])
            return fail(QStringLiteral("行の中の値の位置の順が乱れています"));
    // The head covers everything before the first variable value (the column count and the fixed
    // columns); with no variable values it runs up to the end offset.
    parts.head = row.left(starts.first());
    for (int i = 0; i < varCount; ++i)
        parts.varValues.append(row.mid(starts[i], starts[i + 1] - starts[i]));
    parts.nullMask = row.right(maskSize);
    return parts;
}

// Inverse of parseRow: head, then the values one after another, then the offsets, the value count
// and the null mask, so that parseRow of the result gives back the same parts.
std::optional<QByteArray> buildRow(int version, const RowParts &parts)
{
    const bool jet3 = version == 3;
    QByteArray row = parts.head;
    QList<int> starts;
    for (const QByteArray &v : parts.varValues) {
        starts.append(int(row.size()));
        row.append(v);
    }
    const int eod = int(row.size());
    auto put = [&](int v) {
        if (jet3)
            row.append(char(quint8(v)));
        else
            appendU16(row, quint16(v));
    };
    // The end offset goes first and the starts follow in reverse, which leaves the first value's
    // start next to the count, where parseRow looks for it.
    put(eod);
    for (qsizetype i = starts.size() - 1; i >= 0; --i)
        put(starts[i]);
    put(int(parts.varValues.size()));
    row.append(parts.nullMask);
    // One-byte offsets cannot point past 255, so a larger Jet 3 row or value count is refused even
    // though put has already truncated the values.
    if (jet3 && (row.size() > 255 || parts.varValues.size() > 255))
        return std::nullopt;
    if (!jet3 && row.size() > 0xFFFF)
        return std::nullopt;
    return row;
}

// Reads the free-space word, the owning table's definition page and the slot offsets, without
// checking the rows themselves.
std::optional<DataPage> readDataPage(const FileFormat &format, const QByteArray &page, QString *why)
{
    auto fail = [&](const QString &text) {
        if (why)
            *why = text;
        return std::nullopt;
    };
    if (format.pageSize < 2048 || page.size() != format.pageSize || quint8(page[0]) != 0x01)
        return fail(QStringLiteral("データのページではありません"));
    DataPage dp;
    dp.freeSpace = u16(page, 2);
    dp.tableDefPage = u32(page, 4);
    const int rco = rowCountOffset(format.version);
    const int count = u16(page, rco);
    // The offset table has to fit inside the page, so a damaged count cannot make the loop read
    // past the page.
    if (rco + 2 + 2 * count > format.pageSize)
        return fail(QStringLiteral("ページの行数が壊れています"));
    for (int i = 0; i < count; ++i)
        dp.offsets.append(u16(page, rco + 2 + 2 * i));
    return dp;
}

// Returns a (start, length) pair: a row ends where the previous slot's row starts, or at the page
// end for slot 0. With a 4096-byte page and slot offsets 4000 and 3900, slot 1 spans (3900, 100).
// Flag bits are masked off first.
std::optional<std::pair<int, int>> rowSpan(const FileFormat &format, const QByteArray &page, int slot)
{
    const auto dp = readDataPage(format, page, nullptr);
    if (!dp || slot < 0 || slot >= dp->offsets.size())
        return std::nullopt;
    const int start = dp->offsets[slot] & DataPage::OffsetMask;
    const int end = slot == 0 ? format.pageSize : dp->offsets[slot - 1] & DataPage::OffsetMask;
    // A row starts after the page's offset table and ends inside the page.
    const int tableEnd = rowCountOffset(format.version) + 2 + 2 * int(dp->offsets.size());
    // Rejects rows that would overlap the slot table, have a negative length or lie outside the
    // page.
    if (start < tableEnd || start > end || end > format.pageSize)
        return std::nullopt;
    return std::pair{start, end - start};
}

QByteArray rowBytes(const FileFormat &format, const QByteArray &page, int slot)
{
    const auto span = rowSpan(format, page, slot);
    return span ? page.mid(span->first, span->second) : QByteArray();
}

// Builds a copy of the page in which the slot holds newRow, taking room from the free gap or
// giving it back. It refuses pages whose rows are not packed downwards or whose free-space word
// does not match the gap; *error tells a layout fault apart from a lack of room.
std::optional<QByteArray> replaceRow(const FileFormat &format, const QByteArray &page, int slot,
                                     const QByteArray &newRow, PageEditError *error)
{
    auto fail = [&](PageEditError e) {
        if (error)
            *error = e;
        return std::nullopt;
    };
    const auto dp = readDataPage(format, page, nullptr);
    if (!dp || slot < 0 || slot >= dp->offsets.size())
        return fail(PageEditError::Layout);
    const int count = int(dp->offsets.size());
    const int tableEnd = rowCountOffset(format.version) + 2 + 2 * count;
    QList<int> starts;
    int previous = format.pageSize;
    for (quint16 raw : dp->offsets) {
        const int start = raw & DataPage::OffsetMask;
        // Rows run from the end of the page towards its header, one after the other.
        if (start > previous || start < tableEnd)
            return fail(PageEditError::Layout);
        starts.append(start);
        previous = start;
    }
    const int low = count ? starts.last() : format.pageSize;
    // The stored free space must equal the gap between the slot table and the lowest row, which
    // proves the rows are packed with nothing left out.
    if (dp->freeSpace != low - tableEnd)
        return fail(PageEditError::Layout);
    const int rowStart = starts[slot];
    const int rowEnd = slot == 0 ? format.pageSize : starts[slot - 1];
    // Growth in bytes: a 100-byte row replaced by a 120-byte one gives delta 20, so the lowest row
    // moves 20 bytes towards the header.
    const int delta = int(newRow.size()) - (rowEnd - rowStart);
    const int newLow = low - delta;
    if (newLow < tableEnd)
        return fail(PageEditError::NoRoom);

    QByteArray out = page;
    // Rows stored below the changed one move as one block.
    const QByteArray below = page.mid(low, rowStart - low);
    // When the row shrinks, the bytes the block leaves behind become free space and are zeroed;
    // when it grows, the block and the new row cover every byte they touch.
    if (delta < 0)
        out.replace(low, -delta, QByteArray(-delta, '\0'));
    // The rows stored below the changed one move as one block by delta, keeping their order and
    // contents.
    out.replace(newLow, below.size(), below);
    // The new row ends where the old one ended, so every earlier slot's row stays where it was.
    out.replace(rowEnd - newRow.size(), newRow.size(), newRow);
    const int rco = rowCountOffset(format.version);
    // The changed slot and every later one shift by delta, and their flag bits are kept.
    for (int i = slot; i < count; ++i) {
        const quint16 raw = dp->offsets[i];
        const quint16 moved = quint16((raw & ~DataPage::OffsetMask) | quint16(starts[i] - delta));
        putU16(out, rco + 2 + 2 * i, moved);
    }
    // The free space is recomputed from the new lowest row, which keeps the check at the top true
    // for the next edit.
    putU16(out, 2, quint16(newLow - tableEnd));
    if (error)
        *error = PageEditError::None;
    return out;
}

// Returns nullopt for text the column cannot hold: a NUL, or a character CP932 cannot represent
// (Jet 3), or a character beyond U+FFFF (Jet 4).
std::optional<QByteArray> encodeText(int version, bool compressedColumn, const QString &text)
{
    // Refusing NUL also keeps the compressed form valid, since a zero byte there switches modes.
    if (text.contains(QChar(0)))
        return std::nullopt;
    if (version == 3)
        return encodeCp932(text);
    // Jet 4 stores UCS-2: a character beyond U+FFFF (a surrogate pair) has no place in it.
    for (QChar ch : text)
        if (ch.isSurrogate())
            return std::nullopt;
    // The compressed form is used only in compressed columns, only for 3 to 1024 characters and
    // only when all of them are at most U+00FF; "abc" becomes FF FE 61 62 63, five bytes instead
    // of six.
    bool oneByte = compressedColumn && text.size() >= 3 && text.size() <= 1024;
    for (QChar ch : text)
        if (ch.unicode() > 0xFF)
            oneByte = false;
    if (oneByte) {
        QByteArray out("\xFF\xFE", 2);
        for (QChar ch : text)
            out.append(char(ch.unicode()));
        return out;
    }
    QByteArray out;
    out.reserve(text.size() * 2);
    for (QChar ch : text)
        appendU16(out, ch.unicode());
    return out;
}

// Jet 3 text is CP932; later versions use either the compressed form marked FF FE or plain
// UTF-16LE.
QString decodeText(int version, const QByteArray &bytes)
{
    if (version == 3)
        return decodeCp932(bytes);
    QString out;
    if (bytes.size() >= 2 && quint8(bytes[0]) == 0xFF && quint8(bytes[1]) == 0xFE) {
        // Compressed form: one byte per character, a zero byte switches to two bytes and back.
        bool oneByte = true;
        qsizetype i = 2;
        while (i < bytes.size()) {
            if (bytes[i] == 0) {
                oneByte = !oneByte;
                ++i;
            } else if (oneByte) {
                out.append(QChar(quint8(bytes[i])));
                ++i;
            } else if (i + 1 < bytes.size()) {
                out.append(QChar(u16(bytes, i)));
                i += 2;
            } else {
                // A lone byte left while in two-byte mode ends decoding and is dropped.
                break;
            }
        }
        return out;
    }
    // An odd trailing byte is ignored.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        out.append(QChar(u16(bytes, i)));
    return out;
}

// Twelve-byte header: the length with the top bit set, then eight zero bytes, then the data; 5
// bytes of data give a first word of 0x80000005.
QByteArray inlineMemo(const QByteArray &data)
{
    QByteArray out;
    appendU32(out, 0x80000000u | quint32(data.size()));
    appendU32(out, 0);
    appendU32(out, 0);
    out.append(data);
    return out;
}

// A top-two-bits pattern of 10 marks an inline memo, valid only when its length equals the bytes
// after the header; anything else of 12 bytes or more is taken to live in long-value rows.
MemoStorage memoStorage(const QByteArray &value)
{
    if (value.size() < 12)
        return MemoStorage::Damaged;
    const quint32 head = u32(value, 0);
    if ((head & 0xC0000000u) == 0x80000000u)
        return qsizetype(head & 0x3FFFFFFFu) == value.size() - 12 ? MemoStorage::Inline : MemoStorage::Damaged;
    return MemoStorage::LongValuePage;
}

QString decodeCp932(const QByteArray &bytes)
{
    const auto utf8 = convert("UTF-8", "CP932", bytes);
    // Bytes that do not convert as CP932 are shown as Latin-1 rather than lost.
    return utf8 ? QString::fromUtf8(*utf8) : QString::fromLatin1(bytes);
}

std::optional<QByteArray> encodeCp932(const QString &text)
{
    return convert("CP932", "UTF-8", text.toUtf8());
}

} // namespace mirelda::notesdb::jet

namespace mirelda::notesdb::jet {

// Reads a table's usage map row and lists the pages whose bits are set, rejecting any page at or
// past pageCount.
std::optional<QList<quint32>> usageMapPages(const FileFormat &format, const PageFetch &fetch, quint32 pageCount,
                                            quint32 mapPointer, QString *why)
{
    auto fail = [&](const QString &text) {
        if (why)
            *why = text;
        return std::nullopt;
    };
    // The map is a row on another page: its row number in the low byte, the page above it.
    const quint32 mapPage = mapPointer >> 8;
    // For example, pointer 0x00012A03 names row 3 of page 0x12A.
    const int mapRow = int(mapPointer & 0xFF);
    const QByteArray page = mapPage > 0 && mapPage < pageCount ? fetch(mapPage) : QByteArray();
    const auto span = page.size() == format.pageSize ? rowSpan(format, page, mapRow) : std::nullopt;
    if (!span || span->second < 5)
        return fail(QStringLiteral("表が使うページの一覧（ページ %1 の行 %2）が見つかりません").arg(mapPage).arg(mapRow));
    const QByteArray map = page.mid(span->first, span->second);

    QList<quint32> used;
    // Bit i of `bits` stands for page first + i.
    auto take = [&](const QByteArray &bits, qint64 first) {
        // Stops at the first set bit that names a page at or beyond pageCount; pages found before
        // it stay in used, but the caller gets a failure.
        for (qsizetype i = 0; i < bits.size(); ++i)
            for (int b = 0; b < 8; ++b)
                if (quint8(bits[i]) & (1 << b)) {
                    const qint64 p = first + i * 8 + b;
                    if (p >= pageCount)
                        return false;
                    used.append(quint32(p));
                }
        return true;
    };
    const QString pastTheEnd = QStringLiteral("表が使うページの一覧（ページ %1）が、ファイルの終わりより先のページを挙げています。ファイルが途中で切れたようです").arg(mapPage);
    const quint8 type = quint8(map[0]);
    // Type 0 holds the first page number in bytes 1 to 4 and the bitmap from byte 5 on.
    if (type == 0) {
        if (!take(map.mid(5), u32(map, 1)))
            return fail(pastTheEnd);
    } else if (type == 1) {
        // A list of bitmap pages, each covering the pages its place in the list stands for.
        const qint64 perPage = qint64(format.pageSize - 4) * 8;
        // Reads four-byte page numbers from byte 1 for as long as a whole number remains.
        for (qsizetype k = 0; k + 4 < map.size(); k += 4) {
            const quint32 bitmapPage = u32(map, 1 + k);
            // A zero entry means that range of pages has no bitmap page, and it is skipped.
            if (bitmapPage == 0)
                continue;
            const QByteArray bitmap = bitmapPage < pageCount ? fetch(bitmapPage) : QByteArray();
            if (bitmap.size() != format.pageSize || quint8(bitmap[0]) != 0x05)
                return fail(QStringLiteral("表が使うページの一覧（ページ %1）の続きのページ %2 が見つかりません").arg(mapPage).arg(bitmapPage));
            if (!take(bitmap.mid(4), (k / 4) * perPage))
                return fail(pastTheEnd);
        }
    } else {
        return fail(QStringLiteral("表が使うページの一覧（ページ %1）の形式 %2 がわかりません").arg(mapPage).arg(type));
    }
    return used;
}

std::optional<QList<quint32>> usedPages(const FileFormat &format, quint32 tdefPage, quint32 pageCount,
                                        const PageFetch &fetch, QString *why)
{
    // Reads only the map pointer from the definition's first page, so a table whose later
    // definition pages are damaged can still be checked.
    const QByteArray def = tdefPage < pageCount ? fetch(tdefPage) : QByteArray();
    if (format.pageSize < 2048 || def.size() != format.pageSize || quint8(def[0]) != 0x02) {
        if (why)
            *why = QStringLiteral("表の定義（ページ %1）が見つかりません").arg(tdefPage);
        return std::nullopt;
    }
    // Where TableDef::ownedPagesMap is read from, without trusting the rest of the definition.
    return usageMapPages(format, fetch, pageCount, u32(def, format.version == 3 ? 0x23 : 0x37), why);
}

// Checks every memo and OLE value stored outside its row on the given pages: each row it points to
// must exist, lie inside the file, not be deleted or a lookup row, not be visited twice, and
// together hold at least the declared length.
bool longValuesInside(const FileFormat &format, const TableDef &def, const QList<quint32> &pages, quint32 pageCount,
                      const PageFetch &fetch, QString *why)
{
    auto fail = [&](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    for (const quint32 page : pages) {
        const QByteArray bytes = fetch(page);
        const auto dp = bytes.size() == format.pageSize ? readDataPage(format, bytes, nullptr) : std::nullopt;
        // Pages that are not data pages, or that belong to another table, are passed over.
        if (!dp || dp->tableDefPage != def.page)
            continue;
        for (qsizetype slot = 0; slot < dp->offsets.size(); ++slot) {
            // Deleted rows and lookup slots hold no live values of this table.
            if (dp->offsets[slot] & (DataPage::DeletedFlag | DataPage::LookupFlag))
                continue;
            const auto parts = parseRow(format.version, rowBytes(format, bytes, int(slot)), nullptr);
            // Rows that do not parse are skipped here rather than reported.
            if (!parts)
                continue;
            for (const ColumnDef &col : def.columns) {
                if ((col.type != TypeMemo && col.type != TypeOle) || col.isFixed() || parts->isNull(col.number)
                    || col.varIndex >= parts->varValues.size())
                    continue;
                const QByteArray &value = parts->varValues[col.varIndex];
                if (value.size() < 12 || (u32(value, 0) & 0x80000000u))
                    continue; // empty, or kept inside the row
                // The value lies in one row elsewhere, or in a chain of rows each of which names
                // the next in its first four bytes.
                // The catalog's columns are named for the engine, not for the user.
                constexpr quint32 CatalogPage = 2;
                const QString where = def.page == CatalogPage
                                          ? QStringLiteral("ファイルの中の表の一覧（ページ %1 の行 %2）にある長い値").arg(page).arg(slot)
                                          : QStringLiteral("列「%1」のページ %2 の行 %3 にある長い値").arg(col.name).arg(page).arg(slot);
                // The low 30 bits hold the length; a clear bit 30 means a chain of rows, a set one
                // a single row.
                const qint64 length = u32(value, 0) & 0x3FFFFFFFu;
                const bool chain = !(u32(value, 0) & 0x40000000u);
                quint32 pointer = u32(value, 4);
                // A value with length but no pointer has no stored data at all.
                if (pointer == 0 && length > 0)
                    return fail(QStringLiteral("%1の置き場所が記録されていません").arg(where));
                qint64 found = 0;
                // Pointers already followed; seeing one again means the chain loops.
                QSet<quint32> visited;
                while (pointer != 0) {
                    const quint32 to = pointer >> 8;
                    const int row = int(pointer & 0xFF);
                    if (to >= pageCount)
                        return fail(QStringLiteral("%1が、ファイルの終わりより先のページ %2 を指しています。ファイルが途中で切れたようです")
                                        .arg(where).arg(to));
                    if (visited.contains(pointer))
                        return fail(QStringLiteral("%1の続きをたどると、ページ %2 の行 %3 に戻って輪になっています")
                                        .arg(where).arg(to).arg(row));
                    visited.insert(pointer);
                    const QByteArray target = to > 0 ? fetch(to) : QByteArray();
                    const QByteArray lval = target.size() == format.pageSize ? rowBytes(format, target, row) : QByteArray();
                    if (lval.isEmpty() || (chain && lval.size() < 4))
                        return fail(QStringLiteral("%1の中身（ページ %2 の行 %3）がなくなっています").arg(where).arg(to).arg(row));
                    // libmdb reads a row whatever its flags say; a value in a row the file
                    // itself gave up, or in an overflow pointer, is not the value's.
                    const quint16 entry = readDataPage(format, target, nullptr)->offsets[row];
                    if (entry & DataPage::DeletedFlag)
                        return fail(QStringLiteral("%1の中身（ページ %2 の行 %3）は削除済みの行です").arg(where).arg(to).arg(row));
                    if (entry & DataPage::LookupFlag)
                        return fail(QStringLiteral("%1の中身（ページ %2 の行 %3）は値を収めた行ではありません").arg(where).arg(to).arg(row));
                    // Chained rows give up their first four bytes to the next pointer, and only
                    // the rest counts as value data.
                    found += chain ? lval.size() - 4 : lval.size();
                    pointer = chain ? u32(lval, 0) : 0;
                }
                // Only a shortfall fails; pieces that add up to more than the declared length are
                // accepted.
                if (found < length)
                    return fail(QStringLiteral("%1が %2 バイトのはずのところ、%3 バイトで途切れています").arg(where).arg(length).arg(found));
            }
        }
    }
    return true;
}

} // namespace mirelda::notesdb::jet
