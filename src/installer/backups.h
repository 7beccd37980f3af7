// Backups of the theater's files before Apply changes them: the files that
// Unapply puts back, and the marker that says they exist.
#pragma once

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

}  // namespace tessaret
