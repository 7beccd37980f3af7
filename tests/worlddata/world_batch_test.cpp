// The world-scale batch: lake elevations merged over tiles whatever the
// order, and the GNU parallel script run on two splits of the same tiles
// giving the same bytes.
#include <gtest/gtest.h>

#include "core/null_feedback.h"
#include "core/recording_feedback.h"
#include "fixtures/run_program.h"
#include "fixtures/temp_dir.h"
#include "platform/ini_file.h"
#include "srtm/srtm3_file.h"
#include "world_fixture.h"
#include "worlddata/gshhs_file.h"
#include "worlddata/world_batch.h"

namespace tessaret {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// A ring along the box lon0..lon1 x lat0..lat1 with a vertex every `step`
// degrees, so that every tile band holds vertices.
GshhsRecord Ring(int32_t id, int32_t level, double lon0, double lat0, double lon1, double lat1, double step) {
  GshhsRecord r{id, level, {}};
  for (double x = lon0; x < lon1; x += step) r.points.push_back({x, lat0});
  for (double y = lat0; y < lat1; y += step) r.points.push_back({lon1, y});
  for (double x = lon1; x > lon0; x -= step) r.points.push_back({x, lat1});
  for (double y = lat1; y > lat0; y -= step) r.points.push_back({lon0, y});
  r.points.push_back(r.points.front());
  return r;
}

// Four tiles N40E050 .. N41E051, land everywhere but a strip of sea in
// the south-west, and a lake across the meridian 51.
struct World {
  TempDir dir;
  std::vector<fs::path> tiles;
  World() {
    WriteBytes(dir / "shore.b", GshhsBytes({Ring(1, 1, 50.1, 40.1, 51.9, 41.9, 0.1),
                                            Ring(2, 2, 50.8, 40.4, 51.2, 40.6, 0.02)}));
    fs::create_directories(dir / "tiles");
    NullFeedback fb;
    for (int lat : {40, 41})
      for (int lon : {50, 51}) {
        TSrtm3File t;
        t.width = t.height = kHgtSize;
        t.lon = lon;
        t.lat = lat;
        t.data.resize(kHgtSize, kHgtSize, 0);
        for (int c = 0; c < kHgtSize; ++c)
          for (int r = 0; r < kHgtSize; ++r) t.data[c][r] = int16_t(40 + (lon - 50) * 10 + (c * 7 + r * 3) % 50 - 20);
        if (lon == 50 && lat == 41)
          for (int c = 500; c < 560; ++c)
            for (int r = 500; r < 530; ++r) t.data[c][r] = kVoid;
        tiles.push_back(dir / "tiles" / HgtFileName(lon, lat));
        WriteSrtm3File(tiles.back(), t, fb);
      }
  }
};

TEST(MergeLakeElevations, MinimumOverTilesWhateverTheOrderAndSplit) {
  World w;
  RecordingFeedback fb;
  ViewState view;
  const TGshhsFile set = LoadGshhsShorelines(w.dir / "shore.b", view, fb);
  std::vector<fs::path> files;
  for (const auto& t : w.tiles) {
    files.push_back(w.dir / (t.stem().string() + ".lakes"));
    WriteText(files.back(), LakeMinimaText(TileLakeElevations(set, t, fb)));
  }
  const LakeMinima west = ReadLakeMinima(files[0]), east = ReadLakeMinima(files[1]);
  ASSERT_EQ(west.count(2), 1u);
  ASSERT_EQ(east.count(2), 1u);
  const int lowest = std::max(std::min(west.at(2), east.at(2)), 1);
  std::vector<fs::path> reversed(files.rbegin(), files.rend());
  MergeLakeElevations(files, w.dir / "a.ini", fb);
  MergeLakeElevations(reversed, w.dir / "b.ini", fb);
  EXPECT_EQ(ReadText(w.dir / "a.ini"), ReadText(w.dir / "b.ini"));
  EXPECT_EQ(IniFile::Load(w.dir / "a.ini").readInteger("2", "elevation", -1), lowest);
  // An entry already in the ini is kept.
  WriteText(w.dir / "c.ini", "[2]\r\nelevation=77\r\n");
  EXPECT_EQ(MergeLakeElevations(files, w.dir / "c.ini", fb), 0);
  EXPECT_EQ(IniFile::Load(w.dir / "c.ini").readInteger("2", "elevation", -1), 77);
  // Updated from the tiles it takes their minimum; a lake they do not name keeps its entry.
  WriteText(w.dir / "d.ini", "[2]\r\nelevation=77\r\n[9]\r\nelevation=5\r\n");
  EXPECT_EQ(MergeLakeElevations(files, w.dir / "d.ini", fb, MergeMode::UpdateFromTiles), 1);
  EXPECT_EQ(IniFile::Load(w.dir / "d.ini").readInteger("2", "elevation", -1), lowest);
  EXPECT_EQ(IniFile::Load(w.dir / "d.ini").readInteger("9", "elevation", -1), 5);
}

TEST(WorldBatchScript, TwoSplitsOfTheSameTilesGiveTheSameBytes) {
  if (std::system("command -v parallel >/dev/null 2>&1") != 0) GTEST_SKIP() << "GNU parallel is not installed";
  World w;
  const std::string script = std::string(TESSARET_SOURCE_DIR) + "/scripts/world-batch.sh";
  const std::string workbench = BuiltProgram("tessaret-workbench").string();
  auto run = [&](const fs::path& work, const std::string& pass, std::vector<int> which) {
    std::vector<std::string> args{script, "--polygons=" + (w.dir / "shore.b").string(), "--work=" + work.string(),
                                  "--pass=" + pass, "--jobs=2", "--workbench=" + workbench};
    for (int k : which) args.push_back(w.tiles[k].string());
    const ProgramResult r = RunProgram(args);
    EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
  };
  // All at once; then two machines' worth of tiles each way.
  run(w.dir / "all", "all", {0, 1, 2, 3});
  for (const auto& [name, first, second] : {std::tuple{"a", std::vector{0, 1}, std::vector{2, 3}},
                                            std::tuple{"b", std::vector{3, 0}, std::vector{1, 2}}}) {
    const fs::path work = w.dir / name;
    run(work, "lakes", first);
    run(work, "lakes", second);
    run(work, "merge", {});
    run(work, "fix", second);
    run(work, "fix", first);
  }
  EXPECT_EQ(ReadText(w.dir / "all" / "lakeelevations.ini"), ReadText(w.dir / "a" / "lakeelevations.ini"));
  EXPECT_EQ(ReadText(w.dir / "all" / "lakeelevations.ini"), ReadText(w.dir / "b" / "lakeelevations.ini"));
  for (const auto& t : w.tiles) {
    SCOPED_TRACE(t.filename().string());
    const auto all = ReadBytes(w.dir / "all" / "fixed" / t.filename());
    EXPECT_EQ(all, ReadBytes(w.dir / "a" / "fixed" / t.filename()));
    EXPECT_EQ(all, ReadBytes(w.dir / "b" / "fixed" / t.filename()));
  }
  // The lake has one elevation on both sides of the tile edge.
  NullFeedback fb;
  TSrtm3File west, east;
  ReadSrtm3File(w.dir / "all" / "fixed" / "N40E050.hgt", west, fb);
  ReadSrtm3File(w.dir / "all" / "fixed" / "N40E051.hgt", east, fb);
  const int e = IniFile::Load(w.dir / "all" / "lakeelevations.ini").readInteger("2", "elevation", -1);
  EXPECT_EQ(west.data[1100][600], e);
  EXPECT_EQ(east.data[100][600], e);
  EXPECT_EQ(west.data[10][1190], 0);  // sea in the south-west corner
  // A second run skips what is done and changes nothing.
  const auto before = ReadBytes(w.dir / "all" / "fixed" / "N40E050.hgt");
  run(w.dir / "all", "all", {0, 1, 2, 3});
  EXPECT_EQ(before, ReadBytes(w.dir / "all" / "fixed" / "N40E050.hgt"));
}


// Runs scripts/world-batch.sh with the tiles of `tilesDir` into `work`.
ProgramResult RunWorldBatch(const fs::path& polygons, const fs::path& work, const fs::path& tilesDir,
                            std::vector<std::string> extra = {}) {
  std::vector<std::string> args{std::string(TESSARET_SOURCE_DIR) + "/scripts/world-batch.sh",
                                "--polygons=" + polygons.string(), "--work=" + work.string(),
                                "--tiles=" + tilesDir.string(), "--jobs=2",
                                "--workbench=" + BuiltProgram("tessaret-workbench").string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return RunProgram(args);
}

int64_t SamplesDiffering(const fs::path& a, const fs::path& b) {
  const auto x = ReadBytes(a), y = ReadBytes(b);
  if (x.size() != y.size()) return -1;
  int64_t n = 0;
  for (std::size_t k = 0; k + 1 < x.size(); k += 2) n += x[k] != y[k] || x[k + 1] != y[k + 1];
  return n;
}

// A second run in the same work folder with one more tile of a lake must
// level the lake anew in the tile of the first run: the repair of a tile is
// reused only while its tile, the polygons and its lakes' elevations are
// unchanged. `first` alone, then `first` and `second`, against one run on
// both.
void ExpectMoreTilesRedoTheLake(const fs::path& polygons, const fs::path& dir, const fs::path& first,
                                const fs::path& second, int lake) {
  fs::create_directories(dir / "one");
  fs::create_directories(dir / "two");
  fs::copy_file(first, dir / "one" / first.filename());
  fs::copy_file(first, dir / "two" / first.filename());
  fs::copy_file(second, dir / "two" / second.filename());
  const fs::path again = dir / "again", once = dir / "once";
  ProgramResult r = RunWorldBatch(polygons, again, dir / "one");
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
  const int alone = IniFile::Load(again / "lakeelevations.ini").readInteger(std::to_string(lake), "elevation", -1);
  fs::copy_file(again / "fixed" / first.filename(), dir / "stale.hgt");
  r = RunWorldBatch(polygons, again, dir / "two");
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
  r = RunWorldBatch(polygons, once, dir / "two");
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
  const int both = IniFile::Load(once / "lakeelevations.ini").readInteger(std::to_string(lake), "elevation", -1);
  ASSERT_LT(both, alone) << "the second tile must lower the lake for the case to show anything";
  EXPECT_EQ(IniFile::Load(again / "lakeelevations.ini").text(), IniFile::Load(once / "lakeelevations.ini").text());
  EXPECT_GT(SamplesDiffering(dir / "stale.hgt", once / "fixed" / first.filename()), 1000);
  EXPECT_EQ(SamplesDiffering(again / "fixed" / first.filename(), once / "fixed" / first.filename()), 0);
  EXPECT_EQ(SamplesDiffering(again / "fixed" / second.filename(), once / "fixed" / second.filename()), 0);
}

TEST(WorldBatchScript, MoreTilesOfALakeLevelItAnewInTheTilesDoneBefore) {
  if (std::system("command -v parallel >/dev/null 2>&1") != 0) GTEST_SKIP() << "GNU parallel is not installed";
  {
    SCOPED_TRACE("made tiles: the lake across 51 E, its western tile lower");
    World w;
    ExpectMoreTilesRedoTheLake(w.dir / "shore.b", w.dir / "case", w.tiles[1], w.tiles[0], 2);
  }
  if (!fs::exists(RealData("gshhs_world_c.b"))) GTEST_SKIP() << "the shared real data is not there";
  SCOPED_TRACE("real tiles named as two tiles of the large lake 765 of the world shorelines");
  TempDir dir;
  fs::create_directories(dir / "src");
  fs::copy_file(RealData("N37E126.hgt"), dir / "src" / "S01E032.hgt");
  fs::copy_file(RealData("N34E126.hgt"), dir / "src" / "S03E032.hgt");
  ExpectMoreTilesRedoTheLake(RealData("gshhs_world_c.b"), dir / "case", dir / "src" / "S01E032.hgt",
                             dir / "src" / "S03E032.hgt", 765);
}

// Results are written without a flush to disk; one that a failing machine
// left short, or that someone edited, no longer has the hash of its record
// and is made again.
TEST(WorldBatchScript, ADamagedResultIsMadeAgain) {
  if (std::system("command -v parallel >/dev/null 2>&1") != 0) GTEST_SKIP() << "GNU parallel is not installed";
  World w;
  fs::create_directories(w.dir / "in");
  for (const auto& t : w.tiles) fs::copy_file(t, w.dir / "in" / t.filename());
  ProgramResult r = RunWorldBatch(w.dir / "shore.b", w.dir / "work", w.dir / "in");
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
  const fs::path fixed = w.dir / "work" / "fixed" / "N40E050.hgt", lakes = w.dir / "work" / "lakes" / "N40E051.lakes";
  const auto good = ReadBytes(fixed);
  const auto goodLakes = ReadBytes(lakes);
  WriteBytes(fixed, std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2));
  WriteText(lakes, "");
  r = RunWorldBatch(w.dir / "shore.b", w.dir / "work", w.dir / "in");
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
  EXPECT_EQ(ReadBytes(fixed), good);
  EXPECT_EQ(ReadBytes(lakes), goodLakes);
}

TEST(WorldBatchScript, FollowsLinkedTilesAndEndsNonZeroWithoutAny) {
  if (std::system("command -v parallel >/dev/null 2>&1") != 0) GTEST_SKIP() << "GNU parallel is not installed";
  World w;
  const fs::path linked = w.dir / "linked";
  fs::create_directories(linked);
  fs::create_symlink(w.tiles[0], linked / w.tiles[0].filename());
  std::vector<std::string> names{w.tiles[0].filename().string()};
  if (fs::exists(RealData("N34E126.hgt"))) {
    fs::create_symlink(RealData("N34E126.hgt"), linked / "N34E126.hgt");
    names.push_back("N34E126.hgt");
  }
  fs::create_symlink(w.dir / "nowhere.hgt", linked / "N10E010.hgt");  // a broken link is no tile
  ProgramResult r = RunWorldBatch(w.dir / "shore.b", w.dir / "work", linked);
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("merged " + std::to_string(names.size()) + " tiles"), std::string::npos) << r.out;
  for (const auto& name : names) EXPECT_TRUE(fs::is_regular_file(w.dir / "work" / "fixed" / name)) << name;
  EXPECT_FALSE(fs::exists(w.dir / "work" / "fixed" / "N10E010.hgt"));

  const fs::path empty = w.dir / "empty";
  fs::create_directories(empty);
  fs::create_symlink(w.dir / "nowhere.hgt", empty / "N10E010.hgt");
  r = RunWorldBatch(w.dir / "shore.b", w.dir / "work2", empty);
  EXPECT_NE(r.exitStatus, 0);
  EXPECT_NE(r.err.find("no tile found in " + empty.string()), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tessaret
