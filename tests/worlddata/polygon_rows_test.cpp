// The row-wise classification against the per-sample winding test, on built
// polygons and on the real Korean coast, sample for sample.
#include <gtest/gtest.h>

#include "core/recording_feedback.h"
#include "world_fixture.h"
#include "worlddata/gshhs_file.h"
#include "worlddata/point_in_polygon.h"
#include "worlddata/polygon_rows.h"
#include "worlddata/tile_reduction.h"

namespace tessaret {
namespace {

using namespace testing;

void ExpectSameMasks(const TGshhsFile& set, const std::function<bool(const TGshhsPoly&)>& select, int lon, int lat,
                     int N, int side) {
  const auto fast = ClassifyTile(PolygonRows(set, select), lon, lat, N, side, side, 3);
  const auto slow = ClassifyTileBySamples(set, select, lon, lat, N, side, side);
  int64_t differ = 0, inside = 0;
  for (int c = 0; c < side; ++c)
    for (int r = 0; r < side; ++r) {
      differ += fast[c][r] != slow[c][r];
      inside += slow[c][r];
    }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(inside, 0);
}

TEST(PolygonRows, MatchesTheWindingTestOnBuiltPolygons) {
  // Land, a lake in it, an island in the lake, a pond on the island, a
  // triangle with vertices on sample rows and columns, and a ring that runs
  // clockwise; some edges lie exactly on sample rows.
  const double s = 1.0 / 120;
  const TGshhsFile set = SetOf({
      Box(1, 1, 50.1, 40.1, 50.9, 40.9),
      Box(2, 2, 50.2, 40.2, 50.8, 40.8),
      Box(3, 3, 50.3, 40.3, 50.7, 40.7),
      Box(4, 4, 50.4, 40.4, 50.6, 40.6),
      ShiftedPoly(5, 1, {{50 + 10 * s, 40 + 110 * s}, {50 + 30 * s, 40 + 90 * s}, {50 + 10 * s, 40 + 70 * s},
                         {50 + 20 * s, 40 + 90 * s}}),
      ShiftedPoly(6, 1, {{50.05, 40.05}, {50.05, 40.15}, {50.15, 40.15}, {50.15, 40.05}}),
  });
  for (const auto& select : std::vector<std::function<bool(const TGshhsPoly&)>>{AnyLevel, IslandLevel, WithId(2)})
    ExpectSameMasks(set, select, 50, 40, 120, 121);
}

TEST(PolygonRows, MatchesTheWindingTestOnTheRealKoreanCoast) {
  const auto path = RealData("gshhs_korea.b");
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no real data at " << path;
  RecordingFeedback fb;
  ViewState view;
  const TGshhsFile set = LoadGshhsShorelines(path, view, fb);
  for (auto [lon, lat] : {std::pair{126, 37}, std::pair{126, 34}}) {
    SCOPED_TRACE(lat);
    const TGshhsFile tile = ReduceToTile(set, lon, lat, 1201, {}, fb);
    // Every fourth row and column keeps the per-sample yardstick quick.
    const auto fast = ClassifyTile(PolygonRows(tile, AnyLevel), lon, lat, 1201, 1201, 1201, 0);
    int64_t checked = 0, differ = 0, land = 0;
    for (int r = 0; r < 1201; r += 4)
      for (int c = 0; c < 1201; c += 3) {
        const bool slow = PointInAnyPolygon(
            {float(lon + c * (1.0 / 1201) - 10.6), float(lat + (1201 - r) * (1.0 / 1201))}, tile);
        differ += slow != bool(fast[c][r]);
        land += slow;
        ++checked;
      }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(land, checked / 10);
    EXPECT_LT(land, checked);
  }
}

}  // namespace
}  // namespace tessaret
