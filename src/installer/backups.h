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

// Copies the campaign save and "THEATER.MEA" to their backup names where
// those do not exist yet. Apply does not replace these two itself, but the
// external tools may change them, so with tools this runs before they do.
// (The level files get their backups as Integrate replaces them.) A copy
// that fails raises FileError with the system's reason, before anything
// else has changed.
void BackUpSaveAndTheaterFile(const Paths& paths, Feedback& fb);

// Creates the marker once every file of BackedUpFiles that exists has its
// backup, that is after Apply has replaced the level files; otherwise logs
// which backup is missing and leaves the marker out, so that the next Apply
// still makes it. Returns whether the marker is there.
bool WriteInstalledMarker(const Paths& paths, Feedback& fb);

}  // namespace tessaret
