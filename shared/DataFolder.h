// The one folder that holds every shared file of the suite.
#pragma once

#include <QString>

namespace DataFolder {

// The folder itself: $MIRELDA_DATA_DIR when set, else ~/.local/share/mirelda.
// It is created when missing; a folder that cannot be made ends the program with a message.
QString root();

// Maps a fixed Windows path, "C:\Program Files\NAME" (in either spelling of the folder),
// onto NAME in the data folder. A file that already exists under another letter case is
// taken as the same file, since the names compare without regard to case.
QString resolve(const QString& windowsPath);

} // namespace DataFolder
