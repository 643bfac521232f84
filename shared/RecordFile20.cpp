#include "RecordFile20.h"
#include "DataFolder.h"
#include "platform/Runtime.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <cerrno>
#include <cstring>

namespace recordfile {

namespace {

// Reads the whole file; a missing file is created empty first.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.exists()) {
        if (!f.open(QIODevice::WriteOnly))
            platform::fatalFileError(path, f.errorString());
        f.close();
        return {};
    }
    if (!f.open(QIODevice::ReadOnly))
        platform::fatalFileError(path, f.errorString());
    QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        platform::fatalFileError(path, f.errorString());
    return data;
}

void replaceFile(const QString& path, const QByteArray& data)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        platform::fatalFileError(path, f.errorString());
    // Flushed before the commit: a commit can miss a write that the file system cut short
    // (a full disk, a file size limit) and put the cut file in place of the old one.
    errno = 0;
    if (f.write(data) != data.size() || !f.flush()) {
        const int err = errno;
        const QString reason = err ? QString::fromLocal8Bit(std::strerror(err)) : f.errorString();
        // The end of the program runs no destructor, so the temporary file goes now.
        f.cancelWriting();
        (void)f.commit();
        platform::fatalFileError(path, reason);
    }
    if (!f.commit())
        platform::fatalFileError(path, f.errorString());
}

QByteArray overlay(QByteArray data, int first, const std::vector<QByteArray>& records)
{
    const qsizetype end = qsizetype(first - 1 + int(records.size())) * RecordSize;
    if (data.size() < end)
        data.append(QByteArray(end - data.size(), '\0'));
    qsizetype at = qsizetype(first - 1) * RecordSize;
    for (const QByteArray& r : records) {
        std::memcpy(data.data() + at, r.constData(), RecordSize);
        at += RecordSize;
    }
    return data;
}

} // namespace

QByteArray singleRecord(float v)
{
    QByteArray r(RecordSize, '\0');
    quint32 bits;
    std::memcpy(&bits, &v, sizeof bits);
    qToLittleEndian(bits, r.data());
    return r;
}

float singleAt(const QByteArray& file, int record)
{
    const qsizetype at = qsizetype(record - 1) * RecordSize;
    if (record < 1 || at + 4 > file.size())
        return 0.0f; // past the end, or a partial last record
    const quint32 bits = qFromLittleEndian<quint32>(file.constData() + at);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::vector<float> readSingles(const QString& windowsPath, int first, int count)
{
    const QByteArray data = readFile(DataFolder::resolve(windowsPath));
    std::vector<float> out(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        out[size_t(i)] = singleAt(data, first + i);
    return out;
}

void writeSingles(const QString& windowsPath, int first, const std::vector<float>& values)
{
    const QString path = DataFolder::resolve(windowsPath);
    std::vector<QByteArray> records;
    records.reserve(values.size());
    for (float v : values)
        records.push_back(singleRecord(v));
    replaceFile(path, overlay(readFile(path), first, records));
}

void updateSingles(const QString& windowsPath, int first, const std::vector<float>& values)
{
    const QString path = DataFolder::resolve(windowsPath);
    const QByteArray old = readFile(path);
    std::vector<QByteArray> records;
    records.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        QByteArray r = singleRecord(values[i]);
        const qsizetype at = qsizetype(first - 1 + qsizetype(i)) * RecordSize;
        if (at + RecordSize <= old.size() && std::memcmp(old.constData() + at, r.constData(), 4) == 0)
            r = old.mid(at, RecordSize);
        records.push_back(r);
    }
    replaceFile(path, overlay(old, first, records));
}

std::vector<std::string> readStrings(const QString& windowsPath, int first, int count)
{
    const QByteArray data = readFile(DataFolder::resolve(windowsPath));
    std::vector<std::string> out;
    out.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        std::string s(SnTextSize, ' ');
        const qsizetype at = qsizetype(first - 1 + i) * RecordSize;
        for (int k = 0; k < SnTextSize; ++k)
            if (at + k < data.size())
                s[size_t(k)] = data[at + k];
        out.push_back(s);
    }
    return out;
}

void writeStrings(const QString& windowsPath, int first, const std::vector<std::string>& values)
{
    const QString path = DataFolder::resolve(windowsPath);
    std::vector<QByteArray> records;
    records.reserve(values.size());
    for (const std::string& v : values) {
        QByteArray r(RecordSize, '\0');
        for (int k = 0; k < SnTextSize; ++k)
            r[k] = k < int(v.size()) ? v[size_t(k)] : ' ';
        records.push_back(r);
    }
    replaceFile(path, overlay(readFile(path), first, records));
}

} // namespace recordfile
