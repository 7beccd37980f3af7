#include "installer/unapply.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "installer/session.h"
#include "installer/startup.h"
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

UnapplyOutcome Unapply(Session& session, Feedback& fb) {
  const Paths& paths = session.paths;
  session.options.Applied = false;
  int found = 0, failed = 0;
  for (const BackedUpFile& f : BackedUpFiles(paths)) {
    const fs::path backup = paths.native(f.backup);
    if (!FileExists(backup)) continue;  // the current file stays in place
    ++found;
    // Renaming over the current file replaces it in one step, so the theater
    // is never without it.
    const fs::path current = paths.native(f.current);
    std::error_code ec;
    fs::rename(backup, current, ec);
    if (!ec) continue;
    ++failed;
    const std::string text = "Could not restore " + current.string() + " from " + backup.string() + ": " +
                             ec.message() + ". The backup stays where it is.";
    fb.log(text);
    fb.message(text, kAppTitle);
  }
  if (found == 0) {
    const std::string text = "Nothing was restored: no backup files (backupTHEATER.L0 ... backupTHEATER.L5, "
                             "backupTHEATER.MEA, backupKOREA.THR) were found beside the theater's files in " +
                             paths.native(paths.TerrainDir).string() + ".";
    fb.log(text);
    fb.message(text, kAppTitle);
    fb.status("Nothing was restored.");
    return UnapplyOutcome::NothingFound;
  }
  if (failed > 0) {
    fb.status("The terrain could not be unapplied: " + std::to_string(failed) + " of " + std::to_string(found) +
              " files were not restored.");
    return UnapplyOutcome::Incomplete;
  }
  const fs::path marker = paths.native(paths.TerrainDir + kInstalledMarker);
  std::error_code ec;
  if (!fs::remove(marker, ec) && ec) {
    const std::string text = "The terrain was restored, but the marker " + marker.string() +
                             " could not be removed: " + ec.message() + ".";
    fb.log(text);
    fb.message(text, kAppTitle);
  }
  fb.status("Kel Terrain has been unapplied.");
  return UnapplyOutcome::Restored;
}

}  // namespace tessaret
