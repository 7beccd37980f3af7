/*
 * Pairs theater files with their backup names in one ordered list, which both the copying and the
 * marker check walk, so an entry added there takes part in both.
 */
#include "installer/backups.h"

#include <system_error>

#include "core/file_io.h"
#include "integration/integrate.h"
#include "platform/files.h"

namespace tessaret {

std::vector<BackedUpFile> BackedUpFiles(const Paths& paths) {
  std::vector<BackedUpFile> files;
  for (int level = 0; level < kLevelCount; ++level)
    files.push_back({paths.TerrainDir + "THEATER.L" + std::to_string(level), LevelBackupPath(paths, level)});
  const std::string save = paths.F4Dir + "\\campaign\\save\\";
  files.push_back({save + "KOREA.THR", save + "backupKOREA.THR"});
  files.push_back({paths.TerrainDir + "THEATER.MEA", paths.TerrainDir + "backupTHEATER.MEA"});
  return files;
}

void CopyBackupsWhereMissing(const Paths& paths, BackupCopies which, Feedback& fb) {
  const std::vector<BackedUpFile> files = BackedUpFiles(paths);
  // Relies on the level files coming first in the list: with six levels, SaveAndTheaterFileOnly
  // starts at index 6, KOREA.THR.
  const std::size_t first = which == BackupCopies::LevelFilesToo ? 0 : kLevelCount;
  for (auto f = files.begin() + std::ptrdiff_t(first); f != files.end(); ++f) {
    const fs::path current = paths.native(f->current), backup = paths.native(f->backup);
    std::error_code ec;
    // An existing backup is kept, since a later run could copy an already changed file over it;
    // symlink_status makes even a dangling link count as existing.
    if (!FileExists(current) || fs::exists(fs::symlink_status(backup, ec))) continue;
    CopyFileNew(current, backup);
    fb.log("Backup made: " + f->backup);
  }
}

bool WriteInstalledMarker(const Paths& paths, Feedback& fb) {
  const fs::path marker = paths.native(paths.TerrainDir + kInstalledMarker);
  // A marker already there settles the result without checking the backups again.
  if (FileExists(marker)) return true;
  for (const BackedUpFile& f : BackedUpFiles(paths))
    if (FileExists(paths.native(f.current)) && !FileExists(paths.native(f.backup))) {
      fb.log(f.current + " has no backup " + f.backup + "; " + kInstalledMarker + " is not written");
      return false;
    }
  // Empty, as only the marker's existence is tested above.
  WriteFileAtomic(marker, std::string());
  return true;
}

}  // namespace tessaret
