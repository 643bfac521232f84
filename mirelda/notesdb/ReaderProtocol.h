// What the notes reader program and the notes layer agree on: the framed form in which the
// reader hands a table over its pipe, and the texts of a read that failed.
#pragma once

#include "mirelda/notesdb/MdbReader.h"

namespace mirelda::notesdb {

// The stream: a first line naming the form and its version, then records of one kind letter,
// length-prefixed fields ("5:abcde", "~" for NULL) and a line break, then the end record with
// the number of rows. Either the table (its head, one record per column, one per row) or one
// failure record with the text for the user, of one kind letter for a damaged file and
// another for every other failure.
QByteArray encodeFrames(const ReadResult &result);
// nullopt, with the reason, for anything but one complete, well-formed stream.
std::optional<ReadResult> decodeFrames(const QByteArray &bytes, QString *why = nullptr);

// The one request a reader takes on its standard input: the file and the table. The stream
// says itself where it ends, so the reader needs no end of input.
struct ReadRequest {
    QString path;
    QString table;
    int cpuSeconds = ReaderCpuSeconds; // the reader's limit of processor time for this read
};
QByteArray encodeRequest(const ReadRequest &request);
// nullopt until `bytes` holds one whole, well-formed request.
std::optional<ReadRequest> decodeRequest(const QByteArray &bytes);

// Writes all of `bytes` to `fd`, as far as the other end takes them.
bool writeAll(int fd, const QByteArray &bytes);

QString shownName(const QString &path);
ReadResult readFailure(const QString &text);
// The damaged-file warning, with `detail` saying what is broken.
ReadResult damagedFile(const QString &path, const QString &detail);
// A read stopped by the back-stop after `seconds`.
ReadResult unfinishedRead(const QString &path, int seconds);
// A reader ended by another program before it finished.
ReadResult interruptedRead(const QString &path);
// A file another program held, or kept changing, so that it could not be read now.
ReadResult inUseRead(const QString &path);

} // namespace mirelda::notesdb
