#include "mirelda/notesdb/LibmdbRead.h"
#include "mirelda/notesdb/JetOverflow.h"
#include "mirelda/notesdb/ReaderProtocol.h"

#include <QFile>
#include <QFileInfo>

#include <mdbtools.h>

#include <algorithm>
#include <vector>

namespace mirelda::notesdb {

namespace {

// Room for the longest value the table's columns can hold as UTF-8 (at most three bytes for each
// stored byte of text); a memo, OLE or binary column keeps the large room. libmdb clears this
// much for every field it reads, which makes up most of a read of a large table.
size_t bindSizeFor(const jet::TableDef &def)
{
    size_t size = 1024;
    for (const jet::ColumnDef &c : def.columns) {
        if (c.isText())
            size = std::max(size, size_t(3 * c.length + 16));
        else if (c.type == jet::TypeMemo || c.type == jet::TypeOle || c.type == jet::TypeBinary || c.type > jet::TypeNumeric)
            return LongBindSize;
    }
    return size;
}

struct HandleCloser {
    MdbHandle *mdb = nullptr;
    MdbTableDef *table = nullptr;
    ~HandleCloser()
    {
        if (table)
            mdb_free_tabledef(table);
        if (mdb)
            mdb_close(mdb);
    }
};

// A row moved off its page is known by the slot that points to it, where the indexes point.
bool locateMovedRows(const jet::FileFormat &format, const jet::PageFetch &fetch, quint32 pageCount,
                     const jet::TableDef &def, const std::vector<qsizetype> &moved, QList<TableRow> *rows, QString *why)
{
    const auto pointers = jet::overflowPointers(format, fetch, pageCount, def, why);
    if (!pointers)
        return false;
    for (qsizetype i : moved) {
        RowLocation &at = (*rows)[i].location;
        const auto from = pointers->constFind(jet::RowPointer{at.page, at.slot});
        if (from == pointers->constEnd()) {
            *why = QStringLiteral("ページ %1 の行 %2 を指す行がありません").arg(at.page).arg(at.slot);
            return false;
        }
        at = RowLocation{from->page, quint16(from->row)};
    }
    return true;
}

} // namespace

ReadResult readTableInProcess(const QString &path, const QString &tableName)
{
    const QFileInfo info(path);
    if (!info.exists())
        return readFailure(QStringLiteral("データベース「%1」が見つかりません。").arg(shownName(path)));
    if (info.isDir())
        return readFailure(QStringLiteral("「%1」はフォルダなので、データベースとして開けません。").arg(shownName(path)));
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return readFailure(QStringLiteral("データベース「%1」を開けません（%2）。").arg(shownName(path), file.errorString()));
    const auto format = jet::detectFormat(file.read(0x80));
    if (!format)
        return readFailure(QStringLiteral("「%1」は Access のデータベースではありません。").arg(shownName(path)));
    const qint64 size = file.size();
    file.close();
    if (size < 3 * format->pageSize || size % format->pageSize != 0)
        return damagedFile(path, QStringLiteral("ファイルの長さ %1 バイトが半端です。コピーが途中で切れたようです").arg(size));

    // Jet 3 keeps no trustworthy code page in its header; this suite's files are Japanese.
    qputenv("MDB_JET3_CHARSET", "CP932");
    qputenv("MDB_ICONV", "UTF-8");
    HandleCloser handles;
    handles.mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    MdbHandle *mdb = handles.mdb;
    if (!mdb || mdb->fmt->pg_size != format->pageSize)
        return damagedFile(path, QStringLiteral("ファイルの頭の部分が読めません"));

    // Pages through libmdb, which undoes the page encryption of protected files.
    const int pageSize = format->pageSize;
    const quint32 pageCount = quint32(size / pageSize);
    jet::PageFetch fetch = [mdb, pageSize, pageCount](quint32 page) -> QByteArray {
        if (page >= pageCount || mdb_read_pg(mdb, page) != pageSize)
            return {};
        return QByteArray(reinterpret_cast<const char *>(mdb->pg_buf), pageSize);
    };
    // libmdb follows a table's usage map, and the catalog's long values (the objects'
    // properties), to pages that are not there, and then reads past its own buffers or parses
    // stale bytes for ever: the catalog's map and long values, then the table's map and long
    // values, are checked first.
    QString why;
    constexpr quint32 CatalogPage = 2;
    const auto catalogPages = jet::usedPages(*format, CatalogPage, pageCount, fetch, &why);
    if (!catalogPages)
        return damagedFile(path, why);
    const auto catalog = jet::readTableDef(*format, CatalogPage, fetch, &why);
    if (!catalog || !jet::longValuesInside(*format, *catalog, *catalogPages, pageCount, fetch, &why))
        return damagedFile(path, why);
    if (!mdb_read_catalog(mdb, MDB_TABLE))
        return damagedFile(path, QStringLiteral("ファイルの中の表の一覧が読めません"));

    MdbCatalogEntry *entry = nullptr;
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (e->object_type == MDB_TABLE && QString::fromUtf8(e->object_name).compare(tableName, Qt::CaseInsensitive) == 0) {
            entry = e;
            break;
        }
    }
    if (!entry)
        return readFailure(QStringLiteral("データベース「%1」に表「%2」がありません。").arg(shownName(path), tableName));

    TableData data;
    data.path = path;
    data.name = QString::fromUtf8(entry->object_name);
    data.format = *format;
    data.encrypted = mdb->f->db_key != 0;

    const auto tablePages = jet::usedPages(*format, quint32(entry->table_pg), pageCount, fetch, &why);
    if (!tablePages)
        return damagedFile(path, why);
    const auto def = jet::readTableDef(*format, quint32(entry->table_pg), fetch, &why);
    if (!def)
        return damagedFile(path, why);
    // libmdb gives a memo whose pages are gone as empty or cut, without a word.
    if (!jet::longValuesInside(*format, *def, *tablePages, pageCount, fetch, &why))
        return damagedFile(path, why);
    data.definition = *def;

    handles.table = mdb_read_table(entry);
    MdbTableDef *table = handles.table;
    if (!table || !mdb_read_columns(table) || table->num_cols != unsigned(def->columns.size()))
        return damagedFile(path, QStringLiteral("表「%1」の定義が読めません").arg(tableName));

    // libmdb's column for each of ours, matched by name.
    std::vector<int> libCol(def->columns.size(), -1);
    for (qsizetype i = 0; i < def->columns.size(); ++i) {
        for (unsigned int j = 0; j < table->num_cols; ++j) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, j));
            if (QString::fromUtf8(col->name).compare(def->columns[i].name, Qt::CaseInsensitive) == 0)
                libCol[i] = int(j);
        }
        if (libCol[i] < 0)
            return damagedFile(path, QStringLiteral("列「%1」が読めません").arg(def->columns[i].name));
    }

    const size_t bindSize = bindSizeFor(*def);
    mdb_set_bind_size(mdb, bindSize);
    std::vector<QByteArray> buffers(table->num_cols);
    std::vector<int> lengths(table->num_cols, 0);
    for (unsigned int j = 0; j < table->num_cols; ++j) {
        buffers[j] = QByteArray(qsizetype(bindSize) + 1, '\0');
        mdb_bind_column(table, int(j) + 1, buffers[j].data(), &lengths[j]);
    }
    std::vector<MdbField> fields(table->num_cols);
    std::vector<bool> isNull(table->num_cols);

    // Room for the stored count, never more than the file could hold (a damaged count).
    QList<TableRow> rows;
    rows.reserve(qsizetype(std::clamp<qint64>(def->rowCount, 0, size / 16)));
    // Rows that libmdb reads where an overflow pointer sent them.
    std::vector<qsizetype> movedRows;
    mdb_rewind_table(table);
    while (mdb_fetch_row(table)) {
        TableRow row;
        row.fields.reserve(def->columns.size());
        row.location = RowLocation{quint32(table->cur_phys_pg), quint16(table->cur_row - 1)};
        int start = 0;
        size_t length = 0;
        if (mdb_find_row(mdb, int(table->cur_row) - 1, &start, &length) != 0)
            return damagedFile(path, QStringLiteral("ページ %1 の行が読めません").arg(row.location.page));
        if (start & jet::DataPage::DeletedFlag)
            movedRows.push_back(rows.size());
        const int cracked = mdb_crack_row(table, start & 0x1FFF, length, fields.data());
        if (cracked < 0)
            return damagedFile(path, QStringLiteral("ページ %1 の行が読めません").arg(row.location.page));
        std::fill(isNull.begin(), isNull.end(), true);
        for (int k = 0; k < cracked && k < int(table->num_cols); ++k)
            if (fields[k].colnum >= 0 && fields[k].colnum < int(table->num_cols))
                isNull[fields[k].colnum] = fields[k].is_null;
        for (qsizetype i = 0; i < def->columns.size(); ++i) {
            const int j = libCol[i];
            // A yes/no column keeps its value in the null mask; it is never NULL.
            if (isNull[j] && def->columns[i].type != jet::TypeBool)
                row.fields.append(std::nullopt);
            else
                row.fields.append(QString::fromUtf8(buffers[j].constData()));
        }
        rows.append(row);
        // A damaged page chain can bring libmdb round to the same rows again and again.
        if (rows.size() > def->rowCount)
            return damagedFile(path, QStringLiteral("表「%1」に記録された行数 %2 より多くの行があります").arg(tableName).arg(def->rowCount));
    }
    // Rows that libmdb could not reach leave the stored count higher than what was read.
    if (rows.size() != def->rowCount)
        return damagedFile(path, QStringLiteral("表「%1」に記録された行数 %2 と読めた行数 %3 が合いません").arg(tableName).arg(def->rowCount).arg(rows.size()));
    if (!movedRows.empty() && !locateMovedRows(*format, fetch, pageCount, *def, movedRows, &rows, &why))
        return damagedFile(path, why);
    std::stable_sort(rows.begin(), rows.end(), [](const TableRow &a, const TableRow &b) { return a.location < b.location; });
    for (const TableRow &row : std::as_const(rows))
        if (!data.rows.append(row))
            return readFailure(QStringLiteral("表「%1」は大きすぎて読めません。").arg(tableName));
    return ReadResult{std::move(data), QString()};
}

} // namespace mirelda::notesdb
