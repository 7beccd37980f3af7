/*
 * Decides for each tile whether its stored result is still current, and remakes it only if not. A
 * job hashes its inputs, asks the record beside the result for a reason to redo, and if there is
 * one writes the result and then the record. The lakes pass also notes the tile's lake ids in its
 * record; the repair turns them into inputs of its own, so a new lake level redoes just the tiles
 * that hold that lake. The order is therefore lakes pass, merge into the lake ini, fix pass.
 */
#include "worlddata/world_batch_jobs.h"

#include <mutex>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/null_feedback.h"
#include "core/parallel.h"
#include "core/view_state.h"
#include "srtm/binary_reader.h"
#include "srtm/srtm3_file.h"
#include "worlddata/build_record.h"
#include "worlddata/gshhs_file.h"
#include "worlddata/world_batch.h"

namespace tessaret {

namespace {

namespace fs = std::filesystem;

// Step names are stored in the records on disk; a renamed step no longer matches the records
// already written.
constexpr const char* kLakesStep = "lakes";
constexpr const char* kFixStep = "fix";

std::string IdList(const std::vector<int32_t>& ids) {
  std::string s;
  for (std::size_t k = 0; k < ids.size(); ++k) {
    if (k) s += ',';
    s += std::to_string(ids[k]);
  }
  return s;
}

// The reverse of IdList. The ids stay text because they serve as ini section names; empty pieces
// are skipped, so "4,,9" gives 4 and 9.
std::vector<std::string> SplitIds(const std::string& list) {
  std::vector<std::string> ids;
  std::size_t start = 0;
  while (start < list.size()) {
    const auto comma = list.find(',', start);
    const auto end = comma == std::string::npos ? list.size() : comma;
    if (end > start) ids.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return ids;
}

StepInputs TileInputs(const std::string& polygonsHash, const fs::path& tile) {
  return {{"tile", FileHash(tile)}, {"polygons", polygonsHash}};
}

// The repair's inputs: the first pass's, and the merged elevation of each
// lake of the tile as the repair will read it.
StepInputs FixInputs(const WorldBatchFolder& f, const std::string& polygonsHash, const IniFile& merged,
                     const fs::path& tile) {
  const fs::path lakes = f.lakes(tile);
  const BuildRecord first = BuildRecord::Load(WorldBatchFolder::RecordOf(lakes));
  // Without this check a tile not yet surveyed would look like one without lakes, and its repair
  // would be recorded with no lake inputs.
  if (first.outputHash(kLakesStep, "lakes").empty())
    throw UsageError(tile.string() + ": its first pass (" + lakes.string() + ") has not run; run the lakes pass first");
  StepInputs in = TileInputs(polygonsHash, tile);
  // Each lake is an input of its own: lake 17 at level 3 gives "lake.17" = "3". A lake the ini
  // lacks counts as "none", so adding it later is a change that redoes the tile.
  for (const std::string& id : SplitIds(first.note(kLakesStep, "lakes")))
    in["lake." + id] = merged.sectionExists(id) ? merged.readString(id, "elevation", "1") : "none";
  return in;
}

// The tile file's bytes, big-endian, row 0 first. The batch's results are
// written without a flush to disk: their records hold their hashes, so a
// result that a failing machine left damaged is made again.
std::vector<uint8_t> TileBytes(const TSrtm3File& tile) {
  std::vector<uint8_t> bytes(2 * std::size_t(tile.width) * std::size_t(tile.height));
  std::size_t k = 0;
  // The grid is indexed column first but the file runs row by row, hence rows in the outer loop.
  // Each sample takes two bytes: with a width of 1201, the first sample of row 1 starts at byte
  // 2402.
  for (int r = 0; r < tile.height; ++r)
    for (int c = 0; c < tile.width; ++c, k += 2) PutBigI16(&bytes[k], tile.data[c][r]);
  return bytes;
}

}  // namespace

BatchPolygons LoadBatchPolygons(const fs::path& path, Feedback& fb) {
  BatchPolygons p;
  ViewState scratch;  // the marks and view of a batch are not kept
  p.set = LoadGshhsShorelines(path, scratch, fb);
  p.hash = FileHash(path);
  return p;
}

fs::path WorldBatchFolder::lakes(const fs::path& tile) const {
  // Only the tile's file name enters the path, so names must be unique within a batch: two
  // folders' N34E126.hgt would share one result.
  return work / "lakes" / (tile.stem().string() + ".lakes");
}
fs::path WorldBatchFolder::fixed(const fs::path& tile) const { return work / "fixed" / tile.filename(); }
// The suffix is appended, not swapped for the extension: N34E126.hgt gets N34E126.hgt.record.
fs::path WorldBatchFolder::RecordOf(const fs::path& result) { return fs::path(result.string() + ".record"); }

BatchPass ParseBatchPass(const std::string& text) {
  if (text == "lakes") return BatchPass::Lakes;
  if (text == "fix") return BatchPass::Fix;
  throw UsageError("the pass '" + text + "' is none of lakes and fix");
}

// Builds the same inputs and output list as LakesJob but makes nothing, so its answer matches what
// the job would do; a change to one must be made in the other.
std::optional<std::string> LakesJobWhy(const WorldBatchFolder& f, const std::string& polygonsHash,
                                       const fs::path& tile) {
  const fs::path out = f.lakes(tile);
  return BuildRecord::Load(WorldBatchFolder::RecordOf(out))
      .whyRedo(kLakesStep, TileInputs(polygonsHash, tile), {{"lakes", out}});
}

std::optional<std::string> FixJobWhy(const WorldBatchFolder& f, const std::string& polygonsHash,
                                     const IniFile& merged, const fs::path& tile) {
  const fs::path out = f.fixed(tile);
  return BuildRecord::Load(WorldBatchFolder::RecordOf(out))
      .whyRedo(kFixStep, FixInputs(f, polygonsHash, merged, tile), {{"tile", out}});
}

std::vector<std::string> TileLakeIds(const WorldBatchFolder& f, const fs::path& tile) {
  return SplitIds(BuildRecord::Load(WorldBatchFolder::RecordOf(f.lakes(tile))).note(kLakesStep, "lakes"));
}

std::string FixedTileHash(const WorldBatchFolder& f, const fs::path& tile) {
  return BuildRecord::Load(WorldBatchFolder::RecordOf(f.fixed(tile))).outputHash(kFixStep, "tile");
}

TileJobOutcome LakesJob(const WorldBatchFolder& f, const BatchPolygons& p, const fs::path& tile, Feedback& fb) {
  const fs::path out = f.lakes(tile), record = WorldBatchFolder::RecordOf(out);
  // Hashed before the survey reads the tile: if the tile changes in between, the record holds the
  // older hash and the next run makes the result again.
  const StepInputs in = TileInputs(p.hash, tile);
  BuildRecord r = BuildRecord::Load(record);
  const auto why = r.whyRedo(kLakesStep, in, {{"lakes", out}});
  if (!why) return {};
  const TileLakes lakes = TileLakeSurvey(p.set, tile, fb);
  fs::create_directories(out.parent_path());
  WriteFileReplacing(out, LakeMinimaText(lakes.minima));
  // Marked only after the result is written, since the record has to hold the hash of the new
  // file.
  r.markDone(kLakesStep, in, {{"lakes", out}});
  r.setNote(kLakesStep, "lakes", IdList(lakes.ids));
  WriteFileReplacing(record, r.text());
  return {true, *why};
}

TileJobOutcome FixJob(const WorldBatchFolder& f, const BatchPolygons& p, const IniFile& merged, const fs::path& tile,
                      Feedback& fb) {
  const fs::path out = f.fixed(tile), record = WorldBatchFolder::RecordOf(out);
  // Throws when the first pass is not recorded, before anything of this job is written.
  const StepInputs in = FixInputs(f, p.hash, merged, tile);
  BuildRecord r = BuildRecord::Load(record);
  const auto why = r.whyRedo(kFixStep, in, {{"tile", out}});
  if (!why) return {};
  fs::create_directories(out.parent_path());
  // The repair is left at its default of one thread, because RunBatchPass already runs many tiles
  // side by side.
  WriteFileReplacing(out, TileBytes(RepairedSrtmTile(p.set, merged, tile, fb)));
  r.markDone(kFixStep, in, {{"tile", out}});
  WriteFileReplacing(record, r.text());
  return {true, *why};
}

int RunBatchPass(BatchPass pass, const WorldBatchFolder& f, const BatchPolygons& p, const std::vector<fs::path>& tiles,
                 int threads, Feedback& fb) {
  // The lakes pass runs before the merge and does not use the levels, so it needs no ini on disk.
  const IniFile merged = pass == BatchPass::Fix ? IniFile::Load(f.lakeIni()) : IniFile();
  // One slot per tile, sized beforehand: each task writes only its own element and needs no lock,
  // and the log below follows the order of the tiles, whichever finishes first.
  std::vector<TileJobOutcome> outcomes(tiles.size());
  // The tiles' own log lines are not kept: many threads write at once.
  ForEachTask(static_cast<long long>(tiles.size()), threads, [&](long long k) {
    NullFeedback quiet;
    outcomes[k] = pass == BatchPass::Lakes ? LakesJob(f, p, tiles[k], quiet) : FixJob(f, p, merged, tiles[k], quiet);
  });
  int made = 0;
  for (std::size_t k = 0; k < tiles.size(); ++k) {
    // The flag adds 1 for a tile made and 0 for one kept.
    made += outcomes[k].made;
    fb.log(tiles[k].filename().string() + ": " + (outcomes[k].made ? "made (" + outcomes[k].why + ")" : "kept"));
  }
  return made;
}

// Only composes the paths, in the order of the tiles; the lakes pass must have written the files
// before a merge reads them.
std::vector<fs::path> LakeFilesOf(const WorldBatchFolder& f, const std::vector<fs::path>& tiles) {
  std::vector<fs::path> files;
  for (const auto& t : tiles) files.push_back(f.lakes(t));
  return files;
}

}  // namespace tessaret
