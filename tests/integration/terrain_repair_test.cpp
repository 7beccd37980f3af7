#include "integration/terrain_repair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/recording_feedback.h"

namespace tessaret {
namespace {

// A small theater: 64 level-0 posts per side, 16 level-2 posts.
constexpr int kN0 = 64;
constexpr int kN2 = 16;

// Texture ids of the list below.
enum : uint32_t { kForest = 0, kRepairForest, kSwamp, kSea, kSea79, kCoast012, kCoast7A1, kForestNoPattern,
                  kCity, kBase, kRiver1, kUnknown, kUnused, kListSize };

struct RepairFixture : ::testing::Test {
  TSrtmGrid g{kN0, kN0, 0};
  TTextureGrid t{kN2, kN2, kForest};
  std::vector<std::string> list = {"HTREE001 0 0", "HFORR225 1 0", "HSWAMA22 0 0", "HCOST00F 0 0",
                                   "HCOST79F 0 0", "HCOST012 0 0", "HCOST7A1 0 0", "HFORR001 0 0",
                                   "HCITY111 0 0", "HBASE001 0 0", "HRIVR11E 0 0", "HXXXX001 0 0",
                                   "<not used>"};
  RecordingFeedback fb;

  // Sets every post of the ring around the block of (a, b) to v.
  void SetRing(int a, int b, int16_t v) {
    const PostBlock k = RepairBlock(a, b);
    for (int x = k.x0 - 1; x <= k.x0 + 4; ++x)
      for (int y = k.y0 - 1; y <= k.y0 + 4; ++y)
        if (x < k.x0 || x > k.x3 || y < k.y0 || y > k.y3) g[x][y] = v;
  }
  // The block of (a, b) with its fifth row, row by row, as the pattern notation.
  std::vector<std::vector<int>> Block(int a, int b, int rows = 4) {
    const PostBlock k = RepairBlock(a, b);
    std::vector<std::vector<int>> out(rows);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < 4; ++c) out[r].push_back(g[k.x0 + c][k.y0 + r]);
    return out;
  }
  // Neighbours that are repair tiles, so that no ramps or fills run.
  void SurroundWithRepairTiles(int a, int b) {
    for (int da = -1; da <= 1; ++da)
      for (int db = -1; db <= 1; ++db) t[a + da][b + db] = kRepairForest;
  }
};

TEST_F(RepairFixture, RingMeanTruncatesTowardZero) {
  SetRing(5, 5, 500);
  g[20][19] = 519;  // x0 - 1 = 20, y0 - 1 = 19: one ring post
  EXPECT_EQ(RingMean(g, RepairBlock(5, 5)), 500);  // 10019 / 20
  SetRing(5, 5, -2);
  g[20][19] = -1;
  EXPECT_EQ(RingMean(g, RepairBlock(5, 5)), -1);  // -39 / 20
}

TEST_F(RepairFixture, PatternValuesAndClamp) {
  // HFORR225 with M = 150: first column M, the others M - 200 = -50, raised to 1.
  SurroundWithRepairTiles(5, 5);
  SetRing(5, 5, 150);
  TerrainRepair repair(g, t, list, fb);
  repair.RepairByTerrainType(5, 5, true);
  const std::vector<int> row = {150, 1, 1, 1};
  EXPECT_EQ(Block(5, 5), (std::vector<std::vector<int>>{row, row, row, row}));

  // HSWAMA22: M - 300 at (x0 + 2, y0 + 2), M at (x0 + 2, y0 + 3).
  t[8][8] = kSwamp;
  SetRing(8, 8, 1000);
  repair.RepairByTerrainType(8, 8, true);
  const auto b = Block(8, 8);
  EXPECT_EQ(b[2][2], 700);
  EXPECT_EQ(b[3][2], 1000);
  EXPECT_EQ(b[0], (std::vector<int>{1000, 900, 900, 800}));
}

TEST_F(RepairFixture, ClassRules) {
  struct Case {
    uint32_t id;
    int16_t ring;
    std::vector<std::vector<int>> block;  // five rows: y0 … y0 + 4
  };
  const std::vector<int> ones = {1, 1, 1, 1}, marks = {-7, -7, -7, -7};
  const std::vector<int> r300 = {300, 300, 300, 300}, r500 = {500, 500, 500, 500}, zeros = {0, 0, 0, 0};
  const std::vector<Case> cases = {
      // "HCOST0" class: 20 posts at 1.
      {kCoast012, 500, {ones, ones, ones, ones, ones}},
      // "HCOST": no pattern, but the clamp of the unchanged block.
      {kCoast7A1, 500, {ones, ones, ones, ones, r500}},
      // "HCITY": 20 posts at the ring mean.
      {kCity, 300, {r300, r300, r300, r300, r300}},
      // "HBASE": the 16 block posts at the ring mean.
      {kBase, 300, {r300, r300, r300, r300, r300}},
      // A word without a rule, and a known word with a code outside the table: unchanged.
      {kForest, 300, {marks, marks, marks, marks, r300}},
      {kForestNoPattern, 300, {marks, marks, marks, marks, r300}},
      // Sea in the first pass: 19 posts at 0, (x0 + 3, y0 + 4) kept, no clamp.
      {kSea, 500, {zeros, zeros, zeros, zeros, {0, 0, 0, 500}}},
      // River group: 20 posts at 1.
      {kRiver1, 500, {ones, ones, ones, ones, ones}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(list[c.id]);
    g.fill(-7);
    SurroundWithRepairTiles(6, 6);
    t[6][6] = c.id;
    SetRing(6, 6, c.ring);  // the ring holds the fifth row y0 + 4
    TerrainRepair repair(g, t, list, fb);
    repair.RepairByTerrainType(6, 6, true);
    EXPECT_EQ(Block(6, 6, 5), c.block);
  }
}

TEST_F(RepairFixture, SecondPassLaysOnlyTheSea) {
  g.fill(40);
  t[6][6] = kSea;
  t[9][9] = kSea79;
  t[3][3] = kRepairForest;
  const TSrtmGrid before = g;
  TerrainRepair repair(g, t, list, fb);
  repair.RepairByTerrainType(6, 6, false);
  repair.RepairByTerrainType(9, 9, false);
  repair.RepairByTerrainType(3, 3, false);
  TSrtmGrid expected = before;
  const PostBlock k = RepairBlock(6, 6);
  for (int x = k.x0; x <= k.x3; ++x)
    for (int y = k.y0; y <= k.y0 + 4; ++y)
      if (!(x == k.x3 && y == k.y0 + 4)) expected[x][y] = 0;
  EXPECT_EQ(g, expected);
  EXPECT_TRUE(fb.logLines().empty());
}

TEST_F(RepairFixture, BorderPostsAreNotRepairedAndTheLastInnerPostIsNotRamped) {
  g.fill(500);
  for (int i = 0; i < kN2; ++i) t[0][i] = t[kN2 - 1][i] = t[i][0] = t[i][kN2 - 1] = kCity;
  TerrainRepair repair(g, t, list, fb);
  const TSrtmGrid before = g;
  for (int i = 0; i < kN2; ++i) {
    repair.RepairByTerrainType(0, i, true);
    repair.RepairByTerrainType(kN2 - 1, i, true);
    repair.RepairByTerrainType(i, 0, true);
    repair.RepairByTerrainType(i, kN2 - 1, true);
  }
  EXPECT_EQ(g, before);

  // a = N2 - 2: the block is levelled (city, ring mean 100) but its x + 1
  // ramp would reach past the grid, so no ramp runs on any side.
  g.fill(100);
  const PostBlock k = RepairBlock(kN2 - 2, 5);
  for (int x = k.x0; x <= k.x3; ++x) g[x][k.y0 - 4] = 500;  // a y - 1 ramp would change y0 - 1 … y0 - 3
  TSrtmGrid expected = g;
  g[k.x0][k.y0] = 900;
  t[kN2 - 2][5] = kCity;
  repair.RepairByTerrainType(kN2 - 2, 5, true);
  EXPECT_EQ(g, expected);
}

TEST_F(RepairFixture, FirstAndLastInnerTilesOfEachSideAreRepaired) {
  // A raised post in the block of a city tile at the first and the last
  // inner level-2 post of each side: the block is levelled to the ring mean.
  const std::vector<std::pair<int, int>> tiles = {{1, 5}, {kN2 - 2, 5}, {5, 1}, {5, kN2 - 2}, {1, 1}, {kN2 - 2, kN2 - 2}};
  for (auto [a, b] : tiles) {
    SCOPED_TRACE(std::to_string(a) + "," + std::to_string(b));
    g.fill(100);
    t.fill(kForest);
    const TSrtmGrid flat = g;
    const PostBlock k = RepairBlock(a, b);
    g[k.x0 + 1][k.y0 + 1] = 900;
    g[k.x3][k.y3] = 700;
    t[a][b] = kCity;
    TerrainRepair repair(g, t, list, fb);
    repair.RepairByTerrainType(a, b, true);
    EXPECT_EQ(g, flat);
  }
}

TEST_F(RepairFixture, EdgeRampIsAStraightLine) {
  // Block (5, 5): x0 = 21, y0 = 20. Column x0 on side y - 1: edge 300, four out 100.
  g.fill(100);
  const PostBlock k = RepairBlock(5, 5);
  for (int x = k.x0; x <= k.x3; ++x)
    for (int y = k.y0; y <= k.y3; ++y) g[x][y] = 300;
  std::vector<RampPost> buffer;
  const auto& posts = RampBlockSide(g, k, BlockSide::YMinus, buffer);
  ASSERT_EQ(posts.size(), 12u);
  EXPECT_EQ(g[k.x0][k.y0 - 1], 250);
  EXPECT_EQ(g[k.x0][k.y0 - 2], 200);
  EXPECT_EQ(g[k.x0][k.y0 - 3], 150);
  EXPECT_EQ(posts[0].difference, 200);
  // Halves go to even: edge 1, f = -2 gives 1.5 -> 2, 2 -> 2, 2.5 -> 2.
  g[k.x0 + 1][k.y3] = 1;
  g[k.x0 + 1][k.y3 + 4] = 3;
  RampBlockSide(g, k, BlockSide::YPlus, buffer);
  EXPECT_EQ(g[k.x0 + 1][k.y3 + 1], 2);
  EXPECT_EQ(g[k.x0 + 1][k.y3 + 2], 2);
  EXPECT_EQ(g[k.x0 + 1][k.y3 + 3], 2);
}

TEST_F(RepairFixture, CornerFillReadsNeighboursAsUnsigned) {
  const PostBlock k = RepairBlock(5, 5);
  g[k.x0 - 4][k.y0 - 4] = -1;  // beyond the corner post (x0 - 3, y0 - 3)
  FillBlockCorner(g, k, BlockCorner::XMinusYMinus);
  // h = (65535 + 0) / 2 at the outermost post, blended by 0/4.
  EXPECT_EQ(g[k.x0 - 3][k.y0 - 3], 32767);
  // The fill touches only the 3 x 3 corner.
  int changed = 0;
  for (int x = 0; x < kN0; ++x)
    for (int y = 0; y < kN0; ++y) changed += g[x][y] != 0 && !(x == k.x0 - 4 && y == k.y0 - 4);
  EXPECT_LE(changed, 9);
}

TEST_F(RepairFixture, RampsLogOutOfRangeValues) {
  // Side y - 1 of a city block at 20000 against ground at 0 gives ramp values
  // above 10000, logged with the tile below the ramp post.
  g.fill(0);
  t[5][5] = kCity;
  SetRing(5, 5, 20000);
  TerrainRepair repair(g, t, list, fb);
  repair.RepairByTerrainType(5, 5, true);
  const auto& lines = fb.logLines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "elevation 20000 numpoints 16");  // the block mean
  EXPECT_EQ(lines[1], "u_elevation 20000 +noise 0 = 15000");
  EXPECT_EQ(lines[2], "u_elevationdifference 20000");
  EXPECT_EQ(lines[3], "HTREE001 0 0 5|4");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "lo_elevationdifference 20000"), lines.end());
  EXPECT_EQ(lines.back(), "21|20 elev 20000");
}

TEST_F(RepairFixture, BadTexturesEndTheRunWithTheirMessage) {
  struct Case {
    uint32_t id;
    std::string text;
  };
  const std::vector<Case> cases = {
      {kListSize, "ERROR: L2 references to a non-existant texture in the texture.bin (13)!"},
      {kUnused, "ERROR: L2 references to an unused texture in the texture.bin!"},
      {kUnknown, "ERROR: Unknown terrain texture type found (HXXXX)"},
  };
  for (const Case& c : cases) {
    RecordingFeedback f;
    t[7][7] = c.id;
    TerrainRepair repair(g, t, list, f);
    EXPECT_THROW(repair.RepairByTerrainType(7, 7, true), SilentAbort);
    EXPECT_EQ(f.messages(), std::vector<std::string>{c.text});
    EXPECT_EQ(f.logLines(), std::vector<std::string>{c.text});
  }
  // A bad neighbour fails in the neighbour test of the ramps.
  RecordingFeedback f;
  t[7][7] = kCity;
  t[7][6] = kListSize;
  TerrainRepair repair(g, t, list, f);
  EXPECT_THROW(repair.RepairByTerrainType(7, 7, true), SilentAbort);
  EXPECT_EQ(f.messages().size(), 1u);
}

// A larger theater with every kind of tile at random and rough terrain, so
// that ramps of neighbouring blocks overlap and out-of-range values are
// logged all over it.
struct RandomTheater {
  std::vector<std::string> list = {"HTREE001 0 0", "HFORR225 1 0", "HSWAMA22 0 0", "HCOST00F 0 0", "HCOST79F 0 0",
                                   "HCOST012 0 0", "HCOST7A1 0 0", "HFORR001 0 0", "HCITY111 0 0", "HBASE001 0 0",
                                   "HRIVR11E 0 0", "HLAKEB8A 0 0", "HFARMD23 0 0", "HCOST73F 0 0"};
  TSrtmGrid g;
  TTextureGrid t;
  // `side2` level-2 posts per side, four times as many level-0 posts.
  explicit RandomTheater(unsigned seed, int side2 = 128) : g(4 * side2, 4 * side2), t(side2, side2) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<uint32_t> tile(0, uint32_t(list.size() - 1));
    std::uniform_int_distribution<int> height(-300, 12000);
    for (uint32_t& id : t.values()) id = tile(rng);
    for (int16_t& v : g.values()) v = int16_t(height(rng));
  }
};

// Events as text, to compare two feedback recordings in full.
std::vector<std::string> EventTexts(const RecordingFeedback& fb) {
  std::vector<std::string> out;
  for (const auto& e : fb.events()) out.push_back(std::to_string(int(e.kind)) + " " + e.text + " " + std::to_string(e.value));
  return out;
}

TEST(RepairPasses, BandsGiveTheGridAndLogOfTheSequentialPasses) {
  // The last theater's columns do not fill its last band.
  for (const auto& [seed, side2] : std::vector<std::pair<unsigned, int>>{{1, 128}, {2, 128}, {3, 100}}) {
    const RandomTheater theater(seed, side2);
    TSrtmGrid expected = theater.g;
    RecordingFeedback inOrder;
    TerrainRepair sequential(expected, theater.t, theater.list, inOrder);
    sequential.RunPassInOrder(true);
    const TSrtmGrid afterFirst = expected;
    sequential.RunPassInOrder(false);
    ASSERT_GT(inOrder.logLines().size(), 100u) << "the theater should log out-of-range ramps";
    for (const int threads : {2, 3, 5, 8}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(threads) + " threads");
      TSrtmGrid g = theater.g;
      RecordingFeedback fb;
      TerrainRepair repair(g, theater.t, theater.list, fb);
      repair.RunPass(true, threads);
      EXPECT_TRUE(g == afterFirst);
      repair.RunPass(false, threads);
      EXPECT_TRUE(g == expected);
      EXPECT_EQ(EventTexts(fb), EventTexts(inOrder));
    }
  }
}

TEST(RepairPasses, ATextureThatEndsTheRunEndsItWhereTheSequentialPassDoes) {
  // A bad id far into the pass: everything logged before it comes first, in order.
  for (const uint32_t bad : {uint32_t(99), uint32_t(4)}) {
    RandomTheater theater(4);
    theater.list[4] = "<not used>";
    if (bad == 4) std::replace(theater.t.values().begin(), theater.t.values().end(), 4u, 0u);
    theater.t[100][50] = bad;
    std::vector<std::string> expected;
    TSrtmGrid reference = theater.g;
    {
      RecordingFeedback fb;
      TerrainRepair repair(reference, theater.t, theater.list, fb);
      EXPECT_THROW(repair.RunPassInOrder(true), SilentAbort);
      expected = EventTexts(fb);
    }
    TSrtmGrid g = theater.g;
    RecordingFeedback fb;
    TerrainRepair repair(g, theater.t, theater.list, fb);
    EXPECT_THROW(repair.RunPass(true, 8), SilentAbort);
    EXPECT_EQ(EventTexts(fb), expected);
    EXPECT_TRUE(g == reference);
  }
}

TEST(RepairTileList, HoldsTheSeventyTwoCodes) {
  int count = 0;
  const std::string digits = "0123456789ABCDEF";
  for (const char* stem : {"HFORR22", "HFARMD2", "HRIVR11", "HLAKEB8", "HSWAMA2", "HCOST00", "HCOST73", "HCOST79",
                           "HFORR24"})
    for (char d : digits) count += IsRepairTileCode(std::string(stem) + d);
  EXPECT_EQ(count, 72);
  EXPECT_FALSE(IsRepairTileCode("HLAKEB86"));
  EXPECT_FALSE(IsRepairTileCode("HFARMD2F"));
  EXPECT_FALSE(IsRepairTileCode("HFORR241"));
  EXPECT_FALSE(IsRepairTileCode("HCOST79F"));
  EXPECT_TRUE(IsRepairTileCode("HRIVR11C"));
  EXPECT_FALSE(IsRepairTileCode("HRIVR118"));
}

}  // namespace
}  // namespace tessaret
