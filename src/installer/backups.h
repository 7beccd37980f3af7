// Backups of the theater's terrain before the first Apply: the files that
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

// Before the first Apply on a theater (no marker in TerrainDir): copies
// "THEATER.L0" … "THEATER.L5", the campaign save and "THEATER.MEA" to their
// backup names where those do not exist yet, then creates the marker. With
// the marker present nothing happens, so the first backups are kept.
void MakeBackupsBeforeFirstApply(const Paths& paths, Feedback& fb);

}  // namespace tessaret
