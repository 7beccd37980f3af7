#include "installer/unapply.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "state/session.h"
#include "installer/startup.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "platform/files.h"

namespace tessaret {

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
