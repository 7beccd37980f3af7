// Reduction of the shoreline set to a tile: the band cut, the tile runs,
// the vertex marks, and the box filter.
#include <gtest/gtest.h>

#include "core/recording_feedback.h"
#include "world_fixture.h"
#include "worlddata/point_in_polygon.h"
#include "worlddata/tile_reduction.h"

namespace tessaret {
namespace {

using namespace testing;

TEST(CutToLatitudeBand, KeepsBandPointsWithBridgesAndMarksTileVertices) {
  // Tile N34E126; points in degrees.
  const TGshhsPoly p = ShiftedPoly(9, 2, {{126.2, 33.5}, {126.2, 34.0}, {126.5, 34.5}, {126.8, 35.0}, {126.8, 35.5},
                                          {127.0, 36.0}, {126.5, 33.0}});
  TTdfGrid tdf(1202, 1202, 0);
  RecordingFeedback fb;
  const TGshhsPoly cut = CutToLatitudeBand(p, 34, 126, 1201, {&tdf, &fb});
  // The band bounds belong to the band; each run has one bridge point at each end.
  ASSERT_EQ(cut.NumPoints, 5);
  EXPECT_EQ(cut.Points[0], p.Points[0]);
  EXPECT_EQ(cut.Points[1], p.Points[1]);
  EXPECT_EQ(cut.Points[3], p.Points[3]);
  EXPECT_EQ(cut.Points[4], p.Points[4]);
  EXPECT_EQ(cut.Id, 9);
  // Vertex on the south edge: row 1201; lake marks are 2.
  const int col = int(std::nearbyint(std::fabs(double(p.Points[1].x) - (126 - 10.6)) * 1201));
  EXPECT_EQ(tdf[col][1201], 2);
  EXPECT_EQ(tdf[int(std::nearbyint(std::fabs(double(p.Points[3].x) - (126 - 10.6)) * 1201))][0], 2);
  // A vertex on the east edge is marked in column 1201.
  TTdfGrid tdf2(1202, 1202, 0);
  TGshhsPoly edge = ShiftedPoly(1, 1, {{127.0, 34.5}, {126.5, 34.5}, {126.5, 34.6}});
  // The largest float not east of the edge (the float nearest may lie just beyond it).
  const double east = 126 - 10.6 + 1;
  float x = float(east);
  if (double(x) > east) x = std::nextafter(x, -1e9f);
  edge.Points[0].x = x;
  CutToLatitudeBand(edge, 34, 126, 1201, {&tdf2, &fb});
  EXPECT_EQ(tdf2[1201][601], 1);  // 0.5 * 1201 = 600.5 rounds to 600
}

TEST(KeepTileRuns, DropsRunsThatNeverEnterTheTileAndKeepsAWholeBandPolygon) {
  const TGshhsPoly inside = Box(1, 1, 126.2, 34.2, 126.4, 34.4);
  EXPECT_EQ(KeepTileRuns(inside, 34, 126).Points, inside.Points);
  // A run through the band west of the tile (lon 120) and one through the tile.
  const TGshhsPoly p = ShiftedPoly(1, 1, {{120, 33}, {120, 34.5}, {120, 36}, {126.5, 36}, {126.5, 34.5}, {126.5, 33}});
  const TGshhsPoly kept = KeepTileRuns(p, 34, 126);
  // Each outside point is kept with its exit point; the run through the
  // tile is kept too.
  bool hasTileRun = false, hasWestRun = false;
  for (const auto& q : kept.Points) {
    hasTileRun |= q == p.Points[4];
    hasWestRun |= q == p.Points[1];
  }
  EXPECT_TRUE(hasTileRun);
  EXPECT_FALSE(hasWestRun);
  // The reduced polygon still tells inside from outside within the tile.
  const GshhsPoint in{float(126.2 - 10.6), 34.5f}, out{float(126.8 - 10.6), 34.5f};
  EXPECT_EQ(InsidePolygon(in, kept), InsidePolygon(in, p));
  EXPECT_EQ(InsidePolygon(out, kept), InsidePolygon(out, p));
}

TEST(ReduceToTile, FiltersByBoxDropsEmptyEntriesAndLogs) {
  TGshhsFile set = SetOf({Box(1, 1, 126.2, 34.2, 126.4, 34.4), Box(2, 1, 100, 10, 101, 11), Box(3, 2, 125, 33.5, 128, 34.5)});
  set.Polys.resize(10);  // empty tail
  set.Count = 10;
  TTdfGrid tdf(1202, 1202, 7);
  RecordingFeedback fb;
  bool show = false;
  const TGshhsFile r = ReduceToTile(set, 126, 34, 1201, {&tdf, &fb}, fb, &show);
  ASSERT_EQ(r.Count, 2);
  EXPECT_EQ(r.Polys[0].Id, 1);
  EXPECT_EQ(r.Polys[1].Id, 3);
  EXPECT_TRUE(show);
  EXPECT_EQ(tdf[1][1], 0);  // cleared
  EXPECT_EQ(fb.logLines().back(), "polygon data has been reduced from 10 to 2 polys");
  // Only the first 121 x 121 cells are cleared at 120 intervals.
  TTdfGrid small(1202, 1202, 7);
  ReduceToTile(set, 50, 50, 120, {&small, &fb}, fb);
  EXPECT_EQ(small[120][120], 0);
  EXPECT_EQ(small[121][0], 7);
}

}  // namespace
}  // namespace tessaret
