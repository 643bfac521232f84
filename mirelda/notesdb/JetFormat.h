// The page, table-definition and row layout of Access (Jet 3 and Jet 4) files, as far as an
// in-place change of one text field needs it. Plain functions over bytes, no file access.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <utility>
#include <optional>

namespace mirelda::notesdb::jet {

enum ColumnType : quint8 {
    TypeBool = 0x01,
    TypeByte = 0x02,
    TypeInt = 0x03,
    TypeLong = 0x04,
    TypeMoney = 0x05,
    TypeFloat = 0x06,
    TypeDouble = 0x07,
    TypeDateTime = 0x08,
    TypeBinary = 0x09,
    TypeText = 0x0A,
    TypeOle = 0x0B,
    TypeMemo = 0x0C,
    TypeGuid = 0x0F,
    TypeNumeric = 0x10,
};

struct FileFormat {
    int version = 0;     // 3 (Access 97) or 4 (Access 2000/2002/2003); 5 stands for the later ACE files
    int pageSize = 0;
    bool editable() const { return version == 3 || version == 4; }
};

// Reads the engine name and version from the first bytes of a file; nullopt when it is no
// Access database at all.
std::optional<FileFormat> detectFormat(const QByteArray &head);

struct ColumnDef {
    QString name;
    quint8 type = 0;
    int number = 0;       // position in the row's null mask, deleted columns included
    int varIndex = 0;     // entry in the row's variable-column table
    int fixedOffset = 0;  // start within the fixed part of the row
    int length = 0;       // declared size in bytes (0 for memo)
    quint8 flags = 0;
    quint8 extFlags = 0;  // Jet 4 only
    bool indexed = false; // some index of the table holds this column

    bool isFixed() const { return flags & 0x01; }
    bool compressedUnicode() const { return extFlags & 0x01; }
    bool isText() const { return type == TypeText; }
    bool isMemo() const { return type == TypeMemo; }
};

struct TableDef {
    quint32 page = 0;
    int rowCount = 0;
    int maxColumns = 0;
    int varColumns = 0;
    // Where the maps of the pages the table owns and of those with free space are stored
    // (row number in the low byte, page above it); 0 when absent.
    quint32 ownedPagesMap = 0;
    quint32 freePagesMap = 0;
    QList<ColumnDef> columns; // in row order
    int indexOf(const QString &name) const;
};

using PageFetch = std::function<QByteArray(quint32 page)>;

// Parses the table definition starting at `page` (following continuation pages); on failure
// returns nullopt and says why.
std::optional<TableDef> readTableDef(const FileFormat &format, quint32 page, const PageFetch &fetch,
                                     QString *why);

// One stored row taken apart: the bytes before the first variable value (column count and
// fixed columns), each variable value, and the null mask.
struct RowParts {
    int columnCount = 0;
    QByteArray head;
    QList<QByteArray> varValues;
    QByteArray nullMask;

    bool isNull(int columnNumber) const;
    void setNull(int columnNumber, bool null);
};

std::optional<RowParts> parseRow(int version, const QByteArray &row, QString *why);
// Puts a row together again; nullopt when Jet 3 offsets would not fit in one byte.
std::optional<QByteArray> buildRow(int version, const RowParts &parts);

// The data-page header and row-offset table.
struct DataPage {
    quint32 tableDefPage = 0;
    int freeSpace = 0;
    QList<quint16> offsets; // with their flag bits
    static constexpr quint16 DeletedFlag = 0x8000;
    static constexpr quint16 LookupFlag = 0x4000;
    static constexpr quint16 OffsetMask = 0x1FFF;
};

std::optional<DataPage> readDataPage(const FileFormat &format, const QByteArray &page, QString *why);
// Where the row-count field of a data page stands.
int rowCountOffset(int version);
// Where row `slot` starts and how long it is (flags ignored), inside the page and after its
// offset table; nullopt when out of range.
std::optional<std::pair<int, int>> rowSpan(const FileFormat &format, const QByteArray &page, int slot);
// Bytes of row `slot` (flags ignored); empty when out of range.
QByteArray rowBytes(const FileFormat &format, const QByteArray &page, int slot);

enum class PageEditError { None, Layout, NoRoom };
// Replaces row `slot` by `newRow`, moving the rows stored below it and keeping every offset
// flag; the free-space count follows. Only a page whose rows lie in slot order is handled.
std::optional<QByteArray> replaceRow(const FileFormat &format, const QByteArray &page, int slot,
                                     const QByteArray &newRow, PageEditError *error);

// Text as the file stores it: Jet 4 UCS-2 (compressed where the column asks for it and every
// character fits in one byte, nothing beyond U+FFFF), Jet 3 code page 932. nullopt when a
// character cannot be stored.
std::optional<QByteArray> encodeText(int version, bool compressedColumn, const QString &text);
QString decodeText(int version, const QByteArray &bytes);

// A memo value kept inside its row (long-value type 0x80).
QByteArray inlineMemo(const QByteArray &data);
enum class MemoStorage { Inline, LongValuePage, Damaged };
MemoStorage memoStorage(const QByteArray &value);
// Longest memo text, in stored bytes, that is written inside the row.
constexpr int MaxInlineMemoBytes = 64;

QString decodeCp932(const QByteArray &bytes);
std::optional<QByteArray> encodeCp932(const QString &text);

} // namespace mirelda::notesdb::jet

namespace mirelda::notesdb::jet {

// The pages that the usage map stored at `mapPointer` (row number in the low byte, page above
// it) lists, each checked to lie inside a file of `pageCount` pages; nullopt, with the reason,
// for a map that is damaged.
std::optional<QList<quint32>> usageMapPages(const FileFormat &format, const PageFetch &fetch, quint32 pageCount,
                                            quint32 mapPointer, QString *why = nullptr);

// The pages that the usage map of the table defined on `tdefPage` marks as the table's, each
// checked to lie inside a file of `pageCount` pages; nullopt, with the reason, for a map, or a
// pointer to it, that is damaged. libmdb walks these maps without such checks.
std::optional<QList<quint32>> usedPages(const FileFormat &format, quint32 tdefPage, quint32 pageCount,
                                        const PageFetch &fetch, QString *why);

// Checks that every memo and OLE value that the rows of `def` on `pages` keep outside the row
// lies whole in rows that are there: each row inside the file, on a data page, a chain of rows
// never coming back to a row it passed, and as many bytes as the value's length; false, with
// the reason, where one does not. Rows this parser does not take apart are left to libmdb.
bool longValuesInside(const FileFormat &format, const TableDef &def, const QList<quint32> &pages, quint32 pageCount,
                      const PageFetch &fetch, QString *why);

} // namespace mirelda::notesdb::jet
