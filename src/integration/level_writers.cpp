#include "integration/level_writers.h"

#include <array>
#include <exception>
#include <functional>
#include <thread>

#include "core/commit_journal.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "integration/deferred_feedback.h"
#include "integration/stop_run.h"
#include "integration/theater_levels.h"
#include "terrain_files/apply_record.h"
#include "terrain_files/level_files.h"

namespace tessaret {

namespace {

constexpr const char* kResolutionNames[kLevelCount] = {"250m", "500m", "1km", "2km", "4km", "8km"};

void Show(Feedback& fb, const std::string& text) { fb.status(text); }

// The new files of the six levels, each written on a thread of its own.
// wait(k) gives level k's feedback to the run's feedback and then its file
// or its error. Every writer has ended when the object goes.
class LevelWriters {
 public:
  // More threads than this for one file only queue on its lock; the
  // smaller files need fewer.
  static constexpr int kThreads[kLevelCount] = {8, 4, 2, 1, 1, 1};

  void start(int k, std::function<NewFileBeside(Feedback&, int threads)> write) {
    Slot& slot = slots_[k];
    slot.thread = std::jthread([&slot, k, write = std::move(write)] {
      try {
        slot.file = write(slot.fb, kThreads[k]);
      } catch (...) {
        slot.error = std::current_exception();
        return;
      }
      // The flush starts at once rather than when the levels before are
      // written; a failure counts where the commit's flush would count it.
      try {
        slot.file.flush();
      } catch (...) {
        slot.flushError = std::current_exception();
      }
    });
  }

  // The first flush failure in level order, as the commit would raise it.
  void rethrowFlushFailure() const {
    for (const Slot& slot : slots_)
      if (slot.flushError) std::rethrow_exception(slot.flushError);
  }

  NewFileBeside wait(int k, Feedback& fb) {
    Slot& slot = slots_[k];
    slot.thread.join();
    slot.fb.replay(fb);
    if (slot.error) std::rethrow_exception(slot.error);
    return std::move(slot.file);
  }

 private:
  struct Slot {
    DeferredFeedback fb;
    NewFileBeside file;
    std::exception_ptr error, flushError;
    std::jthread thread;  // last: joined before the rest goes
  };
  std::array<Slot, kLevelCount> slots_;
};

// Level 0 from the current grid, then the five halvings, one after another
// as the run's feedback tells: each level written and its flush started
// before the next grid is built. The straightforward form of WriteLevels.
void WriteLevelsInTurn(IntegrateContext& ctx, const std::vector<std::string>& theater, uint32_t n0,
                       const std::function<std::string(int)>& backup, CommitQueue& commits) {
  Feedback& fb = ctx.fb;
  const bool skipFlat = ctx.options.skipFlatSegments;
  Show(fb, "Writing L0 elevations and normals...");
  commits.add(WriteLevelBeside(ctx.paths.native(LevelPath(theater, 0)), ctx.paths.native(OffsetPath(theater, 0)),
                               ctx.mesh.grid, int(n0), skipFlat, fb),
              backup(0));
  fb.overallStep();
  TSrtmGrid level;
  for (int k = 1; k < kLevelCount; ++k) {
    fb.log(LevelName(k));
    Show(fb, std::string("Resampling to ") + kResolutionNames[k] + " grid...");
    TSrtmGrid next = HalveGrid(k == 1 ? ctx.mesh.grid : level);
    if (k == 1) ctx.mesh.grid.clear();
    level = std::move(next);
    fb.overallStep();
    Show(fb, "Writing " + LevelName(k) + " elevations and normals...");
    commits.add(WriteLevelBeside(ctx.paths.native(LevelPath(theater, k)), ctx.paths.native(OffsetPath(theater, k)),
                                 level, int(LevelSize(n0, k)), skipFlat, fb),
                backup(k));
    fb.overallStep();
  }
}

// The same files and the same feedback as WriteLevelsInTurn, but the six
// files are written at the same time, each with its own lock: every grid is
// built first (a halving needs only the grid above), each writer starting
// as soon as its grid is there, and the feedback of each level is given in
// level order once that level and those before it are written.
void WriteLevelsTogether(IntegrateContext& ctx, const std::vector<std::string>& theater, uint32_t n0,
                         const std::function<std::string(int)>& backup, CommitQueue& commits) {
  Feedback& fb = ctx.fb;
  const bool skipFlat = ctx.options.skipFlatSegments;
  std::array<TSrtmGrid, kLevelCount> grids;  // grids[0] stays empty: level 0 is the mesh itself
  Show(fb, "Writing L0 elevations and normals...");
  {
    LevelWriters writers;  // declared after the grids, so that it ends first
    auto startLevel = [&](int k, const TSrtmGrid* grid) {
      writers.start(k, [&, k, grid](Feedback& levelFb, int threads) {
        return WriteLevelBeside(ctx.paths.native(LevelPath(theater, k)), ctx.paths.native(OffsetPath(theater, k)), *grid,
                                int(LevelSize(n0, k)), skipFlat, levelFb, threads);
      });
    };
    startLevel(0, &ctx.mesh.grid);
    for (int k = 1; k < kLevelCount; ++k) {
      grids[k] = HalveGrid(k == 1 ? ctx.mesh.grid : grids[k - 1]);
      startLevel(k, &grids[k]);
    }
    commits.add(writers.wait(0, fb), backup(0));
    fb.overallStep();
    for (int k = 1; k < kLevelCount; ++k) {
      fb.log(LevelName(k));
      Show(fb, std::string("Resampling to ") + kResolutionNames[k] + " grid...");
      fb.overallStep();
      Show(fb, "Writing " + LevelName(k) + " elevations and normals...");
      commits.add(writers.wait(k, fb), backup(k));
      fb.overallStep();
    }
    writers.rethrowFlushFailure();
  }
  ctx.mesh.grid.clear();
}

// The six levels written, then put in place together once all are on
// disk, each old one given its backup name first where it has none.
void WriteLevels(IntegrateContext& ctx, const std::vector<std::string>& theater, uint32_t n0) {
  CommitQueue commits;
  auto backup = [&](int k) {
    return ctx.levelBackups == LevelBackups::None ? std::string()
                                                  : ctx.paths.native(LevelBackupPath(ctx.paths, k)).filename().string();
  };
  if (ctx.levelWriting == LevelWriting::InTurn) WriteLevelsInTurn(ctx, theater, n0, backup, commits);
  else WriteLevelsTogether(ctx, theater, n0, backup, commits);
  commits.finish();
  if (commits.backupsMade() > 0)
    ctx.fb.log("Backups made of " + IntToStr(commits.backupsMade()) + " level files before they were replaced");
}

}  // namespace

void WriteLevelsAllOrNothing(IntegrateContext& ctx, const std::vector<std::string>& theater, uint32_t n0,
                             const std::optional<std::string>& previousRecord) {
  auto putBack = [&] {
    if (!previousRecord) return;
    try {
      WriteApplyRecordText(ctx.paths.native(ctx.paths.TerrainDir), *previousRecord);
    } catch (const FileError& e) {
      ctx.fb.log(ErrorReport(e));
    }
  };
  try {
    WriteLevels(ctx, theater, n0);
  } catch (const CommitInterrupted& e) {
    StopRun(ctx.fb, ErrorReport(e));
  } catch (const FileError& e) {
    putBack();
    StopRun(ctx.fb, ErrorReport(e) + " " + Unchanged(ctx));
  } catch (...) {
    putBack();
    throw;
  }
}

}  // namespace tessaret
