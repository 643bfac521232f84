// The read of one table through libmdb and our own page reading, in the calling process. Only
// the notes reader program calls it: a damaged file can crash libmdb or keep it reading forever.
#pragma once

#include "mirelda/notesdb/MdbReader.h"

namespace mirelda::notesdb {

// The room libmdb is given for a value of a memo, OLE or binary column: large enough for any
// note a user types; libmdb cuts a longer value to this size.
constexpr size_t LongBindSize = 256 * 1024;

ReadResult readTableInProcess(const QString &path, const QString &table);

} // namespace mirelda::notesdb
