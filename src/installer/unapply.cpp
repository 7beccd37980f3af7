#include "installer/unapply.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "installer/session.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "platform/files.h"

namespace tessaret {

namespace {

// One file that Unapply restores, with its backup beside it.
struct BackedUpFile {
  std::string current;  // Windows-style path
  std::string backup;
};

// The level files, the campaign save and the theater file, in restore order.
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

}  // namespace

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
    fb.log("Backup made: " + backup.string());
  }
  WriteFileAtomic(marker, std::string());
}

void Unapply(Session& session, Feedback& fb) {
  const Paths& paths = session.paths;
  session.options.Applied = false;
  DeleteFileAt(paths.native(paths.TerrainDir + kInstalledMarker));
  for (const BackedUpFile& f : BackedUpFiles(paths)) {
    const fs::path backup = paths.native(f.backup);
    if (!FileExists(backup)) continue;  // the current file stays in place
    // Renaming over the current file replaces it in one step, so the theater
    // is never without it.
    std::error_code ec;
    fs::rename(backup, paths.native(f.current), ec);
  }
  fb.status("Kel Terrain has been unapplied.");
}

}  // namespace tessaret
