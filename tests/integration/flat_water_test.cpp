#include "integration/flat_water.h"

#include <gtest/gtest.h>

#include <random>

#include "core/recording_feedback.h"
#include "integration/water_map.h"

namespace tessaret {
namespace {

// 64 level-0 posts per side, 16 level-2 posts.
constexpr int kN0 = 64, kN2 = 16;
enum : uint32_t { kLand = 0, kLake = 1, kSea = 2 };
const std::vector<std::string> kList = {"HTREE001 0 0", "HLAKEB8F 0 0", "HCOST00F 0 0"};

void SetTiles(TTextureGrid& t, int a0, int a1, int b0, int b1, uint32_t id) {
  for (int a = a0; a <= a1; ++a)
    for (int b = b0; b <= b1; ++b) t[a][b] = id;
}

TEST(WaterMap, LakesAreTheirTilesSideBySideAndTheirWaterTheTilesWithLakeAllRound) {
  TTextureGrid t(kN2, kN2, kLand);
  SetTiles(t, 4, 8, 4, 8, kLake);    // 25 tiles, 9 of them with lake all round
  SetTiles(t, 11, 13, 11, 13, kLake);  // 9 tiles, one of them water
  t[9][9] = kLake;                     // touches the first lake only at a corner: a lake of its own
  SetTiles(t, 0, 1, 0, kN2 - 1, kSea);
  const WaterMap map = MapWater(t, kList, kN0);
  ASSERT_EQ(map.lakes.size(), 3u);
  EXPECT_EQ(map.lakes[0].tiles, 25);
  EXPECT_EQ(map.lakes[0].waterTiles.size(), 9u);
  EXPECT_EQ(map.lakes[1].tiles, 1);
  EXPECT_TRUE(map.lakes[1].waterTiles.empty());
  EXPECT_EQ(map.lakes[2].waterTiles, (std::vector<std::pair<int, int>>{{12, 12}}));
  // Water posts: the blocks x = 4a + 1 … 4a + 4, y = 4b … 4b + 3.
  EXPECT_EQ(map.posts[21][20], WaterPost::Lake);
  EXPECT_EQ(map.posts[20][20], WaterPost::Land);
  EXPECT_EQ(map.posts[32][31], WaterPost::Lake);
  EXPECT_EQ(map.posts[33][31], WaterPost::Land);
  // Sea from the border tile on: columns 1 … 8, every row.
  EXPECT_EQ(map.posts[1][0], WaterPost::Sea);
  EXPECT_EQ(map.posts[8][kN0 - 1], WaterPost::Sea);
  EXPECT_EQ(map.posts[0][5], WaterPost::Land);
  EXPECT_EQ(map.posts[9][5], WaterPost::Land);
}

TEST(FlatWater, EveryLakeLiesAtItsOutletWhateverItsSize) {
  TTextureGrid t(kN2, kN2, kLand);
  SetTiles(t, 4, 8, 4, 8, kLake);
  SetTiles(t, 11, 13, 11, 13, kLake);
  const WaterMap map = MapWater(t, kList, kN0);
  TSrtmGrid g(kN0, kN0, 500);
  for (int x = 21; x <= 32; ++x)
    for (int y = 20; y <= 31; ++y) g[x][y] = 300;
  g[25][25] = 350;
  g[20][25] = 280;  // the lowest land beside the big lake's water
  g[19][25] = 100;  // lower, but not beside its water
  for (int x = 49; x <= 52; ++x)
    for (int y = 48; y <= 51; ++y) g[x][y] = 460;
  g[50][52] = 420;  // the small lake's outlet
  const FlatWaterMoves m = FlattenWater(g, map);
  for (int x = 21; x <= 32; ++x)
    for (int y = 20; y <= 31; ++y) ASSERT_EQ(g[x][y], 280) << x << "," << y;
  for (int x = 49; x <= 52; ++x)
    for (int y = 48; y <= 51; ++y) ASSERT_EQ(g[x][y], 420) << x << "," << y;
  EXPECT_EQ(g[20][25], 280);  // land stays
  EXPECT_EQ(m.lakeCount, 2);
  EXPECT_EQ(m.lakes.posts, 144 + 16);
  EXPECT_EQ(m.lakes.largest, 70);
  EXPECT_EQ(m.sea.posts + m.shore.posts + m.pads.posts, 0);
}

TEST(FlatWater, SeaAtZeroAndTheLandBelowItBesideItRaised) {
  TTextureGrid t(kN2, kN2, kLand);
  SetTiles(t, 0, 2, 0, kN2 - 1, kSea);  // columns 1 … 12, the border tiles among them
  const WaterMap map = MapWater(t, kList, kN0);
  TSrtmGrid g(kN0, kN0, 100);
  for (int x = 1; x <= 12; ++x)
    for (int y = 0; y < kN0; ++y) g[x][y] = 0;
  g[2][7] = 30;    // a border tile, which the repair never visits
  g[6][30] = 40;   // raised by a footprint
  g[13][10] = -5;  // shore below the sea
  g[14][10] = -3;  // below 0 and joined to it
  g[30][50] = -8;  // below 0 but walled in by land
  TSrtmGrid before = g;
  before[6][30] = 0;  // before the objective passes
  const FlatWaterMoves m = FlattenWater(g, map, &before);
  EXPECT_EQ(g[2][7], 0);
  EXPECT_EQ(g[6][30], 0);
  EXPECT_EQ(g[13][10], 0);
  EXPECT_EQ(g[14][10], 0);
  EXPECT_EQ(g[30][50], -8);
  EXPECT_EQ(m.sea.posts, 1);
  EXPECT_EQ(m.sea.largest, 30);
  EXPECT_EQ(m.pads.posts, 1);
  EXPECT_EQ(m.pads.largest, 40);
  EXPECT_EQ(m.shore.posts, 2);
  EXPECT_EQ(m.shore.largest, 5);

  RecordingFeedback fb;
  LogFlatWater(m, fb);
  EXPECT_EQ(fb.logLines(), (std::vector<std::string>{
                               "-flatwater lakes: 0 posts moved, the largest move 0 ft (0 lakes)",
                               "-flatwater sea: 1 posts moved, the largest move 30 ft",
                               "-flatwater shore: 2 posts moved, the largest move 5 ft",
                               "-flatwater pads: 1 posts moved, the largest move 40 ft (water under footprints and ramps)"}));
}

// On random tiles and ground: the sea at 0, each lake at one level, no
// water above the land beside it, and no land post changed but shore that
// was below 0.
TEST(FlatWater, OnRandomTheatersTheWaterLiesAsPromised) {
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    TTextureGrid t(kN2, kN2, kLand);
    for (int blob = 0; blob < 6; ++blob) {
      const int a = int(rng() % kN2), b = int(rng() % kN2), w = 1 + int(rng() % 5), h = 1 + int(rng() % 5);
      SetTiles(t, a, std::min(kN2 - 1, a + w), b, std::min(kN2 - 1, b + h), rng() % 3 ? kLake : kSea);
    }
    const WaterMap map = MapWater(t, kList, kN0);
    TSrtmGrid g(kN0, kN0);
    for (int x = 0; x < kN0; ++x)
      for (int y = 0; y < kN0; ++y) g[x][y] = int16_t(int(rng() % 700) - 100);
    const TSrtmGrid before = g;
    FlattenWater(g, map);
    for (int x = 0; x < kN0; ++x)
      for (int y = 0; y < kN0; ++y) {
        const WaterPost w = map.posts[x][y];
        if (w == WaterPost::Sea) ASSERT_EQ(g[x][y], 0);
        if (w == WaterPost::Land && g[x][y] != before[x][y]) {
          ASSERT_LT(before[x][y], 0);
          ASSERT_EQ(g[x][y], 0);
        }
        if (w == WaterPost::Land) continue;
        ForSideNeighbours(x, y, kN0, [&](int px, int py) {
          if (map.posts[px][py] == WaterPost::Land) ASSERT_LE(g[x][y], g[px][py]) << x << "," << y;
        });
      }
    for (const Lake& lake : map.lakes) {
      if (lake.waterTiles.empty()) continue;
      const PostBlock k = RepairBlock(lake.waterTiles[0].first, lake.waterTiles[0].second);
      for (auto [a, b] : lake.waterTiles)
        ForRepairBlockPosts(a, b, kN0, [&](int x, int y) { ASSERT_EQ(g[x][y], g[k.x0][k.y0]); });
    }
  }
}

}  // namespace
}  // namespace tessaret
