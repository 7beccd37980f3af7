// The look at the backups and the level files before Apply or Unapply uses
// them: names that only look like backups, and level files the game has
// replaced since the last Apply; and the record the Apply leaves of what it
// installed.
#pragma once

#include <set>
#include <string>

#include "core/feedback.h"
#include "core/paths.h"
#include "installer/backups.h"

namespace tessaret {

// What ReviewBackups found: the level files (Windows-style current paths)
// that the game has replaced since the last Apply, now the theater's
// originals, with no backup.
struct BackupReview {
  std::set<std::string> gameOriginals;
};

// Run before Apply and Unapply touch anything. A name of BackedUpFiles'
// backups that holds something else than the backup (a folder, a link, a
// FIFO, a file of the wrong size) is moved to a new name with a log line, so
// that it is neither restored nor kept as the backup; the current file is
// then backed up afresh by Apply. With the record of the last Apply, a level
// file that is neither what it installed nor its backup is the game's new
// original (an update, a reinstall, a file check): its old backup is kept
// under a dated name, and the log says so.
BackupReview ReviewBackups(const Paths& paths, Feedback& fb);

// Records what the Apply has put in place: size and hash of each level
// file, and the sizes of their backups ("tessaret-installed.ini").
void RecordInstalledFiles(const Paths& paths);

}  // namespace tessaret
