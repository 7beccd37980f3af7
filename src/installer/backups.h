// Backups of the theater's files before Apply changes them: the files that
// Unapply puts back, and the marker that says they exist.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/paths.h"

namespace tessaret {

// The installation marker, in TerrainDir.
inline constexpr const char* kInstalledMarker = "KelmInstalledDoNotDelete";

// One file that Unapply restores, with its backup beside it.
struct BackedUpFile {
  std::string current;  // Windows-style path
  std::string backup;
};

// The level files, the campaign save and the theater file, in restore order.
std::vector<BackedUpFile> BackedUpFiles(const Paths& paths);

// Which backups CopyBackupsWhereMissing makes.
enum class BackupCopies {
  // The six level files too: before external tools, which may change them
  // (the texture pack brings its own THEATER.L2).
  LevelFilesToo,
  // The campaign save and "THEATER.MEA" only: Apply does not replace these
  // itself, and the level files get their backups as Integrate replaces
  // them, by a new name for each old file rather than a copy.
  SaveAndTheaterFileOnly,
};

// Copies the files of BackedUpFiles (as `which` says) to their backup
// names where those do not exist yet. A copy that fails raises FileError
// with the system's reason; the copies made stay, each complete.
void CopyBackupsWhereMissing(const Paths& paths, BackupCopies which, Feedback& fb);

// Creates the marker once every file of BackedUpFiles that exists has its
// backup, that is after Apply has replaced the level files; otherwise logs
// which backup is missing and leaves the marker out, so that the next Apply
// still makes it. Returns whether the marker is there.
bool WriteInstalledMarker(const Paths& paths, Feedback& fb);

// What ReviewBackups found: the level files (Windows-style current paths)
// that the game has replaced since the last Apply, now the theater's
// originals, with no backup.
struct BackupReview {
  std::set<std::string> gameOriginals;
};

// Run before Apply and Unapply touch anything. A name of BackedUpFiles'
// backups that holds something else than the backup (a folder, a link, a
// FIFO, a file of the wrong size) is moved to a new name with a log line, so
// that it is neither restored nor kept as the backup; the current file is
// then backed up afresh by Apply. With the record of the last Apply, a level
// file that is neither what it installed nor its backup is the game's new
// original (an update, a reinstall, a file check): its old backup is kept
// under a dated name, and the log says so.
BackupReview ReviewBackups(const Paths& paths, Feedback& fb);

// Records what the Apply has put in place: size and hash of each level
// file, and the sizes of their backups ("tessaret-installed.ini").
void RecordInstalledFiles(const Paths& paths);

}  // namespace tessaret
