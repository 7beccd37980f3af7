#include "integration/integrate.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "core/commit_journal.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/parallel.h"
#include "integration/flat_water.h"
#include "integration/objective_relocation.h"
#include "integration/stop_run.h"
#include "integration/terrain_repair.h"
#include "integration/water_map.h"
#include "platform/files.h"
#include "platform/process.h"
#include "terrain_files/apply_record.h"
#include "terrain_files/level_files.h"
#include "terrain_files/mesh_files.h"
#include "terrain_files/texture_list.h"

namespace tessaret {

namespace {

constexpr const char* kTextureBinFile = "objectives\\texture.bin";
constexpr const char* kTextureTextFile = "objectives\\texture.txt";
constexpr const char* kResolutionNames[kLevelCount] = {"250m", "500m", "1km", "2km", "4km", "8km"};
// The size labels of the "FileSize..." lines, in the order of the paths.
constexpr const char* kSizeLabels[13] = {"LO: ", "OO: ", "L1: ", "O1: ", "L2: ", "O2: ", "L3: ",
                                         "O3: ", "L4: ", "O4: ", "L5: ", "O5: ", "raw: "};
constexpr uint32_t kTheaterGranule = 512;  // N0 must give whole segments at level 5

// "L0" … "L5".
std::string LevelName(int k) { return std::string{'L', char('0' + k)}; }

std::string LevelPath(const std::vector<std::string>& theater, int k) { return theater[2 * k]; }
std::string OffsetPath(const std::vector<std::string>& theater, int k) { return theater[2 * k + 1]; }

// Empty when the file opens for reading and writing, else the system's reason.
std::string OpenForReadWriteFailure(const fs::path& p) {
  const int fd = ::open(p.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  return {};
}

// What a stop before the first rename of a level file may truthfully say.
std::string Unchanged(const IntegrateContext& ctx) {
  return ctx.changedBefore ? "The level files have not been changed." : "Nothing has been changed.";
}

void Show(Feedback& fb, const std::string& text) { fb.status(text); }
void LogAndShow(Feedback& fb, const std::string& text) {
  fb.log(text);
  fb.status(text);
}
void ShowAndLog(Feedback& fb, const std::string& text) {
  fb.status(text);
  fb.log(text);
}

// Stops the run when the theater does not fit the mesh: N0 a positive
// multiple of 512, every offset file S_k x S_k entries, and every segment
// inside its level file. Runs before anything is written.
void CheckTheaterFits(const Paths& paths, const std::vector<std::string>& theater, const std::string& meshPath,
                      uint64_t meshSize, uint32_t n0, const std::string& unchanged, Feedback& fb) {
  if (n0 == 0 || n0 % kTheaterGranule != 0)
    StopRun(fb, "ERROR: " + paths.shown(meshPath) + " is a mesh of " + IntToStr(n0) + " posts per side; the theater needs a "
                "positive multiple of 512. " + unchanged);
  // Missing rows would be installed as ground at 0; a last row cut short is
  // the reader's file error.
  const uint64_t rowBytes = 2 * uint64_t(n0), body = meshSize - 8;
  if (body % rowBytes == 0 && body / rowBytes < n0)
    StopRun(fb, "ERROR: " + paths.shown(meshPath) + " holds " + IntToStr(int64_t(body / rowBytes)) + " rows of " + IntToStr(n0) +
                    " posts; a mesh of " + IntToStr(n0) + " posts per side needs " + IntToStr(n0) +
                    " rows. " + unchanged);
  for (int k = 0; k < kLevelCount; ++k) {
    const uint64_t s = LevelSegments(n0, k);
    const std::string offsetPath = OffsetPath(theater, k), levelPath = LevelPath(theater, k);
    const std::vector<uint8_t> offsets = ReadFileBytes(paths.native(offsetPath));
    if (offsets.size() != 4 * s * s)
      StopRun(fb, "ERROR: " + paths.shown(offsetPath) + " holds " + IntToStr(int64_t(offsets.size())) + " bytes (" +
                      IntToStr(int64_t(offsets.size() / 4)) + " segment entries), but the mesh of " + IntToStr(n0) +
                      " posts needs " + IntToStr(int64_t(4 * s * s)) + " bytes (" + IntToStr(int64_t(s)) + " x " +
                      IntToStr(int64_t(s)) + " entries). " + unchanged);
    const uint64_t levelSize = FileSizeOf(paths.native(levelPath));
    for (uint64_t i = 0; i < s * s; ++i) {
      const uint64_t u = GetU32(&offsets[4 * i]);
      if (u + kSegmentBytes > levelSize)
        StopRun(fb, "ERROR: " + paths.shown(offsetPath) + " entry " + IntToStr(int64_t(i)) + " names a segment at byte " +
                        IntToStr(int64_t(u)) + ", which does not fit in " + paths.shown(levelPath) + " (" +
                        IntToStr(int64_t(levelSize)) + " bytes). " + unchanged);
    }
  }
}

void LogLevelSizes(uint32_t n0, Feedback& fb) {
  for (int k = 0; k < kLevelCount; ++k) fb.log(LevelName(k) + " size: " + IntToStr(LevelSize(n0, k)));
  for (int k = 0; k < kLevelCount; ++k) fb.log(LevelName(k) + " segments: " + IntToStr(LevelSegments(n0, k)));
  fb.log("2");
}

// The feedback of work on a thread of its own (a level writer, a read
// ahead), kept to be given to the run's feedback later, on the run's
// thread, in the order it came. Such work asks nothing; a question here is
// a fault of the caller.
class DeferredFeedback : public Feedback {
 public:
  void status(const std::string& text) override { keepText(Kind::Status, text); }
  void detail(const std::string& text) override { keepText(Kind::Detail, text); }
  void log(const std::string& line) override { keepText(Kind::Log, line); }
  void stage(int64_t max) override { keep(Kind::Stage, max); }
  // A level writer gives a position for every segment: a run of them is
  // kept as one call over a list of numbers.
  void stagePosition(int64_t p) override {
    if (calls_.empty() || calls_.back().kind != Kind::StagePositions) keep(Kind::StagePositions, 0);
    ++calls_.back().number;
    positions_.push_back(p);
  }
  void overall(int64_t max) override { keep(Kind::Overall, max); }
  void overallPosition(int64_t p) override { keep(Kind::OverallPosition, p); }
  void overallStep() override { keep(Kind::OverallStep, 0); }
  void message(const std::string& text, const std::string& caption) override {
    keepText(Kind::Message, text);
    texts_.push_back(caption);
  }
  Answer confirm(const std::string&, QuestionKind) override {
    throw std::logic_error("work on a thread of its own cannot ask a question");
  }
  std::optional<std::string> chooseFile(const FileDialog&) override {
    throw std::logic_error("work on a thread of its own cannot show a file dialog");
  }
  void pumpEvents() override {}

  void replay(Feedback& fb) {
    std::size_t text = 0, position = 0;
    for (const Call& call : calls_) switch (call.kind) {
        case Kind::Status: fb.status(texts_[text++]); break;
        case Kind::Detail: fb.detail(texts_[text++]); break;
        case Kind::Log: fb.log(texts_[text++]); break;
        case Kind::Stage: fb.stage(call.number); break;
        case Kind::StagePositions:
          for (int64_t i = 0; i < call.number; ++i) fb.stagePosition(positions_[position++]);
          break;
        case Kind::Overall: fb.overall(call.number); break;
        case Kind::OverallPosition: fb.overallPosition(call.number); break;
        case Kind::OverallStep: fb.overallStep(); break;
        case Kind::Message:
          fb.message(texts_[text], texts_[text + 1]);
          text += 2;
          break;
      }
    calls_.clear();
    texts_.clear();
    positions_.clear();
  }

 private:
  enum class Kind : uint8_t { Status, Detail, Log, Stage, StagePositions, Overall, OverallPosition, OverallStep, Message };
  // `number`: the call's value; for StagePositions how many of positions_.
  // The texts of the calls are kept in texts_, in order.
  struct Call {
    Kind kind;
    int64_t number;
  };
  void keep(Kind kind, int64_t number) { calls_.push_back({kind, number}); }
  void keepText(Kind kind, const std::string& text) {
    keep(kind, 0);
    texts_.push_back(text);
  }
  std::vector<Call> calls_;
  std::vector<std::string> texts_;
  std::vector<int64_t> positions_;
};

// A read started on a thread of its own before the run needs it; take()
// gives its feedback to the run's feedback and then its result or its
// error, so that the run tells the same as when it reads at that point.
// The read only reads: a run that stops before take() has changed nothing
// more. The thread has ended when the object goes.
template <class T>
class ReadAhead {
 public:
  explicit ReadAhead(std::function<T(Feedback&)> read)
      : thread_([this, read = std::move(read)] {
          try {
            value_ = read(fb_);
          } catch (...) {
            error_ = std::current_exception();
          }
        }) {}

  T take(Feedback& fb) {
    thread_.join();
    fb_.replay(fb);
    if (error_) std::rethrow_exception(error_);
    return std::move(*value_);
  }

 private:
  DeferredFeedback fb_;
  std::optional<T> value_;
  std::exception_ptr error_;
  std::jthread thread_;  // last: started once the rest is there, joined before it goes
};

// The lines of texture.txt, made from texture.bin.
using TextureLines = std::vector<std::string>;

// The objective files, read whole when both exist.
struct ObjectiveFiles {
  std::string locationPath, regionPath;
  std::vector<uint8_t> locations, regions;
};

// A copy of a square grid, its columns copied on every core.
TSrtmGrid CopyOfGrid(const TSrtmGrid& g) {
  TSrtmGrid out;
  out.resizeForOverwrite(g.width(), g.height());
  ForSlices(g.width(), WorkerThreads(0, g.width(), 256), [&](long long x0, long long x1) {
    std::copy(g[x0], g[x0] + (x1 - x0) * g.height(), out[x0]);
  });
  return out;
}

// -flatwater after the passes: the water levelled by the map of the
// theater's tiles. `beforePasses` is the grid before the objective passes.
void LevelWater(IntegrateContext& ctx, const TSrtmGrid& beforePasses) {
  LogAndShow(ctx.fb, "Levelling lakes and sea (-flatwater)...");
  const WaterMap map = MapWater(ctx.terrainTypes.grid, ctx.terrainTypes.list, ctx.mesh.grid.width());
  LogFlatWater(FlattenWater(ctx.mesh.grid, map, &beforePasses), ctx.fb);
}

// `textureLines`, when given, has read texture.bin ahead; else it is read
// here. Returns whether the water was levelled (-flatwater).
bool RunObjectivePasses(IntegrateContext& ctx, ObjectiveFiles files, ReadAhead<TextureLines>* textureLines) {
  Feedback& fb = ctx.fb;
  LogAndShow(fb, "Loading objectives...");
  LoadObjectClassData(ctx.paths, ctx.objectives, fb);
  fb.log("...done");
  fb.overallStep();

  std::optional<TerrainRepair> repair;
  if (ctx.options.TexFix) {
    LogAndShow(fb, "Repairing terrain according to terrain types (1st pass)...");
    const fs::path text = ctx.paths.native(ctx.paths.ExeDir + kTextureTextFile);
    const fs::path bin = ctx.paths.native(ctx.paths.ExeDir + kTextureBinFile);
    if (textureLines) WriteLines(text, textureLines->take(fb));
    else TextureBinToText(bin, text, ctx.numberFormat);
    LoadTextureList(ctx.terrainTypes, text, fb);
    repair.emplace(ctx.mesh.grid, ctx.terrainTypes.grid, ctx.terrainTypes.list, fb);
    repair->RunPass(true);
  }
  const bool flatWater = repair && ctx.options.FlatWater;
  TSrtmGrid beforePasses;
  if (flatWater) beforePasses = CopyOfGrid(ctx.mesh.grid);
  ObjectivePasses passes(ctx.mesh.grid, ctx.objectives, std::move(files.locations), files.locationPath,
                         std::move(files.regions), files.regionPath, fb);
  LogAndShow(fb, "Fixing objective regions (1st pass)...");
  passes.FirstRegionPass();
  fb.overallStep();
  LogAndShow(fb, "Fixing objective locations...");
  passes.NonAirbaseLocationPass();
  fb.overallStep();
  ShowAndLog(fb, "Fixing objective regions (2nd pass)...");
  passes.SecondRegionPass();
  fb.overallStep();
  if (repair) {
    ShowAndLog(fb, "Repairing terrain according to terrain types (2nd pass)...");
    repair->RunPass(false);
  }
  ShowAndLog(fb, "Fixing objective regions (airbases)...");
  passes.AirbaseRegionPass();
  fb.overallStep();
  ShowAndLog(fb, "Fixing objective locations (airbases)...");
  passes.AirbaseLocationPass();
  fb.overallStep();
  if (ctx.objectiveSkips) *ctx.objectiveSkips = passes.skips();
  if (flatWater) LevelWater(ctx, beforePasses);
  return flatWater;
}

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

// WriteLevels, with a failure before the first rename (a full disk, a
// backup that cannot be made) reported as what it is: no level file changed.
// `previousRecord`, the record of switches taken away meanwhile, is then put
// back; after a failure between the renames, which the next start
// completes, there is none.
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

}  // namespace

std::string LevelBackupPath(const Paths& paths, int k) { return paths.TerrainDir + "backupTHEATER.L" + IntToStr(k); }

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
  if (!r.wentBack)
    return text + (r.completed == 0 ? "all " + total + " were new already, and its journal has been removed."
                                    : IntToStr(r.alreadyDone) + " of " + total + " were new; the other " +
                                          IntToStr(r.completed) + " have now been put in place from its complete new "
                                          "files, so the theater holds that run's terrain throughout.");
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
    const fs::path journal = paths.native(paths.TerrainDir) / kCommitJournalName;
    throw FileError(e.action(), e.path(),
                    e.reason() + ". A journal at this name tells how an earlier run left the level files; nothing "
                                 "is done while it cannot be read, so that no level file is changed on a guess. Look "
                                 "at the level files (or put their backups back by hand), then move " +
                                 journal.string() + " out of the terrain folder and run again");
  }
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
    if (std::find(seen.begin(), seen.end(), native) != seen.end()) continue;
    seen.push_back(native);
    const bool terrain = native == paths.native(paths.TerrainDir);
    for (const std::string& name : RemoveLeftoverFiles(native, terrain ? LevelFileNames() : std::vector<std::string>{}))
      fb.log("Removed the unfinished file " + name + " that a stopped run left in " + folder);
  }
}

std::vector<std::string> TheaterFilePaths(const Paths& paths) {
  std::vector<std::string> out;
  for (int k = 0; k < kLevelCount; ++k) {
    out.push_back(paths.TerrainDir + "THEATER.L" + IntToStr(k));
    out.push_back(paths.TerrainDir + "THEATER.O" + IntToStr(k));
  }
  return out;
}

TSrtmGrid HalveGrid(const TSrtmGrid& g) {
  const int n = g.width() / 2, m = g.height() / 2;
  TSrtmGrid out;
  out.resizeForOverwrite(n, m);  // every post is set below
  ForSlices(n, WorkerThreads(0, n, 256), [&](long long x0, long long x1) {
    for (int x = int(x0); x < x1; ++x) {
      const int16_t* from = g[2 * x];
      int16_t* to = out[x];
      for (int y = 0; y < m; ++y) to[y] = from[2 * y];
    }
  });
  return out;
}

namespace {

// The installer reader's statistics over a run of stored values, in file
// order: every value is compared as a signed number with the two figures
// taken as unsigned 16-bit numbers, and replaces the figure it exceeds or
// falls below.
struct MeshStatistics {
  int16_t highest = 0, lowest = 0;
};

// The same for a slice of the run, taken apart so that slices can be
// summed up in any thread and joined in file order.
struct StatisticsSlice {
  std::size_t count = 0;
  int16_t largest = INT16_MIN, smallest = INT16_MAX;
  bool negative = false;  // whether a negative value comes in the slice
  int16_t lowestAtEnd = 0;  // then: the lowest figure at its end, whatever it was before
};

StatisticsSlice SumUpSlice(const uint8_t* values, std::size_t count) {
  StatisticsSlice out;
  out.count = count;
  int16_t lowest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const int16_t v = GetI16(values + 2 * i);
    out.largest = std::max(out.largest, v);
    out.smallest = std::min(out.smallest, v);
    // A negative value falls below any figure that is not negative, and
    // every value below a negative figure (65536 or more less, as unsigned),
    // so from the first negative value on the figure no longer depends on
    // what came before.
    if (out.negative ? v < int(uint16_t(lowest)) : v < 0) lowest = v, out.negative = true;
  }
  out.lowestAtEnd = lowest;
  return out;
}

// The statistics of a run of values from its slices in order; `first` is
// the run's first value.
MeshStatistics JoinStatistics(int16_t first, const std::vector<StatisticsSlice>& slices) {
  // Highest starts as the first value: unless that is negative (then no
  // value exceeds it) it rises to the largest. Lowest starts at 0.
  MeshStatistics out{first, 0};
  for (const StatisticsSlice& s : slices) {
    if (first >= 0) out.highest = std::max(out.highest, s.largest);
    // Without a negative value, a negative figure gives way to the slice's
    // first value and then to anything smaller; a figure that is not
    // negative only to smaller values.
    if (s.negative) out.lowest = s.lowestAtEnd;
    else if (s.count > 0) out.lowest = out.lowest < 0 ? s.smallest : std::min(out.lowest, s.smallest);
  }
  return out;
}

}  // namespace

uint32_t ReadInstallerMeshSize(std::span<const uint8_t> bytes, const std::string& path) {
  if (bytes.size() < 8) throw FileError("read", path, "the file ends inside its 8-byte header");
  return GetU32(&bytes[4]);
}

InstallerMesh ReadInstallerMeshBody(std::span<const uint8_t> bytes, uint32_t n0, const std::string& path,
                                    Feedback& fb, int threads) {
  if (bytes.size() < 8) throw FileError("read", path, "the file ends inside its 8-byte header");
  if (n0 == 0 || n0 > uint32_t(INT32_MAX)) throw FileError("read", path, "its header gives a side of " + IntToStr(n0) + " posts");
  const std::size_t rowBytes = 2 * std::size_t(n0);
  const std::size_t body = bytes.size() - 8;
  const std::size_t wholeRows = body / rowBytes, rows = (body + rowBytes - 1) / rowBytes;
  auto cutShort = [&](std::size_t r) {
    return FileError("read", path,
                     "row " + IntToStr(int64_t(r)) + " is cut short by the end of the file (" +
                         IntToStr(int64_t(bytes.size())) + " bytes, rows of " + IntToStr(int64_t(rowBytes)) +
                         " bytes after an 8-byte header)");
  };
  // A side that the bytes cannot fill is refused before N0 x N0 posts are
  // made for it.
  if (wholeRows < n0) {
    if (body % rowBytes != 0) throw cutShort(wholeRows);
    throw FileError("read", path,
                    "it holds " + IntToStr(int64_t(wholeRows)) + " rows of " + IntToStr(n0) + " posts; a side of " +
                        IntToStr(n0) + " posts needs " + IntToStr(n0) + " rows");
  }
  InstallerMesh mesh;
  mesh.n0 = n0;
  mesh.grid.resizeForOverwrite(int(n0), int(n0));  // every post is stored below
  const std::size_t stored = n0;
  auto value = [&](std::size_t r, uint32_t c) { return GetI16(&bytes[8 + r * rowBytes + 2 * c]); };

  // Each piece stores a band of rows across all the columns, in tiles of
  // the band's rows by a few columns, so that the rows read and the columns
  // written stay in cache and each page of the file is read by one piece
  // only. A band of 32 rows fills whole cache lines of the columns, so no
  // two pieces write the same line. Each piece sums up the statistics of
  // its rows while they are in cache; the slices are joined in file order.
  constexpr std::size_t kBandRows = 32;
  constexpr uint32_t kTileColumns = 64;
  const std::size_t bands = (stored + kBandRows - 1) / kBandRows;
  std::vector<StatisticsSlice> slices(bands);
  ForEachTask((long long)bands, WorkerThreads(threads, (long long)bands, 4), [&](long long k) {
    const std::size_t r0 = std::size_t(k) * kBandRows, r1 = std::min(stored, r0 + kBandRows);
    for (uint32_t t0 = 0; t0 < n0; t0 += kTileColumns) {
      const uint32_t t1 = std::min(n0, t0 + kTileColumns);
      for (uint32_t c = t0; c < t1; ++c) {
        int16_t* column = mesh.grid[c];
        for (std::size_t r = r0; r < r1; ++r) column[r] = value(r, c);
      }
    }
    slices[std::size_t(k)] = SumUpSlice(&bytes[8 + r0 * rowBytes], (r1 - r0) * n0);
  });
  const MeshStatistics stats = JoinStatistics(GetI16(&bytes[8]), slices);
  mesh.highest = stats.highest;
  mesh.lowest = stats.lowest;

  for (std::size_t r = 0; r < rows; ++r) {
    if (r >= wholeRows) throw cutShort(r);
    if (r >= n0)
      for (uint32_t c = 0; c < n0; ++c) fb.log(IntToStr(c) + ", " + IntToStr(int64_t(r)));
    fb.stagePosition(int64_t(8 + (r + 1) * rowBytes));
  }
  return mesh;
}

IntegrateOutcome Integrate(IntegrateContext& ctx) {
  Feedback& fb = ctx.fb;
  const Paths& paths = ctx.paths;
  fb.log("Integrate");
  Show(fb, "Handle close wait...");
  // Programs run just before may still hold the theater files.
  if (!ctx.options.noWait && !PauseUnlessTerminated(std::chrono::milliseconds(3000))) {
    fb.log("Termination requested: the terrain is not merged; the level files have not been changed.");
    return IntegrateOutcome::EarlyReturn;
  }

  const std::string meshPath = paths.ExeDir + kInstallerTerrainFile;
  if (!FileExists(paths.native(meshPath))) fb.log(paths.shown(meshPath) + " IS MISSING!");
  fb.log("terrain.dat");
  const std::vector<std::string> theater = TheaterFilePaths(paths);
  std::vector<std::string> all = theater;
  all.push_back(meshPath);
  for (const std::string& p : all) fb.log(paths.shown(p));
  for (const std::string& p : all)
    if (!FileExists(paths.native(p))) {
      // Something else at the name is named as what it is.
      const std::string found = WhatLiesAt(paths.native(p));
      const std::string text = found.empty() ? "File missing: " + paths.shown(p)
                                             : "Not a file: " + paths.shown(p) + " is " + found;
      fb.log(text);
      fb.message("Error! " + text, kRunCaption);
    }

  fb.log("AssignFile...");
  ObjectiveFiles objectiveFiles{paths.ExeDir + kLocationFile, paths.ExeDir + kRegionFile, {}, {}};
  const bool objectivesOn =
      FileExists(paths.native(objectiveFiles.locationPath)) && FileExists(paths.native(objectiveFiles.regionPath));
  if (objectivesOn) {
    fb.overall(ctx.overallMax += 7);
    objectiveFiles.locations = ReadFileBytes(paths.native(objectiveFiles.locationPath));
    objectiveFiles.regions = ReadFileBytes(paths.native(objectiveFiles.regionPath));
  }

  fb.log("Reset...");
  std::string unopened;
  for (const std::string& p : all) {
    const std::string why = OpenForReadWriteFailure(paths.native(p));
    if (!why.empty()) unopened += "\n" + paths.shown(p) + " cannot be opened for reading and writing: " + why + ".";
  }
  if (!unopened.empty()) {
    const std::string text = "ERROR: Theater files could not be opened. Handles might still be open!" + unopened +
                             "\n" + Unchanged(ctx);
    fb.message(text, kRunCaption);
    return IntegrateOutcome::EarlyReturn;
  }
  fb.log("FileSize...");
  for (std::size_t i = 0; i < all.size(); ++i)
    fb.log(kSizeLabels[i] + IntToStr(int64_t(FileSizeOf(paths.native(all[i])))));
  fb.overallStep();

  // The mesh.
  LogAndShow(fb, "Loading SRTM terrain...");
  std::optional<MappedFile> meshFile = MappedFile::Open(paths.native(meshPath));
  const std::span<const uint8_t> meshBytes = meshFile->bytes();
  fb.stage(int64_t(meshBytes.size()));
  const uint32_t n0 = ReadInstallerMeshSize(meshBytes, meshPath);
  LogLevelSizes(n0, fb);
  CheckTheaterFits(paths, theater, meshPath, meshBytes.size(), n0, Unchanged(ctx), fb);
  // The parallel form reads the terrain types of level 2 and texture.bin
  // while the mesh loads; nothing writes them before they are used.
  const int n2 = int(LevelSize(n0, 2));
  const bool readAhead = ctx.levelWriting == LevelWriting::Together;
  auto readTextures = [&](Feedback& readFb) {
    TTextureGrid grid;
    grid.resize(n2, n2);
    ReadLevelTextures(paths.native(LevelPath(theater, 2)), paths.native(OffsetPath(theater, 2)), n2, grid, readFb);
    return grid;
  };
  std::optional<ReadAhead<TTextureGrid>> texturesAhead;
  std::optional<ReadAhead<TextureLines>> textureLinesAhead;
  if (readAhead && ctx.options.TexFix) {
    texturesAhead.emplace(readTextures);
    if (objectivesOn)
      textureLinesAhead.emplace([bin = paths.native(paths.ExeDir + kTextureBinFile), fmt = ctx.numberFormat](Feedback&) {
        return TextureBinLines(ReadFileBytes(bin), bin.string(), fmt);
      });
  }
  {
    InstallerMesh loaded = ReadInstallerMeshBody(meshBytes, n0, meshPath, fb);
    meshFile.reset();  // nothing reads the mesh again
    ctx.mesh.grid = std::move(loaded.grid);
    ctx.mesh.HighestElevation = loaded.highest;
    ctx.mesh.LowestElevation = loaded.lowest;
  }
  fb.log("highest: " + IntToStr(uint16_t(ctx.mesh.HighestElevation)) +
         " lowest: " + IntToStr(uint16_t(ctx.mesh.LowestElevation)));
  fb.overallStep();

  if (ctx.options.TexFix) {
    LogAndShow(fb, "Loading terrain types...");
    fb.log("1");
    ctx.terrainTypes.grid = texturesAhead ? texturesAhead->take(fb) : readTextures(fb);
  }
  bool flatWater = false;
  if (objectivesOn)
    flatWater = RunObjectivePasses(ctx, std::move(objectiveFiles), textureLinesAhead ? &*textureLinesAhead : nullptr);
  if (ctx.options.FlatWater && !flatWater)
    fb.log("-flatwater needs -texfix and the objective files, which repair the terrain by its tiles; the water is "
           "left as the repair rules leave it");

  // A run stopped while the levels change leaves no record of switches
  // that may not be theirs; levels that stay as they were keep theirs.
  const fs::path terrainDir = paths.native(paths.TerrainDir);
  WriteLevelsAllOrNothing(ctx, theater, n0, TakeApplyRecord(terrainDir));
  WriteApplyRecord(terrainDir, {ctx.options.TexFix, flatWater, ctx.options.skipFlatSegments});
  fb.stagePosition(0);
  Show(fb, "Finishing...");
  fb.overallStep();
  Show(fb, "SRTM Terrain has been installed.");
  return IntegrateOutcome::Installed;
}

}  // namespace tessaret
