/*
 * Merges the installer's mesh into the theater's level files. Integrate tests that the files exist
 * and open, maps the mesh, checks its size against the offset and level files, loads the grid and,
 * when the objective files are there, has the passes reshape it before the level writers get it.
 * The passes all change ctx.mesh.grid in place, so their order decides the result. The level files
 * are only read until the apply record is taken, which lets the earlier stops end with the text of
 * Unchanged.
 */
#include "integration/integrate.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <chrono>
#include <optional>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/parallel.h"
#include "integration/flat_water.h"
#include "integration/level_writers.h"
#include "integration/objective_relocation.h"
#include "integration/read_ahead.h"
#include "integration/stop_run.h"
#include "integration/terrain_repair.h"
#include "integration/water_map.h"
#include "platform/files.h"
#include "platform/process.h"
#include "terrain_files/apply_record.h"
#include "terrain_files/level_files.h"
#include "terrain_files/mesh_files.h"
#include "terrain_files/texture_list.h"
#include "terrain_files/theater_size.h"

namespace tessaret {

std::string Unchanged(const IntegrateContext& ctx) {
  return ctx.changedBefore ? "The level files have not been changed." : "Nothing has been changed.";
}

namespace {

constexpr const char* kTextureBinFile = "objectives\\texture.bin";
constexpr const char* kTextureTextFile = "objectives\\texture.txt";
// The size labels of the "FileSize..." lines, in the order of the paths.
constexpr const char* kSizeLabels[13] = {"LO: ", "OO: ", "L1: ", "O1: ", "L2: ", "O2: ", "L3: ",
                                         "O3: ", "L4: ", "O4: ", "L5: ", "O5: ", "raw: "};

// Empty when the file opens for reading and writing, else the system's reason.
std::string OpenForReadWriteFailure(const fs::path& p) {
  // Without O_CREAT or O_TRUNC the test neither makes a missing file nor empties an existing one;
  // a missing file comes back as a reason.
  const int fd = ::open(p.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  return {};
}

void Show(Feedback& fb, const std::string& text) { fb.status(text); }
void LogAndShow(Feedback& fb, const std::string& text) {
  fb.log(text);
  fb.status(text);
}
// The same two calls as LogAndShow in the other order, which a Feedback that keeps its calls in
// sequence, such as DeferredFeedback, tells apart.
void ShowAndLog(Feedback& fb, const std::string& text) {
  fb.status(text);
  fb.log(text);
}

// Stops the run when the theater does not fit the mesh: N0 a positive
// multiple of 512, every offset file S_k x S_k entries, and every segment
// inside its level file. Runs before anything is written.
void CheckTheaterFits(const Paths& paths, const std::vector<std::string>& theater, const std::string& meshPath,
                      uint64_t meshSize, uint32_t n0, const std::string& unchanged, Feedback& fb) {
  // This test has to come first: an n0 of 0 would make rowBytes 0 and the division below
  // undefined.
  if (!IsTheaterSize(n0))
    StopRun(fb, "ERROR: " + paths.shown(meshPath) + " is a mesh of " + IntToStr(n0) + " posts per side; the theater needs a "
                "positive multiple of 512. " + unchanged);
  // Missing rows would be installed as ground at 0; a last row cut short is
  // the reader's file error.
  const uint64_t rowBytes = 2 * uint64_t(n0), body = meshSize - 8;
  // Posts take 2 bytes, and 8 bytes of the file are not counted as rows. With n0 = 1024 a row is
  // 2048 bytes, so a body of 2048000 bytes is 1000 whole rows and stops the run, while 2048001
  // leaves a remainder and goes on to the reader.
  if (body % rowBytes == 0 && body / rowBytes < n0)
    StopRun(fb, "ERROR: " + paths.shown(meshPath) + " holds " + IntToStr(int64_t(body / rowBytes)) + " rows of " + IntToStr(n0) +
                    " posts; a mesh of " + IntToStr(n0) + " posts per side needs " + IntToStr(n0) +
                    " rows. " + unchanged);
  for (int k = 0; k < kLevelCount; ++k) {
    const uint64_t s = LevelSegments(n0, k);
    const std::string offsetPath = OffsetPath(theater, k), levelPath = LevelPath(theater, k);
    const std::vector<uint8_t> offsets = ReadFileBytes(paths.native(offsetPath));
    // One 4-byte entry for each segment: s = 64 needs exactly 16384 bytes, and a longer file stops
    // the run just as a shorter one does. The loop below relies on this when it indexes offsets by
    // 4 * i.
    if (offsets.size() != 4 * s * s)
      StopRun(fb, "ERROR: " + paths.shown(offsetPath) + " holds " + IntToStr(int64_t(offsets.size())) + " bytes (" +
                      IntToStr(int64_t(offsets.size() / 4)) + " segment entries), but the mesh of " + IntToStr(n0) +
                      " posts needs " + IntToStr(int64_t(4 * s * s)) + " bytes (" + IntToStr(int64_t(s)) + " x " +
                      IntToStr(int64_t(s)) + " entries). " + unchanged);
    const uint64_t levelSize = FileSizeOf(paths.native(levelPath));
    for (uint64_t i = 0; i < s * s; ++i) {
      const uint64_t u = GetU32(&offsets[4 * i]);
      // The sum is made in 64 bits, so an offset near the top of the 32-bit range cannot wrap
      // round and pass. A segment that ends exactly at levelSize fits.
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

// The lines of texture.txt, made from texture.bin.
using TextureLines = std::vector<std::string>;

// The objective files, read whole when both exist.
struct ObjectiveFiles {
  // The paths are set even when the files are missing; the bytes stay empty unless both exist, and
  // are then handed on to ObjectivePasses with std::move.
  std::string locationPath, regionPath;
  std::vector<uint8_t> locations, regions;
};

// A copy of a square grid, its columns copied on every core.
TSrtmGrid CopyOfGrid(const TSrtmGrid& g) {
  TSrtmGrid out;
  // Sized before the slices start, since they all write into it at the same time.
  out.resizeForOverwrite(g.width(), g.height());
  // The copy relies on columns lying one after another in memory, height() posts each. The slice
  // from 256 to 512 of a grid 1024 high is one block of 256 * 1024 posts.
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
  // The earlier grid only decides how a move is counted. A sea post at 12 before the passes and 30
  // now goes to 0 and is logged as a pad move of 30; had it stayed at 12, it would be a sea move
  // of 12.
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

  // Lives until the end of the function because the second repair pass uses the same object. It
  // stays empty without TexFix, and that also turns off the second pass and the water levelling.
  std::optional<TerrainRepair> repair;
  if (ctx.options.TexFix) {
    LogAndShow(fb, "Repairing terrain according to terrain types (1st pass)...");
    const fs::path text = ctx.paths.native(ctx.paths.ExeDir + kTextureTextFile);
    const fs::path bin = ctx.paths.native(ctx.paths.ExeDir + kTextureBinFile);
    // Either way the text file is written before LoadTextureList reads it; with the lines read
    // ahead, texture.bin is not read a second time.
    if (textureLines) WriteLines(text, textureLines->take(fb));
    else TextureBinToText(bin, text, ctx.numberFormat);
    LoadTextureList(ctx.terrainTypes, text, fb);
    repair.emplace(ctx.mesh.grid, ctx.terrainTypes.grid, ctx.terrainTypes.list, fb);
    repair->RunPass(true);
  }
  const bool flatWater = repair && ctx.options.FlatWater;
  TSrtmGrid beforePasses;
  // Taken after the first repair pass and before the first objective pass, so heights set by that
  // repair do not count as moved.
  if (flatWater) beforePasses = CopyOfGrid(ctx.mesh.grid);
  // One object runs all the objective passes, so the skips read from it after the last one cover
  // the whole sequence.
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
  // Placed before the airbase passes, so that this repair cannot alter the ground they lay.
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
  // Runs last because a later pass could move water posts off their level again.
  if (flatWater) LevelWater(ctx, beforePasses);
  // Integrate puts this value in the apply record and uses it to decide whether to log that
  // -flatwater had no effect.
  return flatWater;
}

}  // namespace

IntegrateOutcome Integrate(IntegrateContext& ctx) {
  Feedback& fb = ctx.fb;
  const Paths& paths = ctx.paths;
  fb.log("Integrate");
  Show(fb, "Handle close wait...");
  // Programs run just before may still hold the theater files.
  if (!ctx.options.noWait && !PauseUnlessTerminated(std::chrono::milliseconds(3000))) {
    // Reached when the wait of 3000 ms reports a termination. EarlyReturn therefore covers this
    // case as well as files that cannot be opened; with noWait set, neither the wait nor this
    // check takes place.
    fb.log("Termination requested: the terrain is not merged; the level files have not been changed.");
    return IntegrateOutcome::EarlyReturn;
  }

  const std::string meshPath = paths.ExeDir + kInstallerTerrainFile;
  if (!FileExists(paths.native(meshPath))) fb.log(paths.shown(meshPath) + " IS MISSING!");
  fb.log("terrain.dat");
  const std::vector<std::string> theater = TheaterFilePaths(paths);
  std::vector<std::string> all = theater;
  // The mesh goes last to meet the last label of kSizeLabels, "raw: ". The labels are indexed by
  // position in this list, so it must not grow past 13 paths.
  all.push_back(meshPath);
  for (const std::string& p : all) fb.log(paths.shown(p));
  for (const std::string& p : all)
    if (!FileExists(paths.native(p))) {
      // Something else at the name is named as what it is.
      const std::string found = WhatLiesAt(paths.native(p));
      const std::string text = found.empty() ? "File missing: " + paths.shown(p)
                                             : "Not a file: " + paths.shown(p) + " is " + found;
      // Each missing path gets a message of its own and the loop goes on. The run stops at the
      // opening test below, where open fails for a missing file and also for a directory.
      fb.log(text);
      fb.message("Error! " + text, kRunCaption);
    }

  fb.log("AssignFile...");
  ObjectiveFiles objectiveFiles{paths.ExeDir + kLocationFile, paths.ExeDir + kRegionFile, {}, {}};
  // With only one of the two files present the objective passes are left out, and both repair
  // passes with them, since they run inside RunObjectivePasses.
  const bool objectivesOn =
      FileExists(paths.native(objectiveFiles.locationPath)) && FileExists(paths.native(objectiveFiles.regionPath));
  if (objectivesOn) {
    // The new maximum is stored in ctx as well as shown: the default 12 becomes 19.
    fb.overall(ctx.overallMax += 7);
    objectiveFiles.locations = ReadFileBytes(paths.native(objectiveFiles.locationPath));
    objectiveFiles.regions = ReadFileBytes(paths.native(objectiveFiles.regionPath));
  }

  fb.log("Reset...");
  std::string unopened;
  for (const std::string& p : all) {
    // Failures are gathered over the whole list, so that one message names every file that could
    // not be opened.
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
  // Held in an optional so that the mapping can be released as soon as the grid is loaded;
  // meshBytes is only a view into it.
  std::optional<MappedFile> meshFile = MappedFile::Open(paths.native(meshPath));
  const std::span<const uint8_t> meshBytes = meshFile->bytes();
  fb.stage(int64_t(meshBytes.size()));
  const uint32_t n0 = ReadInstallerMeshSize(meshBytes, meshPath);
  LogLevelSizes(n0, fb);
  // Must come before the reads ahead start, because they follow the offsets of level 2 that are
  // checked here.
  CheckTheaterFits(paths, theater, meshPath, meshBytes.size(), n0, Unchanged(ctx), fb);
  // The parallel form reads the terrain types of level 2 and texture.bin
  // while the mesh loads; nothing writes them before they are used.
  const int n2 = int(LevelSize(n0, 2));
  const bool readAhead = ctx.levelWriting == LevelWriting::Together;
  // Serves both forms: run ahead with a feedback passed to it, or called in place with the run's.
  // It captures by reference, so theater and n2 must outlive texturesAhead, which they do by being
  // declared before it.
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
    // The lines of texture.bin are used only in RunObjectivePasses, so they are not read when that
    // will not run.
    if (objectivesOn)
      textureLinesAhead.emplace([bin = paths.native(paths.ExeDir + kTextureBinFile), fmt = ctx.numberFormat](Feedback&) {
        return TextureBinLines(ReadFileBytes(bin), bin.string(), fmt);
      });
  }
  {
    InstallerMesh loaded = ReadInstallerMeshBody(meshBytes, n0, meshPath, fb);
    // From here on meshBytes points at nothing valid.
    meshFile.reset();  // nothing reads the mesh again
    ctx.mesh.grid = std::move(loaded.grid);
    ctx.mesh.HighestElevation = loaded.highest;
    ctx.mesh.LowestElevation = loaded.lowest;
  }
  // The casts print a negative elevation as its unsigned 16-bit value: -10 is logged as 65526.
  fb.log("highest: " + IntToStr(uint16_t(ctx.mesh.HighestElevation)) +
         " lowest: " + IntToStr(uint16_t(ctx.mesh.LowestElevation)));
  fb.overallStep();

  if (ctx.options.TexFix) {
    LogAndShow(fb, "Loading terrain types...");
    fb.log("1");
    // Both forms fill the grid at this point, after the mesh steps, which keeps their feedback in
    // the same order.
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
  // The old record is taken while the arguments are evaluated, before any level is written.
  // WriteLevelsAllOrNothing writes it back after a failure, except after CommitInterrupted.
  WriteLevelsAllOrNothing(ctx, theater, n0, TakeApplyRecord(terrainDir));
  // Reached only when the level writing returned without an exception. It records flatWater rather
  // than the option, so a levelling that was asked for but left out is not recorded as done.
  WriteApplyRecord(terrainDir, {ctx.options.TexFix, flatWater, ctx.options.skipFlatSegments});
  fb.stagePosition(0);
  Show(fb, "Finishing...");
  fb.overallStep();
  Show(fb, "SRTM Terrain has been installed.");
  return IntegrateOutcome::Installed;
}

}  // namespace tessaret
