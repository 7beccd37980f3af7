// Rasters made in the test imported into SRTM-3 tiles and read back by the
// tile reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "core/errors.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"
#include "gis/dem_import.h"
#include "gis/gdal_support.h"
#include "gis/geo_raster.h"
#include "gis/gis_test_support.h"
#include "srtm/hgt_fixture.h"
#include "srtm/srtm3_file.h"

namespace tessaret {
namespace {

using testing::TempDir;

// A 1-arc-second raster over 10.6 .. 12.3 E, 45.4 .. 46.2 N: pixel (i, j)
// centred on 10.6 + i/3600, 46.2 - j/3600, with a hole of no data.
constexpr int kW = 6121, kH = 2881;
// Height that can be worked out for each pixel, so the tests need no stored copy. Outside the hole
// it runs from -50 to 3949 and cannot be mistaken for -9999. One(1440, 720) is 12240 % 4000 - 50 =
// 190.
int16_t One(int i, int j) {
  if (i >= 3000 && i < 3100 && j >= 1000 && j < 1050) return -9999;
  return int16_t((i * 7 + j * 3) % 4000 - 50);
}

// Without a spatial reference the numbers stay the same and only the statement of what they mean
// is absent.
GeoRaster OneSecondRaster(bool withSrs) {
  GeoRaster r;
  r.width = kW;
  r.height = kH;
  r.srs = withSrs ? "EPSG:4326" : "";
  const double s = 1.0 / 3600;
  // A geotransform starts at the outer corner of the first pixel, so the origin is half a pixel
  // west and north of its centre. Without that shift the pixel centres would miss the tile posts.
  r.geoTransform = {10.6 - s / 2, s, 0, 46.2 + s / 2, 0, -s};
  std::vector<int16_t> v(std::size_t(kW) * kH);
  for (int j = 0; j < kH; ++j)
    for (int i = 0; i < kW; ++i) v[std::size_t(j) * kW + i] = One(i, j);
  r.bands.push_back({"elevation", "m", std::move(v), -9999.0});
  return r;
}

TEST(DemImport, OneSecondRasterBecomesTilesThatMatchWhereTheGridsMeet) {
  if (!GdalAvailable()) GTEST_SKIP() << "built without GDAL";
  TempDir dir;
  WriteGeoTiff(dir / "dem.tif", OneSecondRaster(true));
  Paths paths = testing::PathsIn(dir.path());
  RecordingFeedback fb;
  const auto written = ImportDem({(dir / "dem.tif").string(), (dir / "tiles").string()}, paths, fb);
  // The raster touches longitudes 10, 11 and 12 and latitudes 45 and 46: three times two tiles.
  ASSERT_EQ(written.size(), 6u);
  EXPECT_TRUE(std::filesystem::exists(dir / "tiles" / "N45" / "N45E011.hgt"));
  EXPECT_TRUE(std::filesystem::exists(dir / "tiles" / "N46" / "N46E012.hgt"));
  for (auto [lon, lat] : std::vector<std::pair<int, int>>{{11, 45}, {10, 46}, {12, 45}}) {
    TSrtm3File tile;
    ASSERT_TRUE(ReadSrtm3File(dir / "tiles" / HgtTileName(lon, lat).replace(3, 1, "/"), tile, fb));
    ASSERT_EQ(tile.lon, lon);
    int64_t checked = 0;
    // A sample of the posts. Tiles have a post each 3 arc seconds, so one post is 3 pixels, and
    // the raster begins 2160 pixels east of 10 E and 720 north of 46 N. Post (0, 0) of the tile
    // 11, 45 is therefore pixel (1440, 720).
    for (int r = 0; r < kHgtSize; r += 7)
      for (int c = 0; c < kHgtSize; c += 5) {
        // Post (c, r) is pixel (i, j) of the raster, or lies off it.
        const int i = (lon - 10) * 3600 - 2160 + 3 * c, j = (46 - lat) * 3600 + 720 + 3 * r - 3600;
        const bool on = i >= 0 && i < kW && j >= 0 && j < kH;
        // Posts off the raster and posts in its hole must both read as void.
        const int16_t want = !on || One(i, j) == -9999 ? kVoid : One(i, j);
        ASSERT_EQ(tile.data[c][r], want) << lon << "," << lat << " post " << c << "," << r;
        checked += on;
      }
    // Keeps the loop from passing on void posts alone: enough of the sample has to lie on the
    // raster.
    EXPECT_GT(checked, 1000);
  }
  EXPECT_EQ(fb.logLines().back(), "6 tiles written");
}

// A real tile read by GDAL's own tile driver lands on the same posts: the
// import gives it back byte for byte.
TEST(DemImport, RealTileComesBackUnchanged) {
  if (!GdalAvailable()) GTEST_SKIP() << "built without GDAL";
  const auto real = testing::RealDataDir() / "N37E126.hgt";
  if (!std::filesystem::exists(real)) GTEST_SKIP() << real << " is not there";
  TempDir dir;
  Paths paths = testing::PathsIn(dir.path());
  RecordingFeedback fb;
  // Flat puts the tile straight into the folder; the default used above makes a subfolder such as
  // N45.
  DemImport im{real.string(), (dir / "tiles").string(), TileLayout::Flat};
  // The posts on the tile's edges belong to its neighbours as well, so a single file shows that a
  // shared edge alone makes no further tile.
  ASSERT_EQ(ImportDem(im, paths, fb).size(), 1u);
  EXPECT_EQ(testing::ReadBytes(dir / "tiles" / "N37E126.hgt"), testing::ReadBytes(real));
}

// A raster that covers part of a tile already in the folder updates that
// part and keeps the rest.
TEST(DemImport, ATileAlreadyThereKeepsWhatTheRasterDoesNotCover) {
  if (!GdalAvailable()) GTEST_SKIP() << "built without GDAL";
  TempDir dir;
  Paths paths = testing::PathsIn(dir.path());
  const auto old = testing::WriteTile(dir / "tiles" / "N45E011.hgt", [](int, int) { return int16_t(1234); });
  WriteGeoTiff(dir / "dem.tif", OneSecondRaster(true));
  RecordingFeedback fb;
  ImportDem({(dir / "dem.tif").string(), (dir / "tiles").string(), TileLayout::Flat}, paths, fb);
  TSrtm3File tile;
  ASSERT_TRUE(ReadSrtm3File(old, tile, fb));
  EXPECT_EQ(tile.data[0][1200], 1234);   // 11 E 45 N: south of the raster
  EXPECT_EQ(tile.data[530][100], 1234);   // in its hole of no data
  EXPECT_EQ(tile.data[0][0], One(1440, 720));
  EXPECT_EQ(tile.data[1000][300], One(4440, 1620));
  EXPECT_NE(std::find(fb.logLines().begin(), fb.logLines().end(), "tile updated: " + old.string()), fb.logLines().end());

  // Imported in the other layout, the tile is updated where it lies: no
  // second copy in a latitude folder for the projections to pass over.
  EXPECT_EQ(ImportDem({(dir / "dem.tif").string(), (dir / "tiles").string(), TileLayout::LatitudeFolders}, paths, fb)
                .size(),
            6u);
  EXPECT_FALSE(std::filesystem::exists(dir / "tiles" / "N45"));
  EXPECT_FALSE(std::filesystem::exists(dir / "tiles" / "N46"));
}

TEST(DemImport, ARasterThatDoesNotSayWhereItLiesNeedsASpatialReference) {
  if (!GdalAvailable()) GTEST_SKIP() << "built without GDAL";
  TempDir dir;
  WriteGeoTiff(dir / "bare.tif", OneSecondRaster(false));
  Paths paths = testing::PathsIn(dir.path());
  RecordingFeedback fb;
  DemImport im{(dir / "bare.tif").string(), (dir / "tiles").string(), TileLayout::Flat};
  // Caught by hand because the message counts too: it has to name the option that supplies what is
  // missing.
  try {
    ImportDem(im, paths, fb);
    ADD_FAILURE() << "no refusal";
  } catch (const UsageError& e) {
    EXPECT_NE(std::string(e.what()).find("--source-srs"), std::string::npos) << e.what();
  }
  // The same import with just this field set succeeds, so the spatial reference was the only
  // obstacle.
  im.sourceSrs = "EPSG:4326";
  EXPECT_EQ(ImportDem(im, paths, fb).size(), 6u);
  EXPECT_TRUE(std::filesystem::exists(dir / "tiles" / "N45E011.hgt"));
}

TEST(DemImport, RefusalsNameTheFileAndWhatIsWrong) {
  if (!GdalAvailable()) GTEST_SKIP() << "built without GDAL";
  TempDir dir;
  testing::WriteText(dir / "notes.txt", "no raster here\n");
  Paths paths = testing::PathsIn(dir.path());
  RecordingFeedback fb;
  EXPECT_THROW(ImportDem({(dir / "notes.txt").string(), (dir / "t").string()}, paths, fb), FileError);
  EXPECT_THROW(ImportDem({(dir / "missing.tif").string(), (dir / "t").string()}, paths, fb), FileError);
  DemImport bad{(dir / "notes.txt").string(), (dir / "t").string()};
  // The input is the text file that gave a FileError above. A UsageError now means that the
  // resampling name is refused before the file is.
  bad.resampling = "lanczos";
  EXPECT_THROW(ImportDem(bad, paths, fb), UsageError);
  WriteGeoTiff(dir / "dem.tif", OneSecondRaster(true));
  DemImport band2{(dir / "dem.tif").string(), (dir / "t").string()};
  // The raster has one band, so 2 is the first number out of range.
  band2.band = 2;
  EXPECT_THROW(ImportDem(band2, paths, fb), UsageError);
  // Holds for the refusals above together, as they share the folder "t": none of them got as far
  // as making it.
  EXPECT_FALSE(std::filesystem::exists(dir / "t"));
  EXPECT_THROW(ParseTileLayout("nested"), UsageError);
}

// Rasters that cannot be placed, or place nothing, end with an error and
// leave the tile already there as it was.
TEST(DemImport, ARasterThatCannotBePlacedWritesNothing) {
  if (!GdalAvailable()) GTEST_SKIP() << "built without GDAL";
  TempDir dir;
  Paths paths = testing::PathsIn(dir.path());
  const auto tile = dir / "tiles" / "N45E011.hgt";
  testing::WriteTile(tile, [](int, int) { return int16_t(123); });
  const auto before = testing::ReadBytes(tile);
  const double nan = std::nan("");
  struct Case {
    std::array<double, 6> geoTransform;
    int16_t value;
    const char* said;
  } cases[] = {
      {{nan, 0.01, 0, 46, 0, -0.01}, 5, "gives corners that are not finite numbers"},
      {{11, 1e308, 0, 46, 0, -1e308}, 5, "gives corners that are not finite numbers"},
      {{11, 0, 0, 46, 0, 0}, 5, "gives cells of no size"},
      {{1e6, 0.01, 0, 46, 0, -0.01}, 5, "lies beyond the globe"},
      {{11.9999, 0.00005, 0, 45.5, 0, -0.00005}, 5, "no tile lies in"},
      {{11.2, 0.01, 0, 45.8, 0, -0.01}, -9999, "holds no elevation in any of its 1 degrees"},
  };
  for (const auto& c : cases) {
    GeoRaster r;
    r.width = r.height = 10;
    r.srs = "EPSG:4326";
    r.geoTransform = c.geoTransform;
    r.bands.push_back({"elevation", "m", std::vector<int16_t>(100, c.value), -9999.0});
    WriteGeoTiff(dir / "odd.tif", r);
    RecordingFeedback fb;
    try {
      ImportDem({(dir / "odd.tif").string(), (dir / "tiles").string(), TileLayout::Flat}, paths, fb);
      ADD_FAILURE() << c.said << ": taken";
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
    }
    EXPECT_EQ(testing::ReadBytes(tile), before) << c.said;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "tiles"), {}), 1) << c.said;
  }
}

}  // namespace
}  // namespace tessaret
