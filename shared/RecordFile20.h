// Random-access files of 20-byte records numbered from 1, the storage form of every
// ".Text" file. A record holds a little-endian IEEE single at byte 0 (SN.Text: six raw
// bytes); the rest of a record is never read and is written as zeros.
//
// Every call is one pass: open, records in order, close. A missing file is created empty;
// a record past the end reads 0 (six blanks). Only regular files are opened for use: a FIFO,
// device, socket or folder in a file's place is refused before a byte moves, and a read
// takes only the bytes of the records asked for, however long the file.
//
// A save first opens the file for writing (a file the user may not write ends there, on
// every way of saving) and holds an advisory lock on it till it is done, so that a second
// copy saving the same file waits for the first; a lock still held by another after some
// seconds ends the save with a message that the file is in use. Bytes equal to what the
// file holds are not written at all. The file is replaced by a complete temporary file
// (renamed over it, so a failing write never leaves a half-written file) only where that
// keeps everything: a file of its own (one hard link; through a symbolic link, the file it
// names, replaced in its own folder), owner, group, mode, extended attributes (ACLs among
// them) and inode flags the new file can take, a folder whose flags let a file made in it
// be removed, and nothing past the records written; and only where the temporary file can
// be made, written and renamed over the file, within the size this process may write.
// Anything else is overwritten in place, with no temporary file left: the changed bytes in
// one write after the file was made long enough, then flushed to the disk, with the signals
// that end a program politely held off meanwhile. Either way the bytes past the records are
// kept as they were, and a size limit below the changed bytes, or a full disk, stops a save
// before a byte is written.
// A failing file operation shows one message naming the file and the reason and ends the
// program.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

namespace recordfile {

inline constexpr int RecordSize = 20;
inline constexpr int SnTextSize = 6;

// `count` singles from record `first` (1-based) on.
std::vector<float> readSingles(const QString& windowsPath, int first, int count);
// Writes values[i] at record first + i, leaving every other byte of the file as it was;
// a file shorter than that is first extended with zero records.
void writeSingles(const QString& windowsPath, int first, const std::vector<float>& values);
// As writeSingles, except that a complete record already holding values[i] bit for bit is
// left as it is, unread bytes included: a table written back as it was read stays
// byte-identical even where another program filled the unread bytes.
void updateSingles(const QString& windowsPath, int first, const std::vector<float>& values);

// Six-byte strings, as SN.Text stores them.
std::vector<std::string> readStrings(const QString& windowsPath, int first, int count);
void writeStrings(const QString& windowsPath, int first, const std::vector<std::string>& values);

// The byte image of one record (tests and the file writers share it).
QByteArray singleRecord(float v);
float singleAt(const QByteArray& file, int record);

} // namespace recordfile
