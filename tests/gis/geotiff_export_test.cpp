// GeoTIFF exports read back through GDAL and located with GDAL's tools.
#include <gtest/gtest.h>

#include <cmath>

#include "core/errors.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"
#include "gis/gdal_support.h"
#include "gis/geo_raster.h"
#include "gis/gis_test_support.h"
#include "gis/hgt_geotiff.h"
#include "gis/land_use_geotiff.h"
#include "gis/level_geotiff.h"
#include "gis/mesh_georeference.h"
#include "srtm/hgt_fixture.h"
#include "srtm/projection.h"
#include "srtm/srtm3_file.h"
#include "srtm/zar2aredoda.h"
#include "terrain_files/level_files.h"

namespace tessaret {
namespace {

using testing::TempDir;

#define REQUIRE_GDAL()                                                          \
  if (!GdalAvailable()) GTEST_SKIP() << "built without GDAL: no GeoTIFF export"; \
  if (!testing::HaveTool("gdallocationinfo")) GTEST_SKIP() << "gdallocationinfo (gdal-bin) is not installed"

TEST(GeoTiffExport, WithoutGdalTheExportSaysItNeedsIt) {
  if (GdalAvailable()) GTEST_SKIP() << "built with GDAL";
  TempDir dir;
  GeoRaster r;
  r.width = r.height = 1;
  r.bands.push_back({"elevation", "m", std::vector<int16_t>{1}, std::nullopt});
  try {
    WriteGeoTiff(dir / "a.tif", r);
    FAIL() << "no refusal";
  } catch (const UsageError& e) {
    EXPECT_NE(std::string(e.what()).find("needs GDAL"), std::string::npos) << e.what();
  }
}

// A small projected mesh with a void, an extra column and row that the
// export must leave out, and an origin that is no whole number of cells.
MeshState SmallMesh() {
  MeshState m;
  m.GridWidth = 7;
  m.GridHeight = 5;
  m.grid.resize(8, 6, 99);
  for (int x = 0; x < 7; ++x)
    for (int y = 0; y < 5; ++y) m.grid[x][y] = int16_t(100 * x + y - 250);
  m.grid[3][2] = kVoid;
  m.ProjOriginX = -12345.5;
  m.ProjOriginY = 67890.25;
  return m;
}

TEST(GeoTiffExport, MeshReadsBackWithItsValuesCornersAndProjection) {
  REQUIRE_GDAL();
  TempDir dir;
  const MeshState m = SmallMesh();
  WriteGeoTiff(dir / "mesh.tif", MeshRaster(m, {MeshLayout::Laea, 126, 35}));
  const auto r = testing::ReadThroughGdal(dir / "mesh.tif");
  ASSERT_EQ(r.width, 7);
  ASSERT_EQ(r.height, 5);
  ASSERT_EQ(r.bands, 1);
  for (int x = 0; x < 7; ++x)
    for (int y = 0; y < 5; ++y) EXPECT_EQ(r.values[0][y * 7 + x], m.grid[x][y]) << x << "," << y;
  // Posts are cell centres: post (0, 0) lies at the origin.
  const std::array<double, 6> g{-12345.5 - 125, 250, 0, 67890.25 + 125, 0, -250};
  EXPECT_EQ(r.geoTransform, g);
  EXPECT_TRUE(testing::SameSpatialReference(r.wkt, LaeaDefinition(126, 35))) << r.wkt;
  EXPECT_FALSE(testing::SameSpatialReference(r.wkt, LaeaDefinition(126, 35.5)));
  EXPECT_FALSE(testing::SameSpatialReference(r.wkt, "+proj=laea +lat_0=35 +lon_0=126 +ellps=WGS84"));
  EXPECT_TRUE(r.hasNoData[0]);
  EXPECT_EQ(r.noData[0], -32768);
  EXPECT_EQ(r.units[0], "m");
}

// The world file gives the centre of the first pixel, the post at the
// origin; the .prj is the same projection in ESRI's words.
// The making of a grid is kept only while that grid is the one in use.
TEST(GeoTiffExport, TheRecordOfAProjectionDescribesOnlyTheGridItMade) {
  MeshState mesh;
  EXPECT_EQ(MeshMakingOf(mesh), nullptr);
  mesh.grid.resize(5, 4, 1);
  mesh.GridWidth = 4;
  mesh.GridHeight = 3;
  RecordMeshMaking(mesh, MeshLayout::Laea, 28, 61, "Project Area");
  ASSERT_NE(MeshMakingOf(mesh), nullptr);
  EXPECT_EQ(MeshMakingOf(mesh)->centreLon, 28);
  mesh.grid.at(1, 1) = 7;  // an edit keeps it
  EXPECT_NE(MeshMakingOf(mesh), nullptr);
  MeshState loaded = mesh;  // another buffer, as any load gives
  EXPECT_EQ(MeshMakingOf(loaded), nullptr);
  mesh.ProjOriginX = 1000;  // a mesh file of the same size read into the same buffer
  EXPECT_EQ(MeshMakingOf(mesh), nullptr);
}

TEST(GeoTiffExport, WorldFileAndPrjDescribeTheSameGrid) {
  REQUIRE_GDAL();
  TempDir dir;
  const GeoRaster r = MeshRaster(SmallMesh(), {MeshLayout::Laea, 126, 35});
  WriteWorldFiles(dir / "mesh.tif", r);
  EXPECT_EQ(testing::ReadText(dir / "mesh.tfw"),
            "250.0000000000\r\n0.0000000000\r\n0.0000000000\r\n-250.0000000000\r\n-12345.5000000000\r\n"
            "67890.2500000000\r\n");
  EXPECT_TRUE(testing::SameSpatialReference(testing::ReadText(dir / "mesh.prj"), LaeaDefinition(126, 35)));
  MeshState zar;
  zar.GridWidth = zar.GridHeight = 16;
  zar.grid.resize(17, 17, 0);
  EXPECT_THROW(WriteWorldFiles(dir / "zar.tif", MeshRaster(zar, {MeshLayout::Zar2aredoda, -7.77, 34.8})), UsageError);
}

TEST(GeoTiffExport, AFailedExportLeavesTheOldFile) {
  REQUIRE_GDAL();
  TempDir dir;
  testing::WriteText(dir / "mesh.tif", "old");
  MeshState empty;
  EXPECT_THROW(WriteGeoTiff(dir / "mesh.tif", MeshRaster(empty, {})), UsageError);
  EXPECT_THROW(WriteGeoTiff(dir / "no-folder" / "mesh.tif", MeshRaster(SmallMesh(), {})), FileError);
  EXPECT_EQ(testing::ReadText(dir / "mesh.tif"), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(GeoTiffExport, ZarSquareIsLocatedByControlPointsOnItsParallels) {
  REQUIRE_GDAL();
  TempDir dir;
  MeshState m;
  m.GridWidth = m.GridHeight = 8192;
  m.grid.resize(8193, 8193, 7);
  WriteGeoTiff(dir / "zar.tif", MeshRaster(m, {MeshLayout::Zar2aredoda, -7.77, 34.8}));
  const auto r = testing::ReadThroughGdal(dir / "zar.tif");
  EXPECT_GT(r.gcpCount, 100);
  EXPECT_TRUE(testing::SameSpatialReference(r.wkt, "EPSG:4326"));
  // GDAL puts post (c, r) where the sampling took it from: on parallel
  // north - r dLat, at west(r) + c (east(r) - west(r)) / 8192.
  const SquareCorners sq = SquareAbout(34.8, -7.77, 2048);
  for (const auto& [c, r] : std::vector<std::pair<int, int>>{{0, 0}, {4096, 4096}, {8191, 8191}, {100, 7000}}) {
    const double lat = sq.nw.lat - r * (sq.nw.lat - sq.sw.lat) / 8192;
    const double west = sq.nw.lon - r * (sq.nw.lon - sq.sw.lon) / 8192, east = sq.ne.lon + r * (sq.nw.lon - sq.sw.lon) / 8192;
    const auto [x, y] = testing::ControlPointLocation(dir / "zar.tif", c + 0.5, r + 0.5);
    EXPECT_NEAR(x, west + c * (east - west) / 8192, 1e-7) << c << "," << r;
    EXPECT_NEAR(y, lat, 1e-7) << c << "," << r;
  }
  EXPECT_EQ(ParseMeshLayout("zar2aredoda"), MeshLayout::Zar2aredoda);
  EXPECT_THROW(ParseMeshLayout("utm"), UsageError);
}

// The real tile's sample nearest to (lon, lat) within `reach` posts, as
// the projection cleans it, against the export's value there.
bool NearASourcePost(const TSrtm3File& tile, double lon, double lat, int16_t value, int reach) {
  const int c = int(std::lround((lon - tile.lon) * 1200)), r = int(std::lround((tile.lat + 1 - lat) * 1200));
  for (int dc = -reach; dc <= reach; ++dc)
    for (int dr = -reach; dr <= reach; ++dr) {
      int16_t v = tile.data.at(c + dc, r + dr);
      if (v >= -499 && v <= -1) v = 0;
      if (v == value) return true;
    }
  return false;
}

TEST(GeoTiffExport, ProjectedRealTileLiesOnTheMapWhereItsPlacesAre) {
  REQUIRE_GDAL();
  TempDir dir;
  Paths paths = testing::PathsIn(dir.path());
  std::filesystem::create_directories(dir / "srtm");
  const auto real = testing::RealDataDir() / "N34E126.hgt";
  if (!std::filesystem::exists(real)) GTEST_SKIP() << real << " is not there";
  std::filesystem::copy_file(real, dir / "srtm" / "N34E126.hgt");
  MeshState mesh;
  ThreadProjectionSettings s;
  s.centreLon = 127;
  s.centreLat = 36;
  s.box = {126, 126, 34, 34};
  s.resampling = Resampling::Nearest;
  RecordingFeedback fb;
  ViewerHooks viewer;
  ThreadProjection(mesh, s, paths, {}, viewer, fb);
  WriteGeoTiff(dir / "mesh.tif", MeshRaster(mesh, {MeshLayout::Laea, 127, 36}));
  TSrtm3File tile;
  ASSERT_TRUE(ReadSrtm3File(dir / "srtm" / "N34E126.hgt", tile, fb));
  // Places across the tile, hills and sea; the cell that holds each takes
  // a post within 250 m of it (3 posts north-south, 4 east-west).
  const std::vector<std::pair<double, double>> places{
      {126.5, 34.5}, {126.13, 34.91}, {126.87, 34.12}, {126.71, 34.77}, {126.25, 34.3}, {126.95, 34.95}};
  for (const auto& [lon, lat] : places) {
    const auto v = testing::ValueAt(dir / "mesh.tif", lon, lat);
    EXPECT_TRUE(NearASourcePost(tile, lon, lat, int16_t(v), 4)) << lon << ", " << lat << ": " << v;
  }
  // The north-west corner cell lies off the tile: no data.
  EXPECT_EQ(testing::ReadThroughGdal(dir / "mesh.tif").values[0][0], -32768);
}

TEST(GeoTiffExport, TileAgreesWithGdalsOwnReadingOfIt) {
  REQUIRE_GDAL();
  TempDir dir;
  RecordingFeedback fb;
  const auto tile = testing::WriteTile(dir / "S05W071.hgt", [](int c, int r) {
    return int16_t(c == 600 && r == 7 ? kVoid : c * 3 - r * 2);
  });
  WriteGeoTiff(dir / "tile.tif", HgtRaster(tile, fb));
  for (const auto& [c, r] : std::vector<std::pair<int, int>>{{0, 0}, {1200, 1200}, {600, 7}, {37, 1111}, {1200, 0}}) {
    const double lon = -71 + c / 1200.0, lat = -4 - r / 1200.0;
    EXPECT_EQ(testing::ValueAt(dir / "tile.tif", lon, lat), testing::ValueAt(tile, lon, lat)) << c << "," << r;
  }
  const auto back = testing::ReadThroughGdal(dir / "tile.tif");
  EXPECT_TRUE(testing::SameSpatialReference(back.wkt, "EPSG:4326"));
  EXPECT_EQ(back.noData[0], -32768);
  testing::WriteText(dir / "X05W071.hgt", std::string(kHgtFileBytes, '\0'));
  EXPECT_THROW(HgtRaster(dir / "X05W071.hgt", fb), UsageError);
}

// A land-use tile: 120 x 120 cells of 30 arc-seconds, row 0 on the north
// edge; GDAL finds each cell's byte at the cell's place.
TEST(GeoTiffExport, LandUseTileCellsLieWhereTheyCover) {
  REQUIRE_GDAL();
  TempDir dir;
  std::vector<uint8_t> bytes(120 * 120);
  for (int r = 0; r < 120; ++r)
    for (int c = 0; c < 120; ++c) bytes[r * 120 + c] = uint8_t((c * 3 + r * 7) % 251);
  testing::WriteBytes(dir / "S05W071.fdd", bytes);
  RecordingFeedback fb;
  const GeoRaster r = LandUseRaster(dir / "S05W071.fdd", fb);
  WriteGeoTiff(dir / "land.tif", r);
  for (const auto& [c, row] : std::vector<std::pair<int, int>>{{0, 0}, {119, 119}, {7, 100}, {64, 3}}) {
    const double lon = -71 + (c + 0.5) / 120, lat = -4 - (row + 0.5) / 120;
    EXPECT_EQ(testing::ValueAt(dir / "land.tif", lon, lat), (c * 3 + row * 7) % 251) << c << "," << row;
  }
  const auto back = testing::ReadThroughGdal(dir / "land.tif");
  EXPECT_TRUE(testing::SameSpatialReference(back.wkt, "EPSG:4326"));
  EXPECT_FALSE(back.hasNoData[0]);
  testing::WriteBytes(dir / "S05W071x.fdd", std::vector<uint8_t>(100));
  EXPECT_THROW(LandUseRaster(dir / "S05W071x.fdd", fb), FileError);
}

// A level of 16 posts a side (the level 1 of a 32-post theater): one
// segment whose records are stored in the level file after a gap.
TEST(GeoTiffExport, LevelHasElevationsAndTextureIdsRowsFromTheNorth) {
  REQUIRE_GDAL();
  TempDir dir;
  std::vector<uint8_t> level(9 * 10, 0xEE), offsets(4);
  PutU32(offsets.data(), uint32_t(level.size()));
  for (int t = 0; t < 16; ++t)
    for (int o = 0; o < 16; ++o) {
      std::vector<uint8_t> rec(9);
      PutPostRecord(rec.data(), {uint32_t(1000 + 16 * t + o), int16_t(10 * t - o), 0, 0, 0});
      level.insert(level.end(), rec.begin(), rec.end());
    }
  testing::WriteBytes(dir / "THEATER.L1", level);
  testing::WriteBytes(dir / "THEATER.O1", offsets);
  RecordingFeedback fb;
  LevelGeoreference where{1, 32, 5000, 9000, 127, 37};
  WriteGeoTiff(dir / "level.tif", LevelRaster(dir / "THEATER.L1", where, fb));
  const auto r = testing::ReadThroughGdal(dir / "level.tif");
  ASSERT_EQ(r.bands, 2);
  ASSERT_EQ(r.width, 16);
  // File row 0 is the southern row: the raster's last.
  for (int t = 0; t < 16; ++t)
    for (int o = 0; o < 16; ++o) {
      const std::size_t i = std::size_t(15 - t) * 16 + o;
      EXPECT_EQ(r.values[0][i], 10 * t - o);
      EXPECT_EQ(r.values[1][i], 1000 + 16 * t + o);
    }
  const std::array<double, 6> g{5000 - 250, 500, 0, 9000 + 250, 0, -500};
  EXPECT_EQ(r.geoTransform, g);
  EXPECT_EQ(r.units[0], "ft");
  EXPECT_THROW(LevelRaster(dir / "THEATER.L1", {6, 4096}, fb), UsageError);
  EXPECT_THROW(LevelRaster(dir / "THEATER.L1", {1, 40}, fb), UsageError);
}

}  // namespace
}  // namespace tessaret
