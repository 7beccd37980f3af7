/*
 * Tests the resampling of SRTM tiles onto a square given by its centre and its side in kilometres.
 * The corner calculation is checked first, in double and in single precision, because the
 * resampling rests on it. The main test then writes four tiles with a known formula, runs the
 * operation and works out for each output post which source sample it must hold. A centre too
 * close to the pole has to be refused before the grid is filled.
 */
#include "srtm/zar2aredoda.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/errors.h"
#include "core/recording_feedback.h"
#include "srtm/hgt_fixture.h"
#include "srtm/srtm3_file.h"

namespace tessaret {
namespace {

using testing::TempDir;

TEST(Zar2aredodaSquare, DefaultCentreGivesTheKnownHalfHeightAndCorners) {
  const SquareCorners s = SquareAbout(34.8, -7.77, 2048);
  // Half the side, 1024 km, over the radius of 6366.763 km is about 0.1608 radians, or 9.215
  // degrees.
  EXPECT_NEAR(s.halfHeight, 9.2151, 1e-4);
  EXPECT_DOUBLE_EQ(s.nw.lat, 34.8 + s.halfHeight);
  EXPECT_DOUBLE_EQ(s.sw.lat, 34.8 - s.halfHeight);
  // A parallel nearer the pole is shorter, so 2048 km span more degrees there.
  EXPECT_GT(s.ne.lon - s.nw.lon, s.se.lon - s.sw.lon);
  EXPECT_NEAR((s.ne.lon + s.nw.lon) / 2, -7.77, 1e-12);
  // The circle of latitude has the radius cos(lat) x 6366.763 km, so the side in km becomes
  // degrees of longitude at the northern edge, and half of it lies east of the centre.
  const double half = 2048 / (std::cos(s.nw.lat * M_PI / 180) * 6366.763) * 180 / M_PI / 2;
  EXPECT_NEAR(s.ne.lon, -7.77 + half, 1e-9);
}

TEST(EstimateSize, LogsFourCornersInSinglePrecision) {
  RecordingFeedback fb;
  EstimateSize(34.8, -7.77, fb);
  ASSERT_EQ(fb.logLines().size(), 6u);
  EXPECT_EQ(fb.logLines()[0], "squareSize: " + FormatGeneral(1023.002f));
  // The side is logged as a 32-bit float, and the nearest one to 1023.002 shows its rounding in
  // the later digits.
  EXPECT_EQ(fb.logLines()[0], "squareSize: 1023.00201416016");
  EXPECT_EQ(fb.logLines()[1], "center (lat/long): " + FormatGeneral(34.8f) + " | " + FormatGeneral(-7.77f));
  const SquareCorners s = SquareAboutSingle(34.8, -7.77, 1023.002);
  EXPECT_EQ(fb.logLines()[2], "NW: Lat " + FormatGeneral(s.nw.lat) + " Long " + FormatGeneral(s.nw.lon));
  EXPECT_EQ(fb.logLines()[5].rfind("SE: Lat ", 0), 0u);
  // Passing through float changes nothing, which holds only if the value already fits single
  // precision.
  EXPECT_EQ(float(s.nw.lat), s.nw.lat);  // computed in 32-bit floats
}

// A small square over four tiles in per-latitude folders: every output post
// is the nearest source post along its parallel.
TEST(Zar2aredoda, SamplesParallelsFromTheTiles) {
  TempDir dir;
  Paths paths = testing::PathsIn(dir.path());
  // The value depends on tile, column and row, so a post taken from a wrong tile or a shifted
  // column is noticed. It stays between 0 and 2008.
  auto sample = [](int lon, int lat, int c, int r) { return int16_t((lon * 1300 + c) % 2000 + (lat - 40) * 3 + r % 7); };
  for (int lat : {40, 41})
    for (int lon : {7, 8})
      testing::WriteTile(paths.native(paths.SRTMPath + HgtTileName(lon, lat)),
                         [=](int c, int r) { return sample(lon, lat, c, r); });
  Zar2aredodaSettings z;
  z.centreLat = 41.0;
  z.centreLon = 8.0;
  // Around 41 N, 8 E this side reaches about 0.45 degrees north and south and 0.6 east and west,
  // so the square touches all four tiles and stays within them.
  z.sideKm = 100;
  z.size = 64;
  MeshState mesh;
  RecordingFeedback fb;
  ViewerHooks viewer;
  Zar2aredoda(mesh, z, paths, {}, viewer, fb);
  EXPECT_EQ(mesh.GridWidth, 64);
  EXPECT_EQ(mesh.grid.width(), 65);
  const SquareCorners s = SquareAbout(41.0, 8.0, 100);
  const int west = 7, south = 40, h = 2;
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 64; ++c) {
      const double lat = s.nw.lat - r * ((s.nw.lat - s.sw.lat) / 64);
      const double step = (s.nw.lon - s.sw.lon) / 64;
      // The western and eastern ends of a row move linearly from the northern to the southern
      // corners. The step is negative, as the northern edge is the wider one, so rows get narrower
      // towards the south.
      const double lw = s.nw.lon - r * step, le = s.ne.lon + r * step;
      const double lon = lw + c * ((le - lw) / 64);
      // Source rows count from the northern edge at 42 degrees, source columns from 7 degrees
      // east, at 1200 to the degree. Dividing by 1200 gives the tile and the remainder the sample
      // in it: column 1200 is therefore column 0 of the next tile.
      const int64_t sr = Round(1200.0 * h - (lat - south) * 1200), sc = Round((lon - west) * 1200);
      const int tileLon = west + int(sc / 1200), tileLat = 41 - int(sr / 1200);
      ASSERT_EQ(mesh.grid[c][r], sample(tileLon, tileLat, int(sc % 1200), int(sr % 1200))) << c << "," << r;
    }
  const auto& log = fb.logLines();
  EXPECT_EQ(log[0], "SrtmPath: " + paths.SRTMPath);
  EXPECT_NE(std::find(log.begin(), log.end(), "width: 2"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "highestElevation: 6000 lowestElevation: 0"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "DxMesh250 size: 64 | 64"), log.end());
}

TEST(Zar2aredoda, RefusesACentreTooNearThePole) {
  TempDir dir;
  Zar2aredodaSettings z;
  // With a side of 2048 km the square would reach beyond 94 degrees, where no parallel exists.
  z.centreLat = 85;
  MeshState mesh;
  RecordingFeedback fb;
  ViewerHooks viewer;
  EXPECT_THROW(Zar2aredoda(mesh, z, testing::PathsIn(dir.path()), {}, viewer, fb), UsageError);
  EXPECT_TRUE(mesh.grid.empty());
}

}  // namespace
}  // namespace tessaret
