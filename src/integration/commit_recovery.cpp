/*
 * Brings the theater's level files back to a known state after a run that was stopped while
 * replacing them, then clears away unfinished files. RecoverInterruptedCommit lets
 * RecoverCommitJournal finish or undo the change, logs the result in words through RecoveryReport,
 * and only then sweeps the folders. A journal that cannot be read ends the call with an exception
 * before the sweep, so the leftovers stay for whoever sorts the files out by hand.
 */
#include "integration/commit_recovery.h"

#include <algorithm>

#include "core/commit_journal.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/numbers.h"
#include "integration/theater_levels.h"

namespace tessaret {

namespace fs = std::filesystem;

namespace {

std::string JoinNames(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// What the recovery of a journal found and did, for the log.
std::string RecoveryReport(const CommitRecovery& r) {
  const std::string total = IntToStr(int64_t(r.targets.size()));
  std::string text = "An earlier run was stopped while it replaced the level files (" + JoinNames(r.targets) + "): ";
  // Completed forward: with 6 targets, 2 already done and 4 completed, the text reads "2 of 6 were
  // new; the other 4 have now been put in place". With completed at 0, only the journal was left
  // to remove.
  if (!r.wentBack)
    return text + (r.completed == 0 ? "all " + total + " were new already, and its journal has been removed."
                                    : IntToStr(r.alreadyDone) + " of " + total + " were new; the other " +
                                          IntToStr(r.completed) + " have now been put in place from its complete new "
                                          "files, so the theater holds that run's terrain throughout.");
  // Went back: each count covers a different group of targets, those never replaced, those
  // restored from backup, and those in stillNew. One name in stillNew is enough for the theater to
  // be reported as mixed.
  text += "the new files of " + JoinNames(r.lost) + " were gone, so that change could not be completed. " +
          IntToStr(r.notReplaced) + " of " + total + " level files were still the old ones";
  text += r.restored > 0 ? " and the " + IntToStr(r.restored) + " already replaced have been put back from their backups"
                         : "";
  if (r.stillNew.empty()) return text + ": the theater holds the terrain from before that run throughout.";
  return text + "; " + JoinNames(r.stillNew) + " had no backup to go back to and hold that run's terrain, so the "
                "theater is mixed: run the Apply again to make it whole.";
}

// The names of the level files, whose leftovers of older versions
// ("THEATER.L0.tmp-<pid>") are removed with those of this one.
std::vector<std::string> LevelFileNames() {
  std::vector<std::string> names;
  for (int k = 0; k < kLevelCount; ++k) names.push_back("THEATER.L" + IntToStr(k));
  return names;
}

}  // namespace

void RecoverInterruptedCommit(const Paths& paths, Feedback& fb) {
  if (paths.TerrainDir.empty()) return;  // no theater found
  CommitRecovery r;
  try {
    r = RecoverCommitJournal(paths.native(paths.TerrainDir));
  } catch (const FileError& e) {
    // The action and path of the error are kept and only its reason grows, so the user sees the
    // system's cause first and then how to get past the journal.
    const fs::path journal = paths.native(paths.TerrainDir) / kCommitJournalName;
    throw FileError(e.action(), e.path(),
                    e.reason() + ". A journal at this name tells how an earlier run left the level files; nothing "
                                 "is done while it cannot be read, so that no level file is changed on a guess. Look "
                                 "at the level files (or put their backups back by hand), then move " +
                                 journal.string() + " out of the terrain folder and run again");
  }
  // Without a journal nothing is logged here, but the sweep below still runs, since a run can also
  // stop while writing other files.
  if (r.found) {
    fb.log(RecoveryReport(r));
    if (r.backupsMade > 0) fb.log("Backups made of " + IntToStr(r.backupsMade) + " level files before they were replaced");
  }
  // Every folder that the installer or its steps write a file into.
  std::vector<std::string> folders = {paths.TerrainDir, paths.TheaterDir, paths.TextureDir,
                                      paths.F4Dir + "\\campaign\\save\\", paths.ExeDir + "objectives\\",
                                      paths.ExeDir + "terrain\\"};
  std::vector<fs::path> seen;
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    const fs::path native = paths.native(folder);
    // Two settings can lead to the same native folder; comparing the converted paths sweeps it
    // once.
    if (std::find(seen.begin(), seen.end(), native) != seen.end()) continue;
    seen.push_back(native);
    // Only the terrain folder gets the level names; elsewhere the list is empty, so no file is
    // removed there on account of an older level file name.
    const bool terrain = native == paths.native(paths.TerrainDir);
    for (const std::string& name : RemoveLeftoverFiles(native, terrain ? LevelFileNames() : std::vector<std::string>{}))
      fb.log("Removed the unfinished file " + name + " that a stopped run left in " + folder);
  }
}

}  // namespace tessaret
