// The forest builder on a small installation made in the test.
#include <gtest/gtest.h>

#include <regex>

#include "core/errors.h"
#include "objectives/builder_fixture.h"
#include "objectives/forest_builder.h"
#include "objectives/objective_tiles.h"

namespace tessaret {
namespace {

using namespace testing;

// Gives the theater class id 0 with a single feature at the origin. Location records name it by
// class field 100, which is 100 plus the id.
void OneObjectiveClass(BuilderTheater& th) {
  th.gameClasses.addClass(0, 1, static_cast<int16_t>(th.gameClasses.addFeature({0, 0})));
}

// The FED lines of a tree: index, the fixed fields, x, y, z 0 and a facing.
void ExpectTree(const std::string& line, int index, const std::string& x, const std::string& y) {
  const std::string head = std::to_string(index) + ",864,0,3,2,36,3,255,0,0,0,0," + x + "," + y + ",0,";
  // A mismatch has to end the helper here, because the substr below throws when the line is
  // shorter than the head. ASSERT leaves only this function, so the calling test goes on to its
  // next tree.
  ASSERT_EQ(line.substr(0, head.size()), head) << line;
  // The facing may be any quarter turn. regex_match must cover the whole rest of the line, so
  // nothing may follow the last comma.
  EXPECT_TRUE(std::regex_match(line.substr(head.size()), std::regex("(0|90|180|270),"))) << line;
}

TEST(BuildForests, RegionsAlongRowsShareClassLinesBySize) {
  BuilderTheater th;
  OneObjectiveClass(th);
  TTextureGrid& t = th.textures;
  t[0][400] = kForest204;                                  // x = 0: one post
  t[50][0] = t[51][0] = kForest28E;                        // row 0: one post each
  for (int x = 100; x < 120; ++x) t[x][500] = kForest204;  // 20 in a row: 18 and 2
  for (int x = 200; x < 203; ++x) t[x][300] = kForest204;  // 3 posts: 270 trees
  t[600][600] = t[602][600] = kForest204;                  // a gap ends a region
  t[700][700] = kForest204;                                // covered by an existing objective
  // y 323 is grid row 1023 - 323 = 700, so the footprint lies over the forest tile set just above.
  th.locations = {ObjectiveBytes(700, 323, 100, 0)};
  th.write();
  auto s = th.session();
  BuildForests(s, th.fb);

  const auto tac = th.lines("tacedit_forests.csv");
  // Rows and y run in opposite directions: y = 1023 - row, so tile [0][400] becomes forest_0_623.
  // The third field is 100 plus the class id, which is why all five one-post regions hold 102.
  EXPECT_EQ(std::vector<std::string>(tac.begin() + 2, tac.end()),
            (std::vector<std::string>{
                "forest_0_623, 5003, 102, 0, 623, 0, 1, 5003, 0, 10, 1",
                "forest_50_1023, 5004, 102, 50, 1023, 0, 1, 5004, 0, 10, 1",
                "forest_51_1023, 5005, 102, 51, 1023, 0, 1, 5005, 0, 10, 1",
                "forest_100_523, 5006, 103, 100, 523, 0, 1, 5006, 0, 10, 1",
                "forest_118_523, 5007, 104, 118, 523, 0, 1, 5007, 0, 10, 1",
                "forest_200_723, 5008, 105, 200, 723, 0, 1, 5008, 0, 10, 1",
                "forest_600_423, 5009, 102, 600, 423, 0, 1, 5009, 0, 10, 1",
                "forest_602_423, 5010, 102, 602, 423, 0, 1, 5010, 0, 10, 1",
            }));
  // One class per size: 1 (90 trees), 18 (1620, held as 84), 2 (180), 3 (270, held as 14).
  const auto ocd = th.lines("Falcon4_OCD.csv");
  // Three lines stand ahead of the new classes, so eight regions add only four.
  ASSERT_EQ(ocd.size(), 7u);
  const std::string fixed = "100,15,0,0,0,0,0,0,0,0,0,90,25,90,2,57,8,4,0,0,90,0,10034,";
  EXPECT_EQ(ocd[3], "2,2,\"forest_0_623\"," + fixed + "90,255,2,");
  EXPECT_EQ(ocd[4], "3,3,\"forest_100_523\"," + fixed + "84,255,92,");
  EXPECT_EQ(ocd[5], "4,4,\"forest_118_523\"," + fixed + "180,255,1712,");
  EXPECT_EQ(ocd[6], "5,5,\"forest_200_723\"," + fixed + "14,255,1892,");
  EXPECT_EQ(th.lines("Falcon4_CT.csv").back(),
            "5,60395,0,0.000000,3,4,8,0,255,0,255,255,0,0,91140.000000,0.000000,1.000000,0,0,17,26,1,2,1,"
            "0,0,0,0,0,0,0,0,0,0,0,0,0,3,5,");
  // An entry holds posts, first tree, class and the count as one byte. First trees follow on from
  // each other: 2 + 90 = 92, 92 + 1620 = 1712, 1712 + 180 = 1892. The byte loses whole multiples
  // of 256: 1620 - 6 * 256 = 84.
  EXPECT_EQ(th.pools.forestRegions, (std::vector<ForestRegionEntry>{
                                        {1, 2, 2, 90}, {18, 92, 3, 84}, {2, 1712, 4, 180}, {3, 1892, 5, 14}}));

  const auto fed = th.lines("Falcon4_FED.csv");
  ASSERT_EQ(fed.size(), 3u + 90 + 1620 + 180 + 270);
  // The one-post region: the tree grid from (1640.42, -1312.336) to (-1312.336, 1312.336).
  ExpectTree(fed[3], 2, "1640.42004394531", "-1312.33605957031");
  // Trees run along x first, 328.084 feet apart: ten to a row and nine rows make the 90 of a post.
  // This is the tenth, the end of the first row.
  ExpectTree(fed[3 + 9], 11, "-1312.33605957031", "-1312.33605957031");
  ExpectTree(fed[3 + 89], 91, "-1312.33605957031", "1312.33605957031");
  // The second post of the 18: one kilometre east of the origin.
  ExpectTree(fed[3 + 90 + 90], 182, "4921.259765625", "-1312.33605957031");
  // The first tree of the last post lies 17 km on: 1640.42 + 17 * 3280.84 = 57414.70 feet.
  ExpectTree(fed[3 + 90 + 17 * 90], 1622, "57414.69921875", "-1312.33605957031");

  // The tiles are 1 + 2 + 20 + 3 + 2 = 28, without the covered one. The 180 trees of the two-post
  // class still fit a byte and give no warning.
  EXPECT_EQ(th.fb.logFrom("forest tiles: 28"),
            (std::vector<std::string>{"forest tiles: 28", "WARNING! objective has more than 255 features! 1620",
                                      "WARNING! objective has more than 255 features! 270", "forest regions: 8",
                                      "k: 8"}));
  EXPECT_EQ(th.mesh.GridWidth, 0);  // the view is not changed
  EXPECT_TRUE(th.terrainTypes.grid.empty());

  // A second run reuses every class of the first.
  th.fb = RecordingFeedback();
  BuildForests(s, th.fb);
  // With no class to add, just the three leading lines remain, while the region below still names
  // class 103.
  EXPECT_EQ(th.lines("Falcon4_OCD.csv").size(), 3u);
  EXPECT_EQ(th.lines("tacedit_forests.csv")[5], "forest_100_523, 5006, 103, 100, 523, 0, 1, 5006, 0, 10, 1");
}

TEST(BuildForests, ThirtiethRegionEndsTheRun) {
  for (int tiles : {29, 35}) {
    SCOPED_TRACE(tiles);
    BuilderTheater th;
    OneObjectiveClass(th);
    // Odd columns leave a gap between neighbours, so each tile is a region of its own.
    for (int k = 0; k < tiles; ++k) th.textures[2 * k + 1][10] = kForest204;
    th.write();
    auto s = th.session();
    BuildForests(s, th.fb);
    const auto tac = th.lines("tacedit_forests.csv");
    EXPECT_EQ(tac.size(), 2u + std::min(tiles, 30));
    if (tiles == 29) {
      EXPECT_EQ(th.fb.logFrom("forest regions: 29"), (std::vector<std::string>{"forest regions: 29", "k: 29"}));
      EXPECT_EQ(th.mesh.GridWidth, 0);
    } else {
      // At the thirtieth region the run ends without its closing log lines and puts the grid into
      // the view instead.
      EXPECT_TRUE(th.fb.logFrom("forest regions: 30").empty());
      EXPECT_EQ(tac.back().substr(0, 15), "forest_59_1013,");
      EXPECT_EQ(th.mesh.GridWidth, 1024);
      // The thirtieth tile (k = 29) is at x = 59 and has been taken into a region. The next one,
      // at x = 61, still bears its first mark.
      EXPECT_EQ(th.mesh.grid[59][10], kRegionTileMark);
      EXPECT_EQ(th.mesh.grid[61][10], kCityTileMark);
      EXPECT_TRUE(th.mesh.save250Enabled);
    }
  }
}

// Texture ids are checked where features are added: a bad id away from the
// forests is no forest tile, and the run makes its forests.
TEST(BuildForests, ABadTextureIdAwayFromTheForestsIsPassedOver) {
  BuilderTheater th;
  OneObjectiveClass(th);
  th.textures[5][5] = kForest204;
  th.textures[900][900] = 4000;
  th.write();
  auto s = th.session();
  BuildForests(s, th.fb);
  EXPECT_TRUE(th.fb.messages().empty());
  const auto tac = th.lines("tacedit_forests.csv");
  ASSERT_EQ(tac.size(), 3u);
  EXPECT_EQ(tac.back().substr(0, 14), "forest_5_1018,");
  EXPECT_EQ(th.pools.forestRegions.size(), 1u);
}

}  // namespace
}  // namespace tessaret
