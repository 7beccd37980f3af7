// The workbench commands as a user runs them: a projection of a real tile
// with the nearest post, exported and located by GDAL; the refusals.
#include <gtest/gtest.h>

#include "fixtures/run_program.h"
#include "fixtures/temp_dir.h"
#include "gis/gdal_support.h"
#include "gis/gis_test_support.h"

namespace tessaret {
namespace {

using testing::BuiltProgram;
using testing::RunProgram;
using testing::TempDir;

// Gives a test its own temporary folder, which serves as configuration home, program folder and,
// through its subfolder e, drive e:. Files one run leaves there are seen by the next run of the
// same Workbench, while anything held in memory ends with the process. The folder is declared
// before env because env is built from its path.
struct Workbench {
  TempDir dir;
  std::vector<std::string> env{"XDG_CONFIG_HOME=" + dir.path().string()};
  Workbench() { std::filesystem::create_directories(dir / "e"); }
  testing::ProgramResult run(std::vector<std::string> args) {
    // The common options go in front of the caller's arguments, so the command name follows them.
    args.insert(args.begin(), {BuiltProgram("tessaret-workbench").string(), "--exe-dir=" + dir.path().string(),
                               "--drive=e:=" + (dir / "e").string()});
    return RunProgram(args, env);
  }
};

// The real Seoul tile in the workbench's default SRTM folder; false (with
// the reason) when GDAL or the tile is not there.
bool WithSeoulTile(Workbench& w, std::string& why) {
  const auto real = testing::RealDataDir() / "N37E126.hgt";
  if (!GdalAvailable()) why = "built without GDAL";
  else if (!std::filesystem::exists(real)) why = real.string() + " is not there";
  if (!why.empty()) return false;
  const auto tiles = w.dir / "e" / "WIP" / "SrtmDev" / "SRTM" / "data fixed";
  std::filesystem::create_directories(tiles);
  std::filesystem::copy_file(real, tiles / "N37E126.hgt");
  return true;
}

TEST(GisCommands, ProjectNearestAndExportAsOneRun) {
  Workbench w;
  if (std::string why; !WithSeoulTile(w, why)) GTEST_SKIP() << why;
  const auto out = w.dir / "seoul.tif";
  const auto r = w.run({"project-low-mem", "--center-lon=127", "--center-lat=37", "--left=126", "--right=126",
                        "--upper=37", "--lower=37", "--resampling=nearest", "+", "export-geotiff",
                        "--file=" + out.string(), "--center-lon=127", "--center-lat=37"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_NE(r.out.find("GeoTIFF written: " + out.string()), std::string::npos) << r.out;
  // A place on land north of the river: the cell's post lies within 250 m.
  const auto v = testing::ValueAt(out, 126.98, 37.57);
  EXPECT_GT(v, 0);
  EXPECT_LT(v, 1000);
}

// The export takes the centre the projection used, whether the chain gives
// it again or not, and refuses one that would put the mesh elsewhere.
TEST(GisCommands, TheExportFollowsTheProjectionThatMadeTheMesh) {
  Workbench w;
  if (std::string why; !WithSeoulTile(w, why)) GTEST_SKIP() << why;
  const std::vector<std::string> project{"project-area", "--center-lon=127", "--center-lat=37", "--left=E126",
                                         "--right=126", "--upper=N37", "--lower=37", "+", "export-geotiff"};
  auto args = project;
  args.push_back("--file=" + (w.dir / "a.tif").string());
  auto r = w.run(args);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_NE(r.out.find("the mesh in use was made by \"Project Area\" in the laea layout about 127 E 37 N"),
            std::string::npos)
      << r.out;
  const auto v = testing::ValueAt(w.dir / "a.tif", 126.98, 37.57);
  EXPECT_GT(v, 0);
  EXPECT_LT(v, 1000);

  for (const std::string wrong : {"--center-lon=-114", "--layout=zar2aredoda"}) {
    args = project;
    args.insert(args.end(), {"--file=" + (w.dir / "b.tif").string(), wrong});
    r = w.run(args);
    EXPECT_NE(r.exitStatus, 0) << wrong;
    EXPECT_NE(r.err.find("would place it elsewhere"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(w.dir / "b.tif")) << wrong;
  }
}

// create-250m cuts the posts straight from the tile, 480 a degree: its
// even posts are the tile's own posts, where GDAL reads the tile.
TEST(GisCommands, CreatedMeshExportedAsGeographicLiesOnItsTile) {
  if (!GdalAvailable()) GTEST_SKIP() << "built without GDAL";
  const auto real = testing::RealDataDir() / "N34E126.hgt";
  if (!std::filesystem::exists(real)) GTEST_SKIP() << real << " is not there";
  Workbench w;
  const auto tiles = w.dir / "e" / "WIP" / "SrtmDev" / "SRTM" / "data fixed";
  std::filesystem::create_directories(tiles);
  std::filesystem::create_directories(w.dir / "theater");
  std::filesystem::copy_file(real, tiles / "N34E126.hgt");
  const auto out = w.dir / "cut.tif";
  // The order matters: the posts are cut first, then loaded as the mesh, then exported from it.
  const auto r = w.run({"create-250m", "--left=E126", "--right=E126", "--upper=N34", "--lower=N34", "+", "load-250m",
                        "+", "export-geotiff", "--layout=geographic", "--west=126", "--north=35",
                        "--file=" + out.string()});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  // p and q count pairs of mesh posts. One mesh post is 1200 / 480 = 2.5 tile posts, so a pair is
  // 5 whole ones: p = 100 gives longitude 126.41667, tile column 500, and q = 40 gives latitude
  // 34.83333, tile row 200.
  for (auto [p, q] : std::vector<std::pair<int, int>>{{0, 0}, {100, 40}, {238, 200}, {30, 238}, {150, 150}}) {
    const double lon = 126 + 2 * p / 480.0, lat = 35 - 2 * q / 480.0;
    int64_t want = testing::ValueAt(real, lon, lat);
    // A void of -32768 lies below this range and is still expected as it is, while -12 is expected
    // as 0.
    if (want >= -29999 && want <= -1) want = 0;  // as Load 250m clears them
    EXPECT_EQ(testing::ValueAt(out, lon, lat), want) << lon << ", " << lat;
  }
  // This is a new process with no mesh in memory, so it loads one again before the export is
  // refused for its absent corner.
  const auto missing = w.run({"load-250m", "+", "export-geotiff", "--layout=geographic", "--file=" + out.string()});
  EXPECT_NE(missing.err.find("needs --west and --north"), std::string::npos) << missing.err;
}

TEST(GisCommands, RefusalsEndTheRunWithTheirReason) {
  Workbench w;
  struct Row {
    std::vector<std::string> args;
    std::string said;
  };
  std::vector<Row> rows{
      {{"project-low-mem", "--resampling=bilinear"},
       "project-low-mem: --resampling=bilinear is not a choice: --resampling takes last, nearest or average"},
      {{"single-srtm", "--resampling=median"}, "single-srtm: --resampling=median is not a choice"},
  };
  if (GdalAvailable()) {
    rows.push_back({{"export-geotiff", "--file=" + (w.dir / "a.tif").string()}, "no mesh is loaded"});
    rows.push_back({{"export-geotiff", "--file=" + (w.dir / "a.tif").string(), "--layout=utm"},
                    "export-geotiff: --layout=utm is not a choice: --layout takes laea, zar2aredoda or geographic"});
    rows.push_back({{"import-shorelines", "--file=x.shp"}, "give --level-field"});
  } else {
    for (const char* c : {"export-geotiff", "export-level-geotiff", "export-tile-geotiff", "export-land-use-geotiff",
                          "import-dem", "import-shorelines"})
      rows.push_back({{c}, std::string(c) + " needs GDAL"});
  }
  for (const auto& row : rows) {
    const auto r = w.run(row.args);
    EXPECT_NE(r.exitStatus, 0) << row.args[0];
    EXPECT_NE((r.out + r.err).find(row.said), std::string::npos) << row.args[0] << ":\n" << r.out << r.err;
  }
}

}  // namespace
}  // namespace tessaret
