#include "installer/apply_run.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include "installer/backup_review.h"
#include "installer/backups.h"
#include "installer/external_tools.h"
#include "installer/installed_record.h"
#include "installer/startup.h"
#include "core/errors.h"
#include "integration/integrate.h"
#include "platform/files.h"

namespace tessaret {

namespace {

// The unsigned char matters: tolower is undefined for negative values, which a plain char can hold
// for non-ASCII letters.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

void Pause(const RunOptions& options, int milliseconds) {
  if (!options.noWait) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The backups of the campaign save and "THEATER.MEA", made once the new
// level files are in place: a failure (a full disk) says so, and that the
// terrain is installed without them.
void BackUpSaveAndTheaterFile(Session& session, Feedback& fb) {
  try {
    CopyBackupsWhereMissing(session.paths, BackupCopies::SaveAndTheaterFileOnly, fb);
  } catch (const FileError& e) {
    const std::string text = ErrorReport(e) + ". The new terrain is in place in all six level files, and their "
                             "backups are kept; Unapply cannot restore this file until its backup is made by a "
                             "later Apply.";
    fb.log(text);
    fb.message(text, kAppTitle);
    session.failedSteps.push_back("backup of " + e.path());
  }
}

// The record of what was installed; without it the next run cannot tell
// a game update, which the log says, but the terrain is in place.
void RecordTheInstalledFiles(const Paths& paths, Feedback& fb) {
  try {
    RecordInstalledFiles(paths);
  } catch (const FileError& e) {
    // A record of an earlier Apply would make this one's files look like
    // the game's.
    RemoveInstalledRecord(paths.native(paths.TerrainDir));
    fb.log(ErrorReport(e) + ". The new terrain is in place; without this record the next run takes the level files "
           "for the Apply's own.");
  }
}

}  // namespace

// Twelve fixed steps plus one for each tool switched on, so both tools give 14. A new optional
// step with its own overallStep must be counted here too.
int64_t ApplyProgressMaximum(const RunOptions& options) {
  return 12 + (options.SptInstall ? 1 : 0) + (options.TexCompress ? 1 : 0);
}

ApplyOutcome ApplySequence(Session& session, Feedback& fb) {
  const RunOptions& o = session.options;
  fb.log("Apply(" + session.paths.shown(session.paths.TerrainDir + "THEATER.L2") + ")");
  fb.log("not ZOV");
  const int64_t overallMax = ApplyProgressMaximum(o);
  if (o.SptInstall) fb.log("sptinstall");
  if (o.TexCompress) fb.log("texcompress");
  fb.overall(overallMax);
  const Paths& paths = session.paths;
  if (!DirectoryExists(paths.native(paths.TerrainDir))) {
    const std::string text = "ERROR: " + paths.F4Dir + " holds no theater: its terrain folder " + paths.TerrainDir +
                             " does not exist. Nothing has been changed.";
    fb.log(text);
    fb.message(text, kAppTitle);
    return ApplyOutcome::EarlyReturn;
  }
  // Names that only look like backups are moved away, and level files the
  // game has replaced since the last Apply become the new originals.
  BackupReview review;
  try {
    review = ReviewBackups(paths, fb);
  } catch (const FileError& e) {
    throw FileError(e.action(), e.path(), e.reason() + ". Nothing has been changed");
  }
  const RecordAside recordAside(paths, std::move(review.record));
  // Unapply needs the theater as it was before Apply, before the texture
  // pack or the terrain builder change any of it; without them the level
  // files get their backups as they are replaced.
  const bool toolsRun = o.BalkansUpdate || o.SptInstall || o.TexCompress;
  if (toolsRun) CopyBackupsWhereMissing(paths, BackupCopies::LevelFilesToo, fb);

  if (o.BalkansUpdate) {
    fb.log("BalkansHitiles");
    InstallBalkansHiTiles(session, fb);  // runs the two tools itself when their switches are set
  } else {
    if (o.SptInstall) {
      fb.log("SPTinstall2");
      RunSptInstall(session, fb);
      fb.overallStep();
    }
    if (o.TexCompress) {
      fb.log("TexCompress2");
      CompressTextures(session, fb);
      fb.overallStep();
    }
  }

  fb.log("start kelm");
  IntegrateContext ctx{session.paths, session.options, session.mesh, session.terrainTypes, session.objectives,
                       session.numberFormat, fb, overallMax, LevelBackups::WhereMissing, toolsRun};
  ctx.objectiveSkips = &session.objectiveSkips;
  if (Integrate(ctx) == IntegrateOutcome::EarlyReturn) return ApplyOutcome::EarlyReturn;
  RecordTheInstalledFiles(paths, fb);
  // The marker stands for the backups: written only once they all exist.
  if (!toolsRun) BackUpSaveAndTheaterFile(session, fb);
  WriteInstalledMarker(paths, fb);
  FinishApply(session, fb);
  return ApplyOutcome::Finished;
}

// Marks the session as applied, resets the overall bar and tells whether the run is automatic.
// ApplySequence ignores that result.
bool FinishApply(Session& session, Feedback& fb) {
  session.options.Applied = true;
  fb.overallPosition(0);
  // Looks at arguments 1 to 3 only and ignores case, so "-AUTO" counts too. Only this argument
  // brings the two-second pause; AutoMode alone returns true at once.
  for (std::size_t position = 1; position <= 3; ++position)
    if (Lower(session.options.argument(position)) == "-auto") {
      fb.pumpEvents();  // repaint before the pause
      Pause(session.options, 2000);
      return true;
    }
  return session.options.AutoMode;
}

// Reports failure as an outcome, with a log entry and a message except for SilentAbort, which
// stays quiet. Nothing is rolled back here: files changed before the failure stay changed.
ApplyOutcome RunApply(Session& session, Feedback& fb) {
  try {
    return ApplySequence(session, fb);
  } catch (const SilentAbort&) {
    return ApplyOutcome::Failed;
  } catch (const std::exception& e) {
    fb.log(ErrorReport(e));
    fb.message(ErrorReport(e), kAppTitle);
    return ApplyOutcome::Failed;
  }
}

}  // namespace tessaret
