#include "installer/backups.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "platform/files.h"

namespace tessaret {

std::vector<BackedUpFile> BackedUpFiles(const Paths& paths) {
  std::vector<BackedUpFile> files;
  for (int level = 0; level <= 5; ++level) {
    const std::string name = "THEATER.L" + std::to_string(level);
    files.push_back({paths.TerrainDir + name, paths.TerrainDir + "backup" + name});
  }
  const std::string save = paths.F4Dir + "\\campaign\\save\\";
  files.push_back({save + "KOREA.THR", save + "backupKOREA.THR"});
  files.push_back({paths.TerrainDir + "THEATER.MEA", paths.TerrainDir + "backupTHEATER.MEA"});
  return files;
}

void MakeBackupsBeforeFirstApply(const Paths& paths, Feedback& fb) {
  const fs::path marker = paths.native(paths.TerrainDir + kInstalledMarker);
  if (FileExists(marker)) return;
  for (const BackedUpFile& f : BackedUpFiles(paths)) {
    const fs::path current = paths.native(f.current);
    const fs::path backup = paths.native(f.backup);
    if (!FileExists(current) || FileExists(backup)) continue;
    // Without its backup a file could never be restored: stop before Apply
    // changes anything.
    if (!CopyFileTo(current, backup, /*failIfExists=*/true))
      throw FileError("copy", current.string(), "the backup " + backup.string() + " could not be written");
    fb.log("Backup made: " + f.backup);
  }
  WriteFileAtomic(marker, std::string());
}

}  // namespace tessaret
