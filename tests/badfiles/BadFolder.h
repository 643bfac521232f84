// Data folders as another program or a crash could leave them: a sound folder of every
// file, and the ways one file of it can be spoilt.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QMap>
#include <optional>
#include <vector>

namespace badfolder {

// The files of the suite and how many records each table holds.
struct FileInfo {
    const char* name;
    int records;
    bool singles; // false: SN.Text's six-byte strings
};
const QList<FileInfo>& files();
const FileInfo& fileInfo(const QString& name);

// A sound set of files: racers, six race cards, entry orders and coefficients.
QByteArray soundBytes(const QString& name);
void writeSoundFolder(const QString& dir);

enum class Shape { Missing, Empty, Short, PartialLast, Longer, Random, NaNs, Infinities, Huge, NonAscii };
QString shapeName(Shape s);
QList<Shape> shapesFor(const FileInfo& f);
// The file spoilt in that shape; nullopt for a missing file.
std::optional<QByteArray> spoilt(const FileInfo& f, Shape s);

// Every file of the folder, by name; missing files are absent. Files past 1 MiB are cut
// there, with their size noted; anything but a regular file is given as entryState.
QMap<QString, QByteArray> snapshot(const QString& dir);
// What a folder entry is, without opening it: the link it is and the node it reaches.
QByteArray entryState(const QString& path);

// The record values of a singles file as a reader sees them (records 1..n).
std::vector<quint32> recordBits(const QByteArray& file, int records);

} // namespace badfolder
