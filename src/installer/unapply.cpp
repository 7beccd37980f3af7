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
