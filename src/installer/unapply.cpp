#include "installer/unapply.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "installer/backup_review.h"
#include "installer/installed_record.h"
#include "state/session.h"
#include "installer/startup.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "integration/integrate.h"
#include "platform/files.h"
#include "terrain_files/apply_record.h"

namespace tessaret {

namespace {

void Tell(Feedback& fb, const std::string& text) {
  fb.log(text);
  fb.message(text, kAppTitle);
}

// The level files whose backup is missing though they need one: every
// level file there is, save those the game has replaced since the Apply.
std::vector<std::string> MissingLevelBackups(const Paths& paths, const std::vector<BackedUpFile>& files,
                                             const BackupReview& review) {
  std::vector<std::string> missing;
  for (int k = 0; k < kLevelCount; ++k) {
    const BackedUpFile& f = files[std::size_t(k)];
    if (!FileExists(paths.native(f.backup)) && FileExists(paths.native(f.current)) && !review.gameOriginals.count(f.current))
      missing.push_back(paths.native(f.backup).string());
  }
  return missing;
}

}  // namespace

UnapplyOutcome Unapply(Session& session, Feedback& fb) {
  const Paths& paths = session.paths;
  session.options.Applied = false;
  const BackupReview review = ReviewBackups(paths, fb);
  const std::vector<BackedUpFile> files = BackedUpFiles(paths);
  int found = 0, failed = 0;
  for (const BackedUpFile& f : files) found += FileExists(paths.native(f.backup));
  const std::vector<std::string> missing = MissingLevelBackups(paths, files, review);
  if (found > 0 && !missing.empty()) {
    // Putting back the others would leave the theater with levels of two terrains.
    std::string names;
    for (const std::string& m : missing) names += (names.empty() ? "" : ", ") + m;
    Tell(fb, "Nothing was restored: the backup " + names + (missing.size() == 1 ? " is" : " are") +
                 " missing, and restoring the other level files without it would leave a theater of mixed terrain. "
                 "Put the missing backup back, or run the Apply again.");
    fb.status("Nothing was restored.");
    return UnapplyOutcome::Incomplete;
  }
  for (const BackedUpFile& f : files) {
    const fs::path backup = paths.native(f.backup);
    if (!FileExists(backup)) continue;  // the current file stays in place
    // Renaming over the current file replaces it in one step, so the theater
    // is never without it.
    const fs::path current = paths.native(f.current);
    std::error_code ec;
    fs::rename(backup, current, ec);
    if (!ec) continue;
    ++failed;
    Tell(fb, "Could not restore " + current.string() + " from " + backup.string() + ": " + ec.message() +
                 ". The backup stays where it is.");
  }
  if (found == 0 && review.gameOriginals.empty()) {
    Tell(fb, "Nothing was restored: no backup files (backupTHEATER.L0 ... backupTHEATER.L5, "
             "backupTHEATER.MEA, backupKOREA.THR) were found beside the theater's files in " +
                 paths.native(paths.TerrainDir).string() + ".");
    fb.status("Nothing was restored.");
    return UnapplyOutcome::NothingFound;
  }
  // The switches of the last Apply no longer describe the restored levels.
  try {
    RemoveApplyRecord(paths.native(paths.TerrainDir));
  } catch (const FileError& e) {
    fb.log(ErrorReport(e));
  }
  if (failed > 0) {
    const std::string text = "The terrain could not be unapplied: " + std::to_string(failed) + " of " +
                             std::to_string(found) + " files were not restored.";
    Tell(fb, text);
    fb.status(text);
    return UnapplyOutcome::Incomplete;
  }
  const fs::path marker = paths.native(paths.TerrainDir + kInstalledMarker);
  RemoveInstalledRecord(paths.native(paths.TerrainDir));
  std::error_code ec;
  if (!fs::remove(marker, ec) && ec)
    Tell(fb, "The terrain was restored, but the marker " + marker.string() + " could not be removed: " + ec.message() + ".");
  fb.status("Kel Terrain has been unapplied.");
  return UnapplyOutcome::Restored;
}

}  // namespace tessaret
