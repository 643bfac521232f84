/*
 * Turns a read request, and a read's result, into the byte streams passed between the reader
 * program and the notes layer, and back again; it also builds the failure results whose texts the
 * user sees. Writer appends kind letters, length-prefixed fields and line breaks. Reader walks the
 * same form with a position and keeps the first fault it meets, after which its reads return
 * nothing. encodeFrames and decodeFrames must write and read the head, column and row numbers in
 * the same order, as must encodeRequest and decodeRequest.
 */
#include "mirelda/notesdb/ReaderProtocol.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <limits>
#include <unistd.h>

namespace mirelda::notesdb {

namespace {

const QByteArray Magic = QByteArrayLiteral("MIRELDA-NOTES-READER 1\n");
const QByteArray RequestMagic = QByteArrayLiteral("MIRELDA-NOTES-REQUEST 2\n");
// Most columns a decoded head may announce; a count of 0 or of more than 256 is a fault.
constexpr int MaxColumns = 256;

// A failure is sent as DamagedFailure only for ReadFault::Damaged, so every other fault kind comes
// back from decodeFrames as ReadFault::Failed.
enum Kind : char { Head = 'T', Column = 'C', Row = 'R', Failure = 'X', DamagedFailure = 'D', End = 'E' };

struct Writer {
    QByteArray out;

    void record(char kind) { out.append(kind); }
    void field(const QByteArray &bytes)
    {
        // The length counts bytes, not characters: "abcde" becomes "5:abcde", and an empty value
        // becomes "0:".
        out.append(QByteArray::number(bytes.size()));
        out.append(':');
        out.append(bytes);
    }
    void field(std::optional<QStringView> text)
    {
        if (text)
            field(text->toUtf8());
        else
            out.append('~');
    }
    void field(const Field &text) { field(text ? std::optional<QStringView>(*text) : std::nullopt); }
    void number(qint64 n) { field(QByteArray::number(n)); }
    void close() { out.append('\n'); }
};

// Every read checks what it takes; the first fault stops the whole stream.
struct Reader {
    const QByteArray &in;
    qsizetype pos = 0;
    QString fault;

    bool failed() const { return !fault.isEmpty(); }
    // Only the first reason is kept, with the byte offset at which it was found; later calls just
    // return false.
    bool fail(const QString &why)
    {
        if (fault.isEmpty())
            fault = QStringLiteral("%1 (byte %2)").arg(why).arg(pos);
        return false;
    }
    bool literal(const QByteArray &text)
    {
        if (failed() || in.mid(pos, text.size()) != text)
            return fail(QStringLiteral("expected \"%1\"").arg(QString::fromLatin1(text.trimmed())));
        pos += text.size();
        return true;
    }
    std::optional<char> kind()
    {
        if (failed() || pos >= in.size()) {
            fail(QStringLiteral("stream ends before its end record"));
            return std::nullopt;
        }
        return in[pos++];
    }
    // A field's bytes, a view into the stream; nullopt for NULL or a fault (see failed()).
    std::optional<QByteArrayView> raw()
    {
        if (failed())
            return std::nullopt;
        if (pos < in.size() && in[pos] == '~') {
            ++pos;
            return std::nullopt;
        }
        const qsizetype start = pos;
        qint64 length = 0;
        // At most 10 digits are taken, so the length cannot overflow before it is checked against
        // the bytes left.
        while (pos < in.size() && in[pos] >= '0' && in[pos] <= '9' && pos - start < 10)
            length = length * 10 + (in[pos++] - '0');
        const qsizetype digits = pos - start;
        // A lone "0" is allowed but a leading zero is not, so every length has one spelling and
        // "05:" is a fault.
        if (digits == 0 || (digits > 1 && in[start] == '0') || pos >= in.size() || in[pos] != ':') {
            fail(QStringLiteral("bad field length"));
            return std::nullopt;
        }
        ++pos;
        // A length beyond the end of the stream is a fault, so the returned view never reaches
        // past the buffer.
        if (length > in.size() - pos) {
            fail(QStringLiteral("field runs past the stream"));
            return std::nullopt;
        }
        const QByteArrayView bytes(in.constData() + pos, qsizetype(length));
        pos += qsizetype(length);
        return bytes;
    }
    // A row's field, decoded straight into the table's text buffer.
    void rowField(TableRows &rows)
    {
        const auto bytes = raw();
        if (failed())
            return;
        if (!bytes) {
            rows.appendField(std::nullopt);
            return;
        }
        // appendUtf8Field refuses both bad UTF-8 and a field that would pass the table's size
        // limit, which is why the one reason names both.
        if (!rows.appendUtf8Field(*bytes))
            fail(QStringLiteral("text is not UTF-8, or the table is too large"));
    }
    Field text()
    {
        const auto bytes = raw();
        if (!bytes)
            return std::nullopt;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString s = utf8(*bytes);
        if (utf8.hasError()) {
            fail(QStringLiteral("text is not UTF-8"));
            return std::nullopt;
        }
        return s;
    }
    QString requiredText()
    {
        const qsizetype at = pos;
        const Field t = text();
        if (!t) {
            // The position goes back to where the field began, so the reported byte offset points
            // at the missing text rather than past it.
            pos = at;
            fail(QStringLiteral("a text is missing"));
        }
        return t.value_or(QString());
    }
    qint64 number(qint64 low, qint64 high)
    {
        const qsizetype at = pos;
        const auto bytes = raw();
        bool ok = false;
        // The first byte must be a minus sign or a digit, so that leading blanks, which toLongLong
        // skips, are refused.
        const qint64 n = bytes && !bytes->isEmpty() && (bytes->at(0) == '-' || (bytes->at(0) >= '0' && bytes->at(0) <= '9'))
                             ? bytes->toLongLong(&ok)
                             : 0;
        // Writing the value back and comparing rejects every other spelling of it: "-0" and "007"
        // fail although they parse. With number(1, 1 << 20), a "0" fails on its range.
        if (!ok || n < low || n > high || QByteArrayView(QByteArray::number(n)) != *bytes) {
            pos = at;
            fail(QStringLiteral("a number is missing or out of range"));
            return 0;
        }
        return n;
    }
    bool close()
    {
        // Each record must end in one line break right after its last field, so an extra field in
        // a record is a fault here.
        if (failed() || pos >= in.size() || in[pos] != '\n')
            return fail(QStringLiteral("record not closed"));
        ++pos;
        return true;
    }
};

constexpr qint64 IntMax = std::numeric_limits<int>::max();
constexpr qint64 IntMin = std::numeric_limits<int>::min();

} // namespace

QByteArray encodeRequest(const ReadRequest &request)
{
    Writer w;
    w.out = RequestMagic;
    w.field(Field(request.path));
    w.field(Field(request.table));
    w.number(request.cpuSeconds);
    w.close();
    return w.out;
}

std::optional<ReadRequest> decodeRequest(const QByteArray &bytes)
{
    Reader r{bytes, 0, {}};
    r.literal(RequestMagic);
    ReadRequest request;
    request.path = r.requiredText();
    request.table = r.requiredText();
    // The processor limit must lie between 1 and 1 << 20 (1048576) seconds.
    request.cpuSeconds = int(r.number(1, 1 << 20));
    // Trailing bytes make the request invalid. A request cut short also gives nullopt, so a caller
    // reading in pieces tries again after each piece.
    if (!r.close() || r.pos != bytes.size())
        return std::nullopt;
    return request;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        // An interrupted write is tried again; a short write moves on by what was taken and then
        // writes the rest.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

QString shownName(const QString &path)
{
    return QFileInfo(path).fileName();
}

ReadResult readFailure(const QString &text)
{
    return ReadResult{std::nullopt, text, ReadFault::Failed};
}

ReadResult damagedFile(const QString &path, const QString &detail)
{
    return ReadResult{std::nullopt,
                      QStringLiteral("データベース「%1」が壊れているため読めません（%2）。"
                                     "Access で修復するか、壊れる前の控えと入れ替えてください。")
                          .arg(shownName(path), detail),
                      ReadFault::Damaged};
}

ReadResult unfinishedRead(const QString &path, int seconds)
{
    return ReadResult{std::nullopt,
                      QStringLiteral("データベース「%1」の読み取りが時間内に終わらないため、%2 秒で打ち切りました。"
                                     "ファイルが壊れているとは限りません。パソコンが落ち着いてから Mirelda を起動し直してください。")
                          .arg(shownName(path))
                          .arg(seconds),
                      ReadFault::Unfinished};
}

ReadResult interruptedRead(const QString &path)
{
    return ReadResult{std::nullopt,
                      QStringLiteral("データベース「%1」の読み取りが外から中断されました。"
                                     "ファイルが壊れているとは限りません。もう一度試してください。")
                          .arg(shownName(path)),
                      ReadFault::Interrupted};
}

ReadResult inUseRead(const QString &path)
{
    return ReadResult{std::nullopt,
                      QStringLiteral("データベース「%1」はほかのプログラムが使用中なので、今は読めませんでした（何も失われていません）。"
                                     "しばらくしてからもう一度試してください。")
                          .arg(shownName(path)),
                      ReadFault::InUse};
}

QByteArray encodeFrames(const ReadResult &result)
{
    Writer w;
    w.out = Magic;
    // A result without a table becomes one failure record with its text, then an end record
    // counting 0 rows.
    if (!result.table) {
        w.record(result.fault == ReadFault::Damaged ? DamagedFailure : Failure);
        w.field(Field(result.error));
        w.close();
        w.record(End);
        w.number(0);
        w.close();
        return w.out;
    }
    const TableData &t = *result.table;
    const jet::TableDef &def = t.definition;
    w.record(Head);
    w.number(t.format.version);
    w.number(t.format.pageSize);
    // The head fields come in fixed order: format version, page size, encryption as 0 or 1, and
    // the table name. Then come the definition's numbers and the count of column records that
    // follow.
    w.number(t.encrypted ? 1 : 0);
    w.field(Field(t.name));
    w.number(def.page);
    w.number(def.rowCount);
    w.number(def.maxColumns);
    w.number(def.varColumns);
    w.number(def.ownedPagesMap);
    w.number(def.freePagesMap);
    w.number(def.columns.size());
    w.close();
    for (const jet::ColumnDef &c : def.columns) {
        w.record(Column);
        w.field(Field(c.name));
        for (int n : {int(c.type), c.number, c.varIndex, c.fixedOffset, c.length, int(c.flags), int(c.extFlags),
                      c.indexed ? 1 : 0})
            w.number(n);
        w.close();
    }
    for (qsizetype i = 0; i < t.rows.size(); ++i) {
        w.record(Row);
        // Each row record starts with its page and slot, then one field per stored field of that
        // row.
        w.number(t.rows.location(i).page);
        w.number(t.rows.location(i).slot);
        for (qsizetype c = 0; c < t.rows.fieldCount(i); ++c)
            w.field(t.rows.text(i, c));
        w.close();
    }
    w.record(End);
    w.number(t.rows.size());
    w.close();
    return w.out;
}

std::optional<ReadResult> decodeFrames(const QByteArray &bytes, QString *why)
{
    Reader r{bytes, 0, {}};
    ReadResult result;
    // Reads the end record's count, which must equal the rows decoded, since number(rows, rows)
    // takes no other value. It then reads the count's line break and refuses any byte after it:
    // with 3 rows decoded, "1:3" passes and "1:4" fails. Any fault on the way, including one met
    // earlier, gives nullopt, with its reason in *why.
    auto finish = [&](qint64 rows) -> std::optional<ReadResult> {
        if (r.number(rows, rows) == rows && r.close() && r.pos != bytes.size())
            r.fail(QStringLiteral("bytes after the end record"));
        if (r.failed()) {
            if (why)
                *why = r.fault;
            return std::nullopt;
        }
        return result;
    };
    r.literal(Magic);
    auto kind = r.kind();
    if (kind == Failure || kind == DamagedFailure) {
        result.fault = kind == DamagedFailure ? ReadFault::Damaged : ReadFault::Failed;
        result.error = r.requiredText();
        // An empty text, sent as "0:", is refused as well as a NULL one.
        if (result.error.isEmpty())
            r.fail(QStringLiteral("a failure without its text"));
        r.close();
        // After an earlier fault, kind() returns nullopt, which also lands here; fail() then drops
        // the second reason.
        if (r.kind() != End)
            r.fail(QStringLiteral("failure not followed by the end record"));
        return finish(0);
    }
    if (kind != Head) {
        r.fail(QStringLiteral("no table head"));
        return finish(0);
    }
    TableData t;
    // The version runs from 3 to 5. The page size range is checked first, and then only 2048 and
    // 4096 themselves are kept.
    t.format.version = int(r.number(3, 5));
    t.format.pageSize = int(r.number(2048, 4096));
    if (t.format.pageSize != 2048 && t.format.pageSize != 4096)
        r.fail(QStringLiteral("page size"));
    t.encrypted = r.number(0, 1) == 1;
    t.name = r.requiredText();
    jet::TableDef &def = t.definition;
    def.page = quint32(r.number(0, std::numeric_limits<quint32>::max()));
    def.rowCount = int(r.number(IntMin, IntMax));
    def.maxColumns = int(r.number(0, 0xFFFF));
    def.varColumns = int(r.number(0, 0xFFFF));
    def.ownedPagesMap = quint32(r.number(0, std::numeric_limits<quint32>::max()));
    def.freePagesMap = quint32(r.number(0, std::numeric_limits<quint32>::max()));
    const int columns = int(r.number(1, MaxColumns));
    r.close();
    // Stops at the first fault. Once failed, every number() reads as 0 and every text as empty,
    // and finish() discards those values with the result.
    for (int i = 0; i < columns && !r.failed(); ++i) {
        if (r.kind() != Column)
            r.fail(QStringLiteral("column record expected"));
        jet::ColumnDef c;
        c.name = r.requiredText();
        c.type = quint8(r.number(0, 0xFF));
        c.number = int(r.number(0, 0xFFFF));
        c.varIndex = int(r.number(0, 0xFFFF));
        c.fixedOffset = int(r.number(0, 0xFFFF));
        c.length = int(r.number(0, 0xFFFF));
        c.flags = quint8(r.number(0, 0xFF));
        c.extFlags = quint8(r.number(0, 0xFF));
        c.indexed = r.number(0, 1) == 1;
        r.close();
        def.columns.append(c);
    }
    // Room for the stored count of rows, but never more than the rest of the stream can hold
    // (each row takes at least its kind, its place, a byte per field and its line break).
    if (!r.failed() && def.rowCount > 0) {
        // For example, with 1000 bytes left and 2 columns, at most 100 rows are reserved, however
        // large the stored count claims to be.
        const qint64 rows = qMin<qint64>(def.rowCount, (bytes.size() - r.pos) / (8 + columns));
        t.rows.reserve(rows, rows * columns);
    }
    std::optional<char> next;
    // next keeps the first kind that is not a row, which must then be the end record.
    while (!r.failed() && (next = r.kind()) == Row) {
        RowLocation at;
        at.page = quint32(r.number(0, std::numeric_limits<quint32>::max()));
        at.slot = quint16(r.number(0, 0xFFFF));
        if (!r.failed() && !t.rows.beginRow(at))
            r.fail(QStringLiteral("the table is too large"));
        // Every row record must hold exactly as many fields as there are column records; a missing
        // field makes raw() meet the line break and fail.
        for (int i = 0; i < columns && !r.failed(); ++i)
            r.rowField(t.rows);
        r.close();
    }
    t.rows.squeeze();
    if (!r.failed() && next != End)
        r.fail(QStringLiteral("row or end record expected"));
    const qint64 rows = t.rows.size();
    // The table is stored even after a fault; finish() then discards the whole result.
    result.table = std::move(t);
    return finish(rows);
}

} // namespace mirelda::notesdb
