// The look at the backups and the level files before Apply or Unapply uses
// them: names that only look like backups, and level files the game has
// replaced since the last Apply; and the record the Apply leaves of what it
// installed.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "core/feedback.h"
#include "core/paths.h"
#include "installer/backups.h"
#include "installer/installed_record.h"

namespace tessaret {

// What ReviewBackups found: the level files (Windows-style current paths)
// that the game has replaced since the last Apply, now the theater's
// originals, with no backup.
struct BackupReview {
  std::set<std::string> gameOriginals;
  std::optional<InstalledRecord> record;  // the record of the last Apply, when it describes this theater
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

// While an Apply may change the level files, the record of the last one is
// taken away: a run cut short then leaves no record of files that are no
// longer there (which would make its own files look like the game's). When
// the run ends with the level files still as the record says (it stopped
// before changing them), the record is put back.
class RecordAside {
 public:
  RecordAside(const Paths& paths, std::optional<InstalledRecord> record);
  ~RecordAside();
  RecordAside(const RecordAside&) = delete;
  RecordAside& operator=(const RecordAside&) = delete;

 private:
  const Paths& paths_;
  std::optional<InstalledRecord> record_;
};

}  // namespace tessaret
