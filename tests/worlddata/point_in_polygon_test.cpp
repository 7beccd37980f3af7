// Winding tests: edge crossings, rays through vertices, nested polygons.
#include <gtest/gtest.h>

#include "world_fixture.h"
#include "worlddata/point_in_polygon.h"

namespace tessaret {
namespace {

using namespace testing;

TEST(EdgeCrossingX, VerticalAndSlopedEdges) {
  EXPECT_EQ(EdgeCrossingX({0, 5}, {3, 0}, {3, 10}), 3.0f);
  EXPECT_EQ(EdgeCrossingX({0, 5}, {0, 0}, {10, 10}), 5.0f);
  EXPECT_EQ(EdgeCrossingX({0, 1}, {2, 0}, {4, 4}), 2.5f);
}

TEST(WindingNumber, RaysThroughVerticesCountOnceOrNotAtAll) {
  // A diamond: the ray from (-1, 0) east passes through the vertices (-?)
  // (0,0)... built so that the ray meets a passing vertex and a local top.
  const TGshhsPoly diamond{1, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0, {{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
  struct Case {
    GshhsPoint p;
    int winding;
  } cases[] = {
      {{0, 0}, 1},      // inside; the ray passes through the vertex (1, 0) where the boundary goes on upward
      {{-2, 0}, 0},     // ray through both side vertices: in and out again
      {{0, 1}, 0},      // on the top vertex (a local top): nothing
      {{0, 2}, 0},
      {{0, -1}, 0},     // the bottom vertex: nothing
      {{0.5f, 0.5f}, 1},  // on an edge, counted from inside
      {{2, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.p.x << "," << c.p.y);
    EXPECT_EQ(WindingNumber(c.p, diamond), c.winding);
  }
  // Clockwise gives the other sign; inside either way.
  TGshhsPoly cw = diamond;
  std::reverse(cw.Points.begin(), cw.Points.end());
  EXPECT_EQ(WindingNumber({0, 0}, cw), -1);
}

TEST(PointTests, NestedLakeIslandAndPond) {
  // Land 0..10, lake 2..8 inside it, island 4..6 in the lake, pond 4.5..5.5 on the island.
  const TGshhsFile set = SetOf({Box(4, 4, 14.5, 4.5, 15.5, 5.5), Box(3, 3, 14, 4, 16, 6), Box(2, 2, 12, 2, 18, 8),
                                Box(1, 1, 10, 0, 20, 10)});
  auto at = [](double lon, double lat) { return GshhsPoint{float(lon - 10.6), float(lat)}; };
  struct Case {
    double lon, lat;
    bool any, island;
    int32_t id;  // first polygon holding the point
  } cases[] = {
      {11, 1, true, false, 1},  {13, 3, true, false, 2},  {14.2, 5, true, true, 3},
      {15, 5, true, true, 4},   {25, 5, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lon << "," << c.lat);
    int32_t id = 0;
    EXPECT_EQ(PointInAnyPolygon(at(c.lon, c.lat), set, id), c.any);
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(PointInIsland(at(c.lon, c.lat), set), c.island);
    if (c.any) {
      EXPECT_TRUE(PointInPolygonWithId(at(c.lon, c.lat), set, 1));  // the lake lies in the land
    }
  }
  EXPECT_FALSE(PointInPolygonWithId(at(11, 1), set, 2));
  // Empty entries and entries past Count are never tested.
  TGshhsFile cut = set;
  cut.Count = 1;
  EXPECT_FALSE(PointInAnyPolygon(at(11, 1), cut));
  cut.Polys.insert(cut.Polys.begin(), TGshhsPoly{});
  cut.Count = 5;
  EXPECT_TRUE(PointInAnyPolygon(at(11, 1), cut));
}

}  // namespace
}  // namespace tessaret
