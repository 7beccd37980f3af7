#include "srtm/projection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "core/errors.h"
#include "core/feedback_relay.h"
#include "core/recording_feedback.h"
#include "srtm/area_void_fill.h"
#include "srtm/column_spacing.h"
#include "srtm/hgt_fixture.h"
#include "srtm/hgt_thinning.h"
#include "srtm/stretch_projection.h"
#include "srtm/srtm3_file.h"
#include "support/projections.h"

namespace tessaret {
namespace {

using testing::TempDir;

int16_t Sample(int lon, int lat, int c, int r) {
  if (c == 17 && r == 33) return kVoid;
  return int16_t((c * 31 + r * 17 + lon * 5 + lat * 3) % 3000 - 200);
}

// The 480-per-degree post (x, y) of a tile, straight from the thinning table.
int16_t Thinned(int lon, int lat, int x, int y) {
  const int p = x / 2, q = y / 2;
  auto s = [&](int c, int r) { return int32_t(Sample(lon, lat, c, r)); };
  // The mean of the valid posts; void only when all are void.
  auto mean = [](std::initializer_list<int32_t> v) {
    int32_t sum = 0, n = 0;
    for (int32_t x : v)
      if (x != kVoid) sum += x, ++n;
    return int16_t(n == 0 ? kVoid : sum / n);
  };
  const int c0 = 5 * p, c2 = c0 + 2, c3 = c0 + 3, a = 5 * q, b = a + 2, c = a + 3;
  if (x % 2 == 0 && y % 2 == 0) return int16_t(s(c0, a));
  if (y % 2 == 0) return mean({s(c2, a), s(c3, a)});
  if (x % 2 == 0) return mean({s(c0, b), s(c0, c)});
  return mean({s(c2, b), s(c3, b), s(c2, c), s(c3, c)});
}

struct Fixture {
  TempDir dir;
  Paths paths = testing::PathsIn(dir.path());
  void tile(int lon, int lat) {
    testing::WriteTile(paths.native(paths.SRTMPath + HgtFileName(lon, lat)),
                       [=](int c, int r) { return Sample(lon, lat, c, r); });
  }
};

struct CallThreads : ViewerHooks {
  std::vector<std::thread::id> ids;
  void meshLoaded(const MeshState&) override { ids.push_back(std::this_thread::get_id()); }
  void render(const MeshState&) override { ids.push_back(std::this_thread::get_id()); }
};

// Two by two tiles, one missing, projected with several threads, against a
// post-by-post computation through ProjectPoint in column-major order.
TEST(ThreadProjection, MatchesAStraightforwardScatter) {
  Fixture f;
  f.tile(7, 41);
  f.tile(8, 41);
  f.tile(7, 40);
  ThreadProjectionSettings s;
  s.centreLon = 8;
  s.centreLat = 41;
  s.box = {7, 8, 41, 40};
  s.threads = 3;
  MeshState mesh;
  RecordingFeedback fb;
  CallThreads viewer;
  ThreadProjection(mesh, s, f.paths, {}, viewer, fb);

  // The area: tiles from the north-west, values -499..-1 cleared.
  TSrtmGrid area(961, 961, 0);
  for (int lat : {41, 40})
    for (int lon : {7, 8}) {
      if (lon == 8 && lat == 40) continue;
      for (int x = 0; x < 480; ++x)
        for (int y = 0; y < 480; ++y) {
          int16_t v = Thinned(lon, lat, x, y);
          if (v >= -499 && v <= -1) v = 0;
          area[480 * (lon - 7) + x][480 * (41 - lat) + y] = v;
        }
    }
  const double minX = mesh.ProjOriginX, maxY = mesh.ProjOriginY;
  TSrtmGrid expected(mesh.GridWidth + 1, mesh.GridHeight + 1, 0);
  for (int x = 0; x < mesh.GridWidth; ++x)
    for (int y = 0; y < mesh.GridHeight; ++y) expected[x][y] = kVoid;
  for (int i = 0; i < 960; ++i)
    for (int j = 0; j < 960; ++j) {
      double x = 7 + i / 480.0, y = 42 - j / 480.0;
      ProjectPoint(x, y, 0, 6370997.0, 8000000.0, 41000000.0, 0, 0);
      expected.at(Round((x - minX) / 250), Round((maxY - y) / 250)) = area[i][j];
    }
  ASSERT_EQ(mesh.grid.width(), expected.width());
  ASSERT_EQ(mesh.grid.height(), expected.height());
  EXPECT_TRUE(mesh.grid == expected);
  EXPECT_TRUE(std::count(expected.values().begin(), expected.values().end(), kVoid) > 0);

  const auto& log = fb.logLines();
  auto has = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
  EXPECT_TRUE(has("aWidth: 2"));
  EXPECT_TRUE(has("aWidthSrtm: 960"));
  EXPECT_TRUE(has("Processing file: N41E007.hgt"));
  EXPECT_TRUE(has(f.paths.SRTMPath + "N40E008.hgt does not exist! Filling with 0."));
  EXPECT_TRUE(has("TheaterCenterPosX: " + std::to_string(mesh.GridWidth / 2)));
  EXPECT_EQ(mesh.TheaterCenterPosY, mesh.GridHeight / 2);
  EXPECT_EQ(mesh.GridSpacing, 250.0);
  EXPECT_TRUE(mesh.save250Enabled);
  EXPECT_EQ(viewer.ids.size(), 2u);
  EXPECT_EQ(std::find(log.begin(), log.end(), "Rendering..."), log.end());
}

TEST(ThreadProjection, OneTileBoxLogsItsSizes) {
  Fixture f;
  f.tile(0, 41);
  ThreadProjectionSettings s;
  s.centreLon = 0;
  s.centreLat = 41;
  s.box = {0, 0, 41, 41};
  MeshState mesh;
  RecordingFeedback fb;
  ViewerHooks viewer;
  ThreadProjection(mesh, s, f.paths, {}, viewer, fb);
  double x = 109, y = 34;
  ProjectPoint(x, y, 0, 6370997.0, 0, 41000000.0, 0, 0);
  const std::vector<std::string> head = {
      "P(109,34): " + FormatGeneral(x) + " | " + FormatGeneral(y),
      "center_lon 0", "center_lat 41000000", "westlon: 0", "eastlon: 0", "aWidth: 1", "northlat: 41",
      "southlat: 41", "aHeight: 1", "aWidthSrtm: 480", "aHeightSrtm: 480", "memory assigned for SRTM data",
      "Processing file: N41E000.hgt"};
  ASSERT_GE(fb.logLines().size(), head.size());
  EXPECT_EQ(std::vector<std::string>(fb.logLines().begin(), fb.logLines().begin() + head.size()), head);
  // The centre's meridian is the box's west edge: x = 0 there is a bound
  // like any other, so every post lands inside.
  for (const auto& line : fb.logLines()) EXPECT_EQ(line.find("EXCEPTION"), std::string::npos) << line;
  EXPECT_FALSE(std::filesystem::exists(f.dir / "debug.txt"));
  // About 1 degree of latitude at 250 m: some 445 rows.
  EXPECT_NEAR(mesh.GridHeight, 446, 3);
  EXPECT_EQ(mesh.grid.width(), mesh.GridWidth + 1);
}

TEST(ThreadProjection, RefusesABoxTurnedInsideOut) {
  Fixture f;
  ThreadProjectionSettings s;
  s.box = {10, 5, 41, 41};
  MeshState mesh;
  RecordingFeedback fb;
  ViewerHooks viewer;
  EXPECT_THROW(ThreadProjection(mesh, s, f.paths, {}, viewer, fb), UsageError);
}

// A store outside the grid is logged and the scatter goes on; the fast and
// the straightforward form log and store alike.
TEST(ScatterProjected, StoreOutsideTheGridIsLoggedAndSkipped) {
  TSrtmGrid area(3, 2, 0);
  area[0][0] = 11;
  area[1][0] = 22;
  area[0][1] = 33;
  ScatterInput in;
  in.area = &area;
  in.columns = 3;
  in.rows = 2;
  in.threads = 2;
  auto run = [&](auto scatter, RecordingFeedback& fb, int& failures) {
    TSrtmGrid grid(1, 2, kVoid);
    scatter(in, grid, fb, [&] { ++failures; });
    return grid;
  };
  RecordingFeedback fast, slow;
  int fastFailures = 0, slowFailures = 0;
  const TSrtmGrid a = run(ScatterProjected, fast, fastFailures);
  const TSrtmGrid b = run(ScatterProjectedSequential, slow, slowFailures);
  EXPECT_TRUE(a == b);
  EXPECT_EQ(fast.logLines(), slow.logLines());
  EXPECT_EQ(fastFailures, 4);  // columns 1 and 2 lie east of the one-column grid
  EXPECT_EQ(slowFailures, 4);
  EXPECT_EQ(a[0][0], 11);
  double x = 1 / 480.0, y = 0;
  ProjectPoint(x, y, 0, 6370997.0, 0, 0, 0, 0);
  ASSERT_GE(fast.logLines().size(), 3u);
  EXPECT_EQ(fast.logLines()[0], "EXCEPTION(1,0)! px 1, py 0");
  EXPECT_EQ(fast.logLines()[1], "x " + FormatGeneral(x) + ", y " + FormatGeneral(y));
  EXPECT_EQ(fast.logLines()[2], "i 1, j 0");
}

TEST(StartThreadProjection, HandsLogAndRedrawToTheOwningThread) {
  Fixture f;
  f.tile(0, 41);
  ThreadProjectionSettings s;
  s.centreLon = 0;
  s.centreLat = 41;
  s.box = {0, 0, 41, 41};
  MeshState direct;
  RecordingFeedback directLog;
  ViewerHooks none;
  ThreadProjection(direct, s, f.paths, {}, none, directLog);

  MeshState mesh;
  RecordingFeedback owner;
  auto viewer = std::make_shared<CallThreads>();
  auto task = StartThreadProjection(mesh, s, f.paths, {}, viewer, owner);
  task->wait();
  EXPECT_FALSE(task->running());
  EXPECT_EQ(owner.logLines(), directLog.logLines());
  EXPECT_TRUE(mesh.grid == direct.grid);
  ASSERT_EQ(viewer->ids.size(), 2u);
  EXPECT_EQ(viewer->ids[0], std::this_thread::get_id());

  s.box = {3, 1, 41, 41};
  auto failing = StartThreadProjection(mesh, s, f.paths, {}, viewer, owner);
  EXPECT_THROW(failing->wait(), UsageError);
}

TEST(ProjectSingleTile, ProjectsAboutNineEastWithRowsFromTheSouth) {
  TempDir dir;
  const auto path = testing::WriteTile(dir / "N41E000.hgt", [](int c, int r) { return int16_t(r == 0 ? 500 : 20); });
  MeshState mesh;
  RecordingFeedback fb;
  ViewerHooks viewer;
  ProjectSingleTile(mesh, path, testing::PathsIn(dir.path()), viewer, fb);
  EXPECT_EQ(fb.logLines().front(), "Projection SRTM file...");
  EXPECT_NE(std::find(fb.logLines().begin(), fb.logLines().end(), "highest: 500 lowest: 20"), fb.logLines().end());
  EXPECT_EQ(fb.logLines().back(), "projection done");
  EXPECT_EQ(mesh.TheaterCenterPosX, mesh.GridWidth / 2);
  // Row 0 of the file is treated as latitude 40, the southern edge: it
  // lands in the lowest cells.
  int16_t low = 0;
  for (int x = 0; x < mesh.GridWidth; ++x) low = std::max(low, mesh.grid[x][0]);
  EXPECT_EQ(low, 500);
}

}  // namespace
}  // namespace tessaret

namespace tessaret {
namespace {

TEST(FillAreaVoids, ColumnFirstThenRow) {
  TSrtmGrid g(3, 3, 10);
  g[1][1] = kVoid;  // column neighbours 10 and 10
  g[0][0] = kVoid;
  g[0][1] = kVoid;
  g[0][2] = 0;      // column 0: nothing above (0,0); below only 0 -> along the row
  FillAreaVoids(g);
  EXPECT_EQ(g[1][1], 10);
  EXPECT_EQ(g[0][0], 10);  // row: only (1,0) = 10
  EXPECT_EQ(g[0][1], 5);   // column: (10 + 0) div 2
}

// "Project Area": full resolution from the south, voids filled first.
TEST(ThreadProjection, FullResolutionProjectsEveryPostOfTheTile) {
  Fixture f;
  testing::WriteTile(f.paths.native(f.paths.SRTMPath + "N41E000.hgt"),
                     [](int c, int r) { return int16_t(c == 600 && r == 600 ? kVoid : 7); });
  ThreadProjectionSettings s;
  s.fullResolution = true;
  s.centreLon = 0;
  s.centreLat = 41;
  s.box = {0, 0, 41, 41};
  MeshState mesh;
  RecordingFeedback fb;
  ViewerHooks viewer;
  ThreadProjection(mesh, s, f.paths, {}, viewer, fb);
  const auto& log = fb.logLines();
  EXPECT_NE(std::find(log.begin(), log.end(), "aWidthSrtm: 1200"), log.end());
  for (int16_t v : mesh.grid.values()) ASSERT_TRUE(v == 7 || v == kVoid || v == 0) << v;
  EXPECT_EQ(mesh.grid[mesh.GridWidth / 2][mesh.GridHeight / 2], 7);
}

}  // namespace
}  // namespace tessaret

namespace tessaret {
namespace {

// Rows stretch about the centre column by 92.8 / spacing at their latitude.
TEST(StretchProjectArea, StretchesRowsAboutTheCentre) {
  Fixture f;
  testing::WriteTile(f.paths.native(f.paths.SRTMPath + "N41E000.hgt"), [](int c, int) { return int16_t(c); });
  StretchSettings s;
  s.box = {0, 0, 41, 41};
  s.centreX = 100;
  s.centreY = 0;
  MeshState mesh;
  RecordingFeedback fb;
  ViewerHooks viewer;
  StretchProjectArea(mesh, s, f.paths, {}, viewer, fb);
  EXPECT_EQ(mesh.GridWidth, 480);
  const double factor = 92.8 / ColumnSpacingAt(42 - 10 / 480.0, fb);
  // Row 10, column 150: value of the thinned column 100 + round(factor x 50).
  TSrtmGrid thinned;
  ReadHgtAs480(f.paths.native(f.paths.SRTMPath + "N41E000.hgt"), thinned, fb);
  const int src = 100 + int(Round(factor * 50));
  // Every row of the ramp holds the same values, so the column stretch that
  // follows leaves them as the row stretch made them.
  EXPECT_EQ(mesh.grid[150][10], thinned[src][10]);
  EXPECT_EQ(mesh.grid[100][10], thinned[100][10]);
  const auto& log = fb.logLines();
  for (const char* line : {"memory assigned for SRTM data", "fixing voids...", "centerX 100", "X projection done",
                           "centerY 0", "Y projection done"})
    EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
}

}  // namespace
}  // namespace tessaret

namespace tessaret {
namespace {

// Boxes and centres that cannot be projected are refused before the tiles
// are read or a grid is made; the mesh in use stays as it was.
TEST(ThreadProjection, RefusesBoxesAndCentresWithoutAProjection) {
  Fixture f;
  f.tile(-82, 45);
  struct Case {
    const char* name;
    AreaBox box;
    int centreLon, centreLat;
    const char* refusal;
  };
  const Case cases[] = {
      {"centre opposite the box", {-82, -82, 45, 45}, 98, -45, "holds the point -82, 45 opposite the projection centre 98, -45"},
      {"opposite the box's north-east corner", {-82, -82, 45, 45}, 99, -46, "holds the point -81, 46 opposite"},
      {"centre beyond the pole", {-82, -82, 45, 45}, -82, 95, "is not a point of the globe"},
      {"box north of the tiles", {-82, -82, 95, 95}, -82, 45, "reaches beyond the tiles of the globe"},
      {"box east of 180", {200, 200, 45, 45}, -82, 45, "reaches beyond the tiles of the globe"},
      {"box across 180, west east of east", {179, -180, 45, 45}, -82, 45, "lies east of the east bound"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThreadProjectionSettings s;
    s.box = c.box;
    s.centreLon = c.centreLon;
    s.centreLat = c.centreLat;
    MeshState mesh;
    mesh.grid.resize(2, 2, 5);
    mesh.GridWidth = mesh.GridHeight = 1;
    RecordingFeedback fb;
    ViewerHooks viewer;
    try {
      ThreadProjection(mesh, s, f.paths, {}, viewer, fb);
      ADD_FAILURE() << "projected";
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fb.logLines().empty());
    EXPECT_EQ(mesh.grid.width(), 2);
    EXPECT_EQ(mesh.GridWidth, 1);
  }
  // With the opposite point just outside the box the projection is
  // defined, however stretched: the box is projected.
  ThreadProjectionSettings s;
  s.box = {-82, -82, 45, 45};
  s.centreLon = 96;
  s.centreLat = -45;
  MeshState mesh;
  RecordingFeedback fb;
  ViewerHooks viewer;
  ThreadProjection(mesh, s, f.paths, {}, viewer, fb);
  EXPECT_GT(mesh.GridWidth, 300);
  for (const auto& line : fb.logLines()) EXPECT_EQ(line.find("EXCEPTION"), std::string::npos) << line;
}

TEST(ThreadProjection, ABoxWithoutTilesEndsAndOneWithSomeCountsThem) {
  Fixture f;
  ThreadProjectionSettings s;
  s.box = {7, 8, 41, 40};
  s.centreLon = 8;
  s.centreLat = 41;
  for (bool fullResolution : {false, true}) {
    SCOPED_TRACE(fullResolution);
    s.fullResolution = fullResolution;
    MeshState mesh;
    RecordingFeedback fb;
    ViewerHooks viewer;
    try {
      ThreadProjection(mesh, s, f.paths, {}, viewer, fb);
      ADD_FAILURE() << "projected without tiles";
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find("none of the 4 tiles of the area is in the SRTM folder"), std::string::npos)
          << e.what();
    }
    EXPECT_TRUE(mesh.grid.empty());
  }
  f.tile(7, 41);
  MeshState mesh;
  RecordingFeedback fb;
  ViewerHooks viewer;
  ThreadProjection(mesh, s, f.paths, {}, viewer, fb);
  EXPECT_EQ(fb.logLines().back(), "3 of 4 tiles were missing and filled with 0.");
}

// "debug.txt" is the whole log of the session, lines logged before the
// projection began and by a worker thread included.
TEST(SaveDebugLog, HoldsTheWholeLog) {
  Fixture f;
  RecordingFeedback owner;
  owner.log("a line of an earlier operation");
  auto task = std::make_shared<BackgroundTask>(owner, "Project (low mem)", [&](FeedbackRelay& relay) {
    relay.log("a line of the worker");
    SaveDebugLog(f.paths, relay);
  });
  task->wait();
  EXPECT_EQ(testing::ReadText(f.dir.path() / "debug.txt"), "a line of an earlier operation\r\na line of the worker\r\n");
}

}  // namespace
}  // namespace tessaret
