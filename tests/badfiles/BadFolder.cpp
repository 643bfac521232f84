/*
 * Builds the data folders the bad-file tests start from, and reads back what a run left.
 * soundBytes makes a sound copy of each file that files() lists, and spoilt derives a damaged copy
 * from it for each Shape that shapesFor allows. snapshot and entryState record a folder's
 * contents, opening only regular files. recordBits gives a singles file's records as raw bits.
 */
#include "BadFolder.h"

#include <TestSupport.h>

#include <RecordFile20.h>
#include <Tables.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace badfolder {

const QList<FileInfo>& files()
{
    static const QList<FileInfo> all{
        {"Nouriyoku.Text", tables::NouriyokuRows * tables::NouriyokuFields, true},
        {"Taijiyuu.Text", tables::Races * tables::Boats, true},
        {"Start.Text", tables::Races * tables::Boats, true},
        {"Touban.Text", tables::Races * tables::Boats, true},
        {"FL.Text", tables::Races * tables::Boats, true},
        {"SN.Text", tables::Races, false},
        {"KEISUU.Text", tables::KeisuuSlots, true},
    };
    return all;
}

const FileInfo& fileInfo(const QString& name)
{
    for (const FileInfo& f : files())
        if (name == QLatin1String(f.name))
            return f;
    // A name outside the seven files listed reaches Q_UNREACHABLE.
    Q_UNREACHABLE();
}

namespace {

QByteArray singles(const std::vector<float>& values)
{
    QByteArray all;
    for (float v : values)
        all += recordfile::singleRecord(v);
    return all;
}

QByteArray bitsRecord(quint32 bits)
{
    // The bits are copied, not converted, so a NaN keeps its exact pattern in the record written.
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return recordfile::singleRecord(v);
}

QByteArray strings(const QList<QByteArray>& orders)
{
    QByteArray all;
    // Each record is the order cut or blank-padded to six bytes, then fourteen NULs; "0" becomes
    // "0" and five blanks.
    for (const QByteArray& o : orders)
        all += o.leftJustified(6, ' ', true) + QByteArray(14, '\0');
    return all;
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    // A fixed seed gives the same bytes for the same size and seed on every call.
    QRandomGenerator rng(seed);
    QByteArray b(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        b[i] = char(rng.bounded(256));
    return b;
}

} // namespace

QByteArray soundBytes(const QString& name)
{
    using namespace tables;
    const int cards = Races * Boats;
    if (name == QLatin1String("Nouriyoku.Text")) {
        std::vector<float> v(size_t(NouriyokuRows * NouriyokuFields), 0.0f);
        for (int row = 1; row <= NouriyokuRows; ++row) {
            const bool racer = row <= RacerRows;
            // Rows up to RacerRows are racers, numbered 4000 + row (row 3 gives 4003); later rows
            // hold 9.5 there.
            v[size_t(nouriyokuRecord(row, Touban) - 1)] = racer ? float(4000 + row) : 9.5f;
            v[size_t(nouriyokuRecord(row, WinRate) - 1)] = 5.5f;
            v[size_t(nouriyokuRecord(row, RecentRate) - 1)] = 6.25f;
            v[size_t(nouriyokuRecord(row, LocalRate) - 1)] = 4.0f;
            v[size_t(nouriyokuRecord(row, BoatRate) - 1)] = 30.0f;
            // Row 3 gives 30 + 3 × 2.5 = 37.5, the total the data session expects for that row.
            v[size_t(nouriyokuRecord(row, TotalAbility) - 1)] = racer ? 30.0f + float(row % 9) * 2.5f : 1.0f;
        }
        return singles(v);
    }
    if (name == QLatin1String("Touban.Text") || name == QLatin1String("Taijiyuu.Text")
        || name == QLatin1String("Start.Text") || name == QLatin1String("FL.Text")) {
        std::vector<float> v(size_t(cards), 0.0f);
        for (int race = 1; race <= Races; ++race)
            for (int boat = 1; boat <= Boats; ++boat) {
                float x = 0;
                if (name == QLatin1String("Touban.Text"))
                    x = float(4001 + (race * 6 + boat) % 64);
                else if (name == QLatin1String("Taijiyuu.Text"))
                    x = float(48 + boat + race % 3);
                else if (name == QLatin1String("Start.Text"))
                    x = float(10 + boat);
                else
                    x = boat == 2 ? 1.0f : 0.0f;
                v[size_t(cardRecord(race, boat) - 1)] = x;
            }
        return singles(v);
    }
    // Race 1's digits add to 21, race 2 holds a lone 0, and race 3 adds to 6, so the first three
    // rows differ in how they are judged.
    if (name == QLatin1String("SN.Text"))
        return strings({"213456", "0     ", "111111", "654321", "123456", "162534", "123456", "123456", "321456",
                        "123456", "612345", "123456", "123456"});
    if (name == QLatin1String("KEISUU.Text")) {
        std::vector<float> v(size_t(KeisuuSlots), 0.0f);
        // Slots 8 to the last hold slot × 1.5, so slot 8 holds 12; slot 5 stays 0.
        for (int slot = 8; slot <= KeisuuSlots; ++slot)
            v[size_t(slot - 1)] = float(slot) * 1.5f;
        v[0] = 0.4f;   // time
        v[1] = 0.3f;   // start
        v[2] = 2.5f;   // a slot no screen uses
        v[3] = 0.25f;  // weight
        v[5] = 1.2f;   // venue
        v[6] = 30.0f;  // BOAT SPEED
        return singles(v);
    }
    return {};
}

void writeSoundFolder(const QString& dir)
{
    for (const FileInfo& f : files()) {
        QFile out(dir + u'/' + QLatin1String(f.name));
        // A file that cannot be opened for writing is skipped without a report.
        if (out.open(QIODevice::WriteOnly))
            out.write(soundBytes(QLatin1String(f.name)));
    }
}

QString shapeName(Shape s)
{
    switch (s) {
    case Shape::Missing: return QStringLiteral("missing");
    case Shape::Empty: return QStringLiteral("empty");
    case Shape::Short: return QStringLiteral("short");
    case Shape::PartialLast: return QStringLiteral("partial last record");
    case Shape::Longer: return QStringLiteral("longer than its table");
    case Shape::Random: return QStringLiteral("random bytes");
    case Shape::NaNs: return QStringLiteral("NaN singles");
    case Shape::Infinities: return QStringLiteral("infinite singles");
    case Shape::Huge: return QStringLiteral("huge values");
    case Shape::NonAscii: return QStringLiteral("bytes outside ASCII");
    }
    return {};
}

QList<Shape> shapesFor(const FileInfo& f)
{
    QList<Shape> all{Shape::Missing, Shape::Empty, Shape::Short, Shape::PartialLast, Shape::Longer, Shape::Random};
    // A singles file gets the three float shapes and SN.Text the non-ASCII one: nine shapes
    // against seven.
    if (f.singles)
        all << Shape::NaNs << Shape::Infinities << Shape::Huge;
    else
        all << Shape::NonAscii;
    return all;
}

std::optional<QByteArray> spoilt(const FileInfo& f, Shape s)
{
    const QByteArray sound = soundBytes(QLatin1String(f.name));
    // Mixing the name's hash with the shape makes Longer, Random and NonAscii draw different bytes
    // for each file and shape.
    const quint32 seed = qHash(QLatin1String(f.name)) ^ quint32(s);
    QByteArray out;
    switch (s) {
    case Shape::Missing:
        return std::nullopt;
    case Shape::Empty:
        return QByteArray();
    case Shape::Short:
        return sound.left(3 * recordfile::RecordSize + 2);
    case Shape::PartialLast:
        // The last record's value is cut after two of its bytes.
        return sound.left((f.records - 1) * recordfile::RecordSize + 2);
    case Shape::Longer:
        // The sound table, followed by 3000 records' worth of random bytes and 7 more.
        return sound + randomBytes(3000 * recordfile::RecordSize + 7, seed);
    case Shape::Random:
        // A table's length of random bytes plus 13, so a partial record follows the table.
        return randomBytes(f.records * recordfile::RecordSize + 13, seed);
    case Shape::NaNs: {
        const quint32 nans[] = {0x7FC00000u, 0xFFC00000u, 0x7F800001u, 0x7FBFFFFFu, 0xFFFFFFFFu};
        for (int r = 0; r < f.records; ++r)
            out += bitsRecord(nans[r % 5]);
        return out;
    }
    case Shape::Infinities:
        for (int r = 0; r < f.records; ++r)
            out += recordfile::singleRecord(r % 2 ? -std::numeric_limits<float>::infinity()
                                                  : std::numeric_limits<float>::infinity());
        return out;
    case Shape::Huge: {
        const float huge[] = {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), 1e30f, -1e30f,
                              std::numeric_limits<float>::denorm_min(), 2147483648.0f, -2147483904.0f};
        for (int r = 0; r < f.records; ++r)
            out += recordfile::singleRecord(huge[r % 7]);
        return out;
    }
    case Shape::NonAscii: {
        // Latin-1 bytes, half a UTF-8 character, full-width digits in UTF-8, Shift-JIS, NULs.
        const QList<QByteArray> orders{QByteArray("\xE9\xF1\xFC\xA0\xFF\x80", 6), QByteArray("12\xE3\x81", 4),
                                       QByteArray("\xEF\xBC\x91\xEF\xBC\x92", 6), QByteArray("\x82\x50\x82\x51\x82\x52", 6),
                                       QByteArray("\0\0\0\0\0\0", 6), QByteArray("1\xC3\xA9" "2345", 7)};
        for (int r = 0; r < f.records; ++r) {
            QByteArray rec = orders[r % orders.size()].left(6);
            // The orders are taken in turn: the four-byte one gets two blanks and the seven-byte
            // one loses its last byte. The 14 bytes after each order are random for each record,
            // not the NULs that strings writes.
            rec = rec.leftJustified(6, ' ') + randomBytes(14, seed + quint32(r));
            out += rec;
        }
        return out;
    }
    }
    return out;
}

QByteArray entryState(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // lstat describes a link itself rather than what it names.
    if (::lstat(name.constData(), &st) != 0)
        return "<missing>";
    QByteArray state;
    if (S_ISLNK(st.st_mode)) {
        QByteArray target(4096, '\0');
        const ssize_t n = ::readlink(name.constData(), target.data(), size_t(target.size()));
        // A failed readlink gives n = -1, which is taken as an empty target.
        state = "<link to " + target.left(std::max<ssize_t>(n, 0)) + '>';
        // stat follows the link, so the fields below describe the node it reaches.
        if (::stat(name.constData(), &st) != 0)
            return state + "<dangling>";
    }
    return state
         + QByteArray("<mode %1 node %2 device %3 links %4 owner %5>")
               .replace("%1", QByteArray::number(uint(st.st_mode), 8))
               .replace("%2", QByteArray::number(qulonglong(st.st_ino)))
               .replace("%3", QByteArray::number(qulonglong(st.st_rdev)))
               .replace("%4", QByteArray::number(qulonglong(st.st_nlink)))
               .replace("%5", QByteArray::number(uint(st.st_uid)));
}

QMap<QString, QByteArray> snapshot(const QString& dir)
{
    // A FIFO or a device is described, never opened; a long file is read as far as any
    // table reaches and more, its size noted.
    constexpr qint64 bound = 1 << 20;
    QMap<QString, QByteArray> all;
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& n : names) {
        const QString path = dir + u'/' + n;
        struct stat st {};
        // stat follows links, so a link to a regular file is read through. Any other entry, or one
        // that stat cannot reach, is described by entryState and never opened.
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
            all.insert(n, entryState(path));
            continue;
        }
        QFile f(path);
        QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.read(bound) : QByteArray("<unreadable>");
        // A 96 MiB file keeps its first 1 MiB and gains "<100663296 bytes>", so its size still
        // enters any comparison.
        if (st.st_size > bound)
            bytes += "<" + QByteArray::number(qlonglong(st.st_size)) + " bytes>";
        all.insert(n, bytes);
    }
    return all;
}

std::vector<quint32> recordBits(const QByteArray& file, int records)
{
    std::vector<quint32> bits;
    for (int r = 1; r <= records; ++r) {
        const float v = recordfile::singleAt(file, r);
        quint32 b;
        // Bits are compared rather than floats, so a NaN record matches itself and -0 differs from
        // 0.
        std::memcpy(&b, &v, sizeof b);
        bits.push_back(b);
    }
    return bits;
}

} // namespace badfolder
