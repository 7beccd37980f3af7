/*
 * Runs the whole terrain check and writes its report. Band codes and normals are tested while the
 * levels are being read; the level and water checks follow on this thread while the objective
 * passes are replayed on another, and the objective check waits for both, as it needs the replay
 * and the water posts. The rows gather in the report in table order, share one set of marks, and
 * are judged before the summary, details and map are made from them.
 */
#include "terrain_check/terrain_check.h"

#include <functional>
#include <future>
#include <optional>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/null_feedback.h"
#include "integration/water_map.h"
#include "integration/objective_relocation.h"
#include "platform/files.h"
#include "terrain_check/bands_normals.h"
#include "terrain_check/check_report.h"
#include "terrain_check/levels_agree.h"
#include "terrain_check/objective_check.h"
#include "terrain_check/theater_view.h"
#include "terrain_check/water_check.h"
#include "terrain_files/apply_record.h"
#include "terrain_files/texture_list.h"

namespace tessaret {

namespace {

constexpr const char* kTextureBin = "objectives\\texture.bin";
constexpr const char* kPalette = "bin\\palette.bmp";

// The texture list the Apply builds from the installer's tile-set file;
// empty with `why` set when there is none to read.
std::vector<std::string> TextureListOf(const Paths& paths, std::string& why) {
  const std::string bin = paths.ExeDir + kTextureBin;
  // A filled `why` is the sign RunTerrainCheck goes by: it then maps no water and gives this text
  // as the reason in the water rows.
  if (!FileExists(paths.native(bin))) {
    why = paths.shown(bin) + " is missing, so the water tiles are not known";
    return {};
  }
  return BuildTextureList(TextureBinLines(ReadFileBytes(paths.native(bin)), paths.shown(bin)));
}

// The switches of the last Apply, or none with a line that tells why.
std::optional<ApplyRecord> RecordedSwitches(const Paths& paths, std::string& problem) {
  // Only a FileError becomes a line of the summary, after which the check runs with the caller's
  // switches alone; other exceptions pass on.
  try {
    return ReadApplyRecord(paths.native(paths.TerrainDir));
  } catch (const FileError& e) {
    problem = ErrorReport(e) + "; the switches of the last Apply are not known";
    return std::nullopt;
  }
}

// The objective passes replayed over the theater, or none when there are
// no objective files to replay.
std::optional<ObjectiveReplay> ReplayObjectives(const Paths& paths, const TheaterView& view,
                                                const std::vector<std::string>& list, bool seaRepair) {
  const std::string xy = paths.ExeDir + kLocationFile, regions = paths.ExeDir + kRegionFile;
  if (!FileExists(paths.native(xy)) || !FileExists(paths.native(regions))) return std::nullopt;
  ObjectiveInputs inputs;
  NullFeedback quiet;
  LoadObjectClassData(paths, inputs.classes, quiet);
  inputs.locations = ReadFileBytes(paths.native(xy));
  inputs.regions = ReadFileBytes(paths.native(regions));
  inputs.locationPath = paths.shown(xy);
  inputs.regionPath = paths.shown(regions);
  return ReplayObjectivePasses(view, std::move(inputs), list, seaRepair);
}

}  // namespace

bool TerrainCheckReport::holds() const {
  // A judged row that could not be run counts as not holding; an unjudged one is passed by,
  // whatever it found.
  for (const CheckResult& r : results)
    if (r.judged() && !r.holds()) return false;
  return true;
}

TerrainCheckReport RunTerrainCheck(const Paths& paths, const TerrainCheckOptions& given, Feedback& fb) {
  std::string recordProblem;
  const std::optional<ApplyRecord> record = RecordedSwitches(paths, recordProblem);
  TerrainCheckOptions options = given;
  if (record) {
    // The record can turn a switch on but not off: given false and recorded true makes true, and
    // given true stays true.
    options.texFix = options.texFix || record->texFix;
    options.flatWater = options.flatWater || record->flatWater;
    options.skipFlatSegments = options.skipFlatSegments || record->ignoreSharedSegments;
  }
  fb.status("Checking the installed terrain: reading the levels, band codes and normals...");
  CheckMarks marks;
  BandsAndNormals bn = NewBandsAndNormals();
  // Each level's band codes and normals as soon as it is read; they are read
  // by no other check, so their bytes are given back at once.
  TheaterView view = ReadTheaterView(paths, options.skipFlatSegments, options.threads, [&](TheaterView& v, int k) {
    // The map size depends on n0, so the marks are made here. Level 0 has to come first: before
    // that, marks has no grid and drops what it is given.
    if (k == 0) marks = CheckMarks(v.n0, CheckMapScale(v.n0));
    CheckLevelBandsAndNormals(v, k, bn, marks, options.threads);
    LevelView& level = v.levels[k];
    level.band.release();
    level.azimuth.release();
    level.slope.release();
  });
  TerrainCheckReport report;

  std::string noList;
  // The replay thread holds references to view and list. Both are declared before the future,
  // whose destructor waits for the thread, so they outlive it even when a check below throws.
  const std::vector<std::string> list = TextureListOf(paths, noList);
  // The objective passes are replayed on a thread of their own while the
  // levels and the water are checked: it only reads the texture ids.
  std::future<std::optional<ObjectiveReplay>> replay = std::async(
      std::launch::async, ReplayObjectives, std::cref(paths), std::cref(view), std::cref(list), options.texFix && noList.empty());

  fb.status("Checking the installed terrain: levels...");
  report.results.push_back(CheckLevelsAgree(view, marks, options.threads));
  report.results.push_back(std::move(bn.bands));
  report.results.push_back(std::move(bn.normals));

  fb.status("Checking the installed terrain: water and objectives...");
  std::optional<WaterMap> water;
  std::optional<WaterPostBits> waterPosts;  // where -flatwater laid the water
  if (noList.empty()) water = MapWater(view.textures, list, view.n0);
  if (water) {
    WaterChecks checks = CheckWater(view, *water, list, marks, options.threads);
    for (CheckResult* r : {&checks.sea, &checks.lakes, &checks.aboveLand}) report.results.push_back(std::move(*r));
    // This must come before the reset, as the posts are copied out of the map. Without flatWater
    // the objective check gets null and tests posts on water like those on land.
    if (options.flatWater) waterPosts.emplace(*water);
    water.reset();
  } else {
    report.results.emplace_back("3a", "Sea at 0", kRowSea);
    report.results.emplace_back("3b", "Lakes flat", kRowLakes);
    report.results.emplace_back("3c", "Water not above land", kRowAboveLand);
    for (std::size_t i = report.results.size() - 3; i < report.results.size(); ++i) report.results[i].notRun(noList);
  }
  // Waits for the replay thread. A FileError thrown there, such as for a record cut short, comes
  // out of get() and ends the check before a report is written.
  if (const std::optional<ObjectiveReplay> passes = replay.get()) {
    ObjectiveChecks objectives = CheckObjectives(view, *passes, waterPosts ? &*waterPosts : nullptr, marks);
    report.results.push_back(std::move(objectives.footprints));
    report.results.push_back(std::move(objectives.ramps));
  } else {
    // With nothing tested and no failure both rows hold, so a theater without objective files can
    // still pass.
    report.results.emplace_back("4a", "Objective footprints flat", kRowFootprints);
    report.results.emplace_back("4b", "Airbase ramps", kRowRamps);
    report.results.back().note("no objective files: the Apply settles no objective");
  }

  // The water and objective rows promise what -flatwater does.
  for (CheckResult& r : report.results) r.judge(r.row() < kRowSea || options.flatWater);

  fb.status("Checking the installed terrain: writing the report...");
  report.summary = SummaryTable(view, marks, report.results);
  // Added before DetailsText so that it receives this line too; the line with the two paths comes
  // later and is only logged and returned.
  if (!recordProblem.empty()) report.summary.push_back(recordProblem);
  const std::filesystem::path dir = options.reportDir.empty() ? paths.native(paths.ExeDir) : options.reportDir;
  if (!options.reportDir.empty()) std::filesystem::create_directories(dir);
  report.detailsPath = dir / kCheckDetailsFile;
  report.mapPath = dir / kCheckMapFile;
  WriteFileAtomic(report.detailsPath, DetailsText(view, marks, report.results, report.summary));
  const std::string palette = paths.ExeDir + kPalette;
  WriteCheckMap(report.mapPath, view, marks,
                FileExists(paths.native(palette)) ? LoadPalette(paths.native(palette)) : DefaultPalette(), report.results);
  report.summary.push_back("Details in " + report.detailsPath.string() + ", map in " + report.mapPath.string());
  for (const std::string& line : report.summary) fb.log(line);
  fb.status(report.holds() ? "Terrain check: every check holds." : "Terrain check: faults found.");
  return report;
}

}  // namespace tessaret
