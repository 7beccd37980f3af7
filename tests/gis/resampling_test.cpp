// The choice of resampling of the projections: the post nearest to each
// cell's centre against gdalwarp -r near on the same grid, the mean of each
// cell against a plain sum of the posts that land in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "core/errors.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"
#include "gis/gdal_support.h"
#include "gis/geo_raster.h"
#include "gis/gis_test_support.h"
#include "gis/mesh_georeference.h"
#include "srtm/cell_resampling.h"
#include "srtm/hgt_thinning.h"
#include "srtm/resampling.h"
#include "srtm/hgt_fixture.h"
#include "srtm/projection.h"
#include "srtm/srtm3_file.h"
#include "support/lambert_azimuthal_equal_area.h"
#include "support/projections.h"

namespace tessaret {
namespace {

using testing::TempDir;

int16_t Rough(int lon, int lat, int c, int r) {
  if (c == 500 && r == 700) return kVoid;
  return int16_t((c * 7 + r * 13 + lon * 3 + lat * 11) % 2000 - 100);
}

struct Box {
  TempDir dir;
  Paths paths = testing::PathsIn(dir.path());
  Box() { std::filesystem::create_directories(dir / "srtm"); }
  std::filesystem::path tile(const std::string& name) const { return paths.native(paths.SRTMPath + name); }
  void synthetic(int lon, int lat) {
    testing::WriteTile(tile(HgtFileName(lon, lat)), [=](int c, int r) { return Rough(lon, lat, c, r); });
  }
  MeshState project(const AreaBox& box, int lon, int lat, Resampling how, int threads = 0) {
    MeshState mesh;
    ThreadProjectionSettings s;
    s.centreLon = lon;
    s.centreLat = lat;
    s.box = box;
    s.resampling = how;
    s.threads = threads;
    RecordingFeedback fb;
    ViewerHooks viewer;
    ThreadProjection(mesh, s, paths, {}, viewer, fb);
    return mesh;
  }
};

// gdalwarp -r near (exact transformation) of the tiles onto the mesh's own
// grid, values cleaned as the projection cleans its source (-499..-1 to 0);
// gives the cells that differ from the mesh.
int64_t CellsUnlikeGdalwarp(const Box& b, const MeshState& mesh, int lon, int lat, int64_t& cells) {
  const GeoRaster ours = MeshRaster(mesh, {MeshLayout::Laea, double(lon), double(lat)});
  const auto& g = ours.geoTransform;
  std::vector<std::string> vrt{"gdalbuildvrt", "-q", (b.dir / "area.vrt").string()};
  // Later files win where tiles overlap: sorted by name, the northern and
  // eastern tiles give the shared edge posts.
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(b.dir / "srtm")) files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  vrt.insert(vrt.end(), files.begin(), files.end());
  testing::RunTool(vrt);
  auto num = [](double v) {
    char t[64];
    std::snprintf(t, sizeof t, "%.9f", v);
    return std::string(t);
  };
  testing::RunTool({"gdalwarp", "-q", "-overwrite", "-et", "0", "-r", "near", "-ot", "Int16", "-dstnodata", "-32768",
                    "-t_srs", LaeaDefinition(lon, lat), "-te", num(g[0]), num(g[3] + g[5] * ours.height),
                    num(g[0] + g[1] * ours.width), num(g[3]), "-ts", std::to_string(ours.width),
                    std::to_string(ours.height), (b.dir / "area.vrt").string(), (b.dir / "warp.tif").string()});
  const auto warp = testing::ReadThroughGdal(b.dir / "warp.tif");
  const auto& mine = std::get<std::vector<int16_t>>(ours.bands[0].values);
  int64_t differ = 0;
  cells = int64_t(mine.size());
  for (std::size_t i = 0; i < mine.size(); ++i) {
    int64_t v = warp.values[0][i];
    if (v >= -499 && v <= -1) v = 0;
    if (v != mine[i]) ++differ;
  }
  return differ;
}

#define REQUIRE_WARP()                                                         \
  if (!GdalAvailable()) GTEST_SKIP() << "built without GDAL";                   \
  if (!testing::HaveTool("gdalwarp") || !testing::HaveTool("gdalbuildvrt")) \
  GTEST_SKIP() << "gdalwarp and gdalbuildvrt (gdal-bin) are not installed"

TEST(Resampling, NearestAgreesWithGdalwarpOnARealTile) {
  REQUIRE_WARP();
  Box b;
  const auto real = testing::RealDataDir() / "N34E126.hgt";
  if (!std::filesystem::exists(real)) GTEST_SKIP() << real << " is not there";
  std::filesystem::copy_file(real, b.tile("N34E126.hgt"));
  int64_t cells = 0;
  for (auto [lon, lat] : std::vector<std::pair<int, int>>{{126, 35}, {129, 37}}) {
    const MeshState mesh = b.project({126, 126, 34, 34}, lon, lat, Resampling::Nearest);
    EXPECT_EQ(CellsUnlikeGdalwarp(b, mesh, lon, lat, cells), 0) << "of " << cells << " about " << lon << ", " << lat;
  }
}

// Four synthetic tiles of rough ground, a void among them: the seams
// between tiles and the shared edge posts, on one thread and on several.
TEST(Resampling, NearestAgreesWithGdalwarpAcrossTileSeams) {
  REQUIRE_WARP();
  Box b;
  for (int lon : {7, 8})
    for (int lat : {45, 46}) b.synthetic(lon, lat);
  int64_t cells = 0;
  const MeshState one = b.project({7, 8, 46, 45}, 8, 46, Resampling::Nearest, 1);
  EXPECT_EQ(CellsUnlikeGdalwarp(b, one, 8, 46, cells), 0) << "of " << cells;
  const MeshState many = b.project({7, 8, 46, 45}, 8, 46, Resampling::Nearest, 5);
  EXPECT_TRUE(std::ranges::equal(many.grid.values(), one.grid.values()));
  // The rule of the Parts, for scale: most cells differ on such ground.
  const MeshState last = b.project({7, 8, 46, 45}, 8, 46, Resampling::Last);
  EXPECT_GT(CellsUnlikeGdalwarp(b, last, 8, 46, cells), cells / 2);
}

// The mean of each cell from a plain pass over the posts: each projected
// with ProjectPoint, rounded into its cell, voids left out.
TEST(Resampling, AverageIsTheMeanOfTheValidPostsOfEachCell) {
  Box b;
  b.synthetic(20, 50);
  const MeshState mesh = b.project({20, 20, 50, 50}, 20, 51, Resampling::Average);
  TSrtmGrid area(481, 481, 0);
  RecordingFeedback fb;
  ReadHgtAs480(b.tile("N50E020.hgt"), area, fb);
  std::map<std::pair<int64_t, int64_t>, std::pair<int64_t, int>> cells;
  for (int i = 0; i < 480; ++i)
    for (int j = 0; j < 480; ++j) {
      int16_t v = area[i][j];
      if (v >= -499 && v <= -1) v = 0;
      if (v == kVoid) continue;
      double x = 20 + i / 480.0, y = 51 - j / 480.0;
      ProjectPoint(x, y, 0, kEarthRadius, 20e6, 51e6, 0, 0);
      auto& c = cells[{Round((x - mesh.ProjOriginX) / 250), Round((mesh.ProjOriginY - y) / 250)}];
      c.first += v;
      ++c.second;
    }
  int64_t filled = 0;
  for (int x = 0; x < mesh.GridWidth; ++x)
    for (int y = 0; y < mesh.GridHeight; ++y) {
      const auto it = cells.find({x, y});
      const int64_t want = it == cells.end() ? kVoid : Round(double(it->second.first) / it->second.second);
      ASSERT_EQ(mesh.grid[x][y], want) << x << "," << y;
      filled += it != cells.end();
    }
  EXPECT_GT(filled, mesh.GridWidth * mesh.GridHeight / 2);
}

TEST(Resampling, InverseProjectionUndoesTheForwardOne) {
  const auto p = SetupLambertAzimuthal({kEarthRadius, 126e6, 35e6, 0, 0});
  ASSERT_TRUE(p);
  for (auto [lon, lat] : std::vector<std::pair<double, double>>{
           {126, 35}, {126.0001, 35}, {-54, -30}, {127.5, 34.25}, {0, 0}, {179, 89.5}, {126, -20}}) {
    double x = lon, y = lat;
    ASSERT_TRUE(LambertAzimuthalForward(*p, x, y));
    ASSERT_TRUE(LambertAzimuthalInverse(p->centre, x, y));
    EXPECT_NEAR(x, lon, 1e-7) << lon << ", " << lat;
    EXPECT_NEAR(y, lat, 1e-7) << lon << ", " << lat;
  }
  double x = 3 * kEarthRadius, y = 0;
  EXPECT_FALSE(LambertAzimuthalInverse(p->centre, x, y));
}

TEST(Resampling, NamesAreTheThreeChoices) {
  for (auto r : {Resampling::Last, Resampling::Nearest, Resampling::Average})
    EXPECT_EQ(ParseResampling(ResamplingName(r)), r);
  EXPECT_THROW(ParseResampling("bilinear"), UsageError);
}

}  // namespace
}  // namespace tessaret
