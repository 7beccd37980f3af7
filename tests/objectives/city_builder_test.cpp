// The city builder on a small installation made in the test.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/file_io.h"
#include "objectives/builder_fixture.h"
#include "objectives/city_builder.h"
#include "objectives/city_features.h"
#include "objectives/objective_tiles.h"
#include "terrain_files/texture_list.h"

namespace tessaret {
namespace {

using namespace testing;

// The one class every existing objective of the fixture uses: one feature
// at offset 0, so an objective covers its own post.
void OneObjectiveClass(BuilderTheater& th) {
  th.gameClasses.addClass(0, 1, static_cast<int16_t>(th.gameClasses.addFeature({0, 0})));
}

// Calls MarkCityTiles directly on grids in memory, so no file is written. Each group of tiles lies
// far from the others, which keeps the neighbour counts independent.
TEST(MarkCityTiles, SurroundsSuburbsAndVarieties) {
  BuilderTheater th;
  TTextureGrid& t = th.textures;
  t[100][100] = kCity83A;  // three surround neighbours: a suburb, never a variety
  t[99][99] = t[100][99] = t[101][99] = kCity801;
  t[200][200] = kCity83A;  // on an objective tile: stays one
  t[201][200] = kCityE81;  // in both lists: a city tile even there
  t[202][200] = kCity801;  // surround overrides the objective tile
  t[300][300] = kBase;     // surround by its terrain type
  // Ten city tiles without surround neighbours, enough draws in a row to show the order along y.
  for (int y = 0; y < 10; ++y) t[400][y] = kCity83A;
  t[500][500] = kCity83A;  // two surround neighbours only
  t[499][499] = t[500][499] = kBase;
  // The objective marks are set by hand here; in a full run they are in place before the city
  // tiles are marked.
  TCityGrid city(kBuilderSide, kBuilderSide, 0);
  city[200][200] = city[201][200] = city[202][200] = kObjectiveTileMark;
  // Same order as FixtureTile, because a texture id is the index into this list. The two forest
  // tiles are left out, as no post here uses them.
  std::vector<std::string> list = BuildTextureList({"HGRAS001", "HCITY83A", "HCITY801", "HCITYE81", "HBASE123"});
  const TileKinds kinds(list);
  Random random;
  MarkCityTiles(kinds, t, city, random, th.fb);

  // One draw per city tile in x-major order, the suburb excluded.
  Random replay;
  // Each call uses up one draw, so the checks below must call it in the order in which the tiles
  // are marked: (201, 200), then (400, 0) to (400, 9), then (500, 500).
  auto drawn = [&] { return replay.range(0, 100) < 30 ? kVarietyTileMark : kCityTileMark; };
  EXPECT_EQ(city[100][100], kCityTileMark);
  EXPECT_EQ(city[99][99], kSurroundTileMark);
  EXPECT_EQ(city[200][200], kObjectiveTileMark);
  EXPECT_EQ(city[201][200], drawn());
  EXPECT_EQ(city[202][200], kSurroundTileMark);
  EXPECT_EQ(city[300][300], kSurroundTileMark);
  for (int y = 0; y < 10; ++y) EXPECT_EQ(city[400][y], drawn()) << y;
  EXPECT_EQ(city[500][500], drawn());
  // Equal seeds after twelve draws show that the suburb, the surround tiles and the kept objective
  // tile used none.
  EXPECT_EQ(random.seed(), replay.seed());
  // Seed 0 draws 0, 3, 86: (201, 200) and (400, 0) become varieties.
  EXPECT_EQ(city[201][200], kVarietyTileMark);
  EXPECT_EQ(city[400][0], kVarietyTileMark);
  EXPECT_EQ(city[400][1], kCityTileMark);
}

TEST(BuildCities, FirstObjectiveFromSeedZero) {
  BuilderTheater th;
  OneObjectiveClass(th);
  // Grid y runs against the objective y: 1023 - 678 = 345, hence the name city_12_345 below. In
  // the same way grid y 30 is objective y 993.
  th.textures[12][678] = kCity83A;
  th.textures[30][30] = kCity83A;  // covered by the existing objective at (30, 993)
  // Class field 100 stands for class id 0, the one OneObjectiveClass adds.
  th.locations = {ObjectiveBytes(30, 993, 100, 0)};
  th.write();
  auto s = th.session();
  BuildCities(s, CityRun::Cities, th.fb);

  // Seed 0: RandomRange(0, 100) = 0 makes a variety; draw(7) is discarded,
  // RandomRange(0, 7) = 6 picks (-984.252, -328.084); draw(70) discarded,
  // RandomRange(0, 70) = 19 picks (889, 21, 4); draw(4) discarded,
  // RandomRange(0, 4) = 1 faces 90.
  const auto fed = th.lines("Falcon4_FED.csv");
  // A header, the two source lines that write() makes by default, and one new line. Source lines
  // count from 0, so the new entry gets number 2.
  ASSERT_EQ(fed.size(), 4u);
  EXPECT_EQ(fed[3], "2,889,6149,3,2,21,4,255,0,0,0,0,-984.252014160156,-328.084014892578,0,90,");
  // The new OCD, CT and FED entries are all number 2 here, so this test can't tell a mixed-up
  // reference from a right one; ClassDataLines uses different numbers for that.
  EXPECT_EQ(th.lines("Falcon4_OCD.csv").back(),
            "2,2,\"city_12_345\",100,15,0,0,0,0,0,0,0,0,0,90,25,90,2,57,8,4,0,0,90,0,10022,1,255,2,");
  EXPECT_EQ(th.lines("Falcon4_CT.csv").back(),
            "2,60395,0,0.000000,3,4,14,0,255,0,255,255,0,0,91140.000000,0.000000,1.000000,0,0,17,26,1,2,1,"
            "0,0,0,0,0,0,0,0,0,0,0,0,0,3,2,");
  // The objid is the class number plus 100, here 2 + 100 = 102.
  EXPECT_EQ(th.lines("tacedit_cities.csv"),
            (std::vector<std::string>{"2.0 Objective Generate",
                                      "name, id, objid, x, y, z, owner, campid, parent, priority, fowner",
                                      "city_12_345, 5003, 102, 12, 345, 0, 0, 5003, 0, 0, 0"}));
  // One draw for the variety, then a discarded and a used draw each for offset, feature and
  // facing. A changed number or order of draws in the builder shows up as another seed.
  Random replay;
  for (uint32_t n : {100, 7, 7, 70, 70, 4, 4}) replay.draw(n);
  EXPECT_EQ(th.random.seed(), replay.seed());
  // The new class goes into the variety pool because the tile was marked as a variety; the suburb
  // pool stays empty.
  EXPECT_EQ(th.pools.variety, (std::vector<PoolEntry>{{2, 2, 1}}));
  EXPECT_TRUE(th.pools.suburb.empty());

  // Two posts hold a city texture, but (30, 30) lies under the existing objective and is not
  // counted.
  EXPECT_EQ(th.fb.logFrom("city tiles: 1").size(), 1u);
  EXPECT_EQ(th.fb.statuses(), (std::vector<std::string>{"Loading terrain types...", "Marking objective tiles...",
                                                        "Marking city tiles...", "Marking suburb tiles...",
                                                        "Creating varieties...", "Creating city regions..."}));
  // The marks on display, as they stood before the objectives were made.
  EXPECT_EQ(th.mesh.grid[12][678], kVarietyTileMark);
  EXPECT_EQ(th.mesh.grid[30][30], kObjectiveTileMark);
  EXPECT_EQ(th.mesh.GridWidth, 1024);
  EXPECT_EQ(th.mesh.HighestElevation, 3000);
  EXPECT_TRUE(th.mesh.save250Enabled);
  EXPECT_TRUE(th.terrainTypes.grid.empty());
  EXPECT_FALSE(std::filesystem::exists(th.objectivesFile("Falcon4TREE_OCD.csv")));
}

TEST(BuildCities, FullPoolReusesARandomEntry) {
  BuilderTheater th;
  OneObjectiveClass(th);
  th.textures[12][678] = kCity83A;  // a variety from seed 0
  th.write();
  // The class numbers of the two pools start at 10000 and 20000, so the objid written below tells
  // which pool the entry came from.
  for (int k = 0; k < 2500; ++k) {
    th.pools.suburb.push_back({uint16_t(10000 + k), 1, 1});
    th.pools.variety.push_back({uint16_t(20000 + k), 1, 1});
  }
  auto s = th.session();
  BuildCities(s, CityRun::Cities, th.fb);
  Random replay;
  // The first draw decides on the variety, the second picks the pool entry. A reused entry needs
  // no draws for offset, feature or facing, so the replay ends here.
  replay.range(0, 100);
  const int picked = replay.range(0, 2500);
  EXPECT_EQ(th.lines("tacedit_cities.csv").back(),
            "city_12_345, 5003, " + std::to_string(20100 + picked) + ", 12, 345, 0, 0, 5003, 0, 0, 0");
  // Header and two source lines: with a reused class nothing is appended to the three class lists.
  EXPECT_EQ(th.lines("Falcon4_OCD.csv").size(), 3u);
  EXPECT_EQ(th.lines("Falcon4_FED.csv").size(), 3u);
  EXPECT_EQ(th.lines("Falcon4_CT.csv").size(), 3u);
  EXPECT_EQ(th.pools.variety.size(), 2500u);
  EXPECT_EQ(th.random.seed(), replay.seed());
}

TEST(BuildCities, TreeRunUsesTheVarietyPoolOnCityTilesOnly) {
  BuilderTheater th;
  OneObjectiveClass(th);
  // Seed 0 draws 0, 3, 86: the first two become varieties, which the TREE
  // run leaves without objectives.
  th.textures[12][678] = th.textures[13][678] = th.textures[14][678] = kCity83A;
  th.write();
  auto s = th.session();
  BuildCities(s, CityRun::Tree, th.fb);

  // The three draws of the marking come first, one per city tile. Only (14, 678) with draw 86
  // remains a city tile, so the draws after them belong to a single objective.
  Random replay;
  for (int k = 0; k < 3; ++k) replay.range(0, 100);
  replay.range(0, 100);  // discarded before the offset
  replay.draw(7);
  const FeetOffset offset = CityFeatureOffset(replay.range(0, 7));
  replay.draw(70);
  const CityFeature f = CityFeatureRow(replay.range(0, 70));
  replay.draw(4);
  // The draw gives 0 to 3, so the facing is 0, 90, 180 or 270 degrees.
  const int facing = 90 * replay.range(0, 4);
  EXPECT_EQ(th.lines("Falcon4TREE_FED.csv").back(),
            CityFedLine(2, f.featureCt, f.classByte3, f.classByte4, float(offset.x), float(offset.y), 0, facing));
  EXPECT_EQ(th.random.seed(), replay.seed());
  EXPECT_EQ(th.lines("taceditTREE_cities.csv").back(), "city_14_345, 5003, 102, 14, 345, 0, 0, 5003, 0, 0, 0");
  // Three lines from the source and one for the city tile; the two varieties add none.
  EXPECT_EQ(th.lines("Falcon4TREE_OCD.csv").size(), 4u);
  EXPECT_EQ(th.lines("Falcon4TREE_CT.csv").size(), 4u);
  // The class made for a plain city tile is stored in the variety pool too.
  EXPECT_EQ(th.pools.variety.size(), 1u);
  EXPECT_EQ(th.fb.logFrom("city tiles: 1").size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(th.objectivesFile("Falcon4_OCD.csv")));
  // The grid still receives the marks, but the width stays 0, unlike after a Cities run.
  EXPECT_EQ(th.mesh.GridWidth, 0);  // no display
  EXPECT_EQ(th.mesh.grid[12][678], kVarietyTileMark);
}

// The suburb kind draws its discarded number after the offset, the variety
// kind and the TREE run not at all there.
TEST(BuildCities, SuburbObjectiveDrawsTheOffsetThenADiscardedNumberThenItsFeature) {
  BuilderTheater th;
  OneObjectiveClass(th);
  th.textures[100][100] = kCity83A;  // three surround neighbours: a suburb
  th.textures[99][99] = th.textures[100][99] = th.textures[101][99] = kCity801;
  th.write();
  auto s = th.session();
  BuildCities(s, CityRun::Cities, th.fb);

  Random replay;  // no variety draw for a suburb
  replay.draw(7);
  const FeetOffset offset = CityFeatureOffset(replay.range(0, 7));
  replay.range(0, 100);  // the suburb's discarded draw
  replay.draw(70);
  const CityFeature f = CityFeatureRow(replay.range(0, 70));
  replay.draw(4);
  const int facing = 90 * replay.range(0, 4);
  EXPECT_EQ(th.lines("Falcon4_FED.csv").back(),
            CityFedLine(2, f.featureCt, f.classByte3, f.classByte4, float(offset.x), float(offset.y), 0, facing));
  EXPECT_EQ(th.random.seed(), replay.seed());
  EXPECT_EQ(th.pools.suburb, (std::vector<PoolEntry>{{2, 2, 1}}));
  EXPECT_TRUE(th.pools.variety.empty());
}

// Texture ids are checked where features are added: a bad id elsewhere in
// the theater is no city tile, and the run makes its cities.
TEST(BuildCities, ABadTextureIdAwayFromTheCitiesIsPassedOver) {
  BuilderTheater th;
  OneObjectiveClass(th);
  th.textures[12][678] = kCity83A;
  th.textures[600][600] = 99;  // beyond the list
  th.write();
  auto s = th.session();
  BuildCities(s, CityRun::Cities, th.fb);
  EXPECT_TRUE(th.fb.messages().empty());
  EXPECT_EQ(th.lines("tacedit_cities.csv").back(), "city_12_345, 5003, 102, 12, 345, 0, 0, 5003, 0, 0, 0");
  Random replay;
  for (uint32_t n : {100, 7, 7, 70, 70, 4, 4}) replay.draw(n);
  EXPECT_EQ(th.random.seed(), replay.seed());
}

TEST(BuildCities, FailuresSaveNothingAndKeepThePools) {
  struct Row {
    std::string name;
    std::function<void(BuilderTheater&)> spoil;
    std::string expected;  // in the error, or the message shown before SilentAbort
  };
  const std::vector<Row> rows = {
      {"missing offset file",
       [](BuilderTheater& th) { std::filesystem::remove(th.paths.native(th.paths.TerrainDir + "THEATER.O4")); },
       "THEATER.O4"},
      {"missing source list", [](BuilderTheater& th) { std::filesystem::remove(th.objectivesFile("Falcon4_CT_src.csv")); },
       "Falcon4_CT_src.csv"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    BuilderTheater th;
    OneObjectiveClass(th);
    th.textures[12][678] = kCity83A;
    th.pools.suburb.push_back({1, 2, 3});
    th.write();
    r.spoil(th);
    auto s = th.session();
    try {
      BuildCities(s, CityRun::Cities, th.fb);
      ADD_FAILURE() << "finished";
    } catch (const SilentAbort&) {
      EXPECT_EQ(th.fb.messages(), std::vector<std::string>{r.expected});
      EXPECT_EQ(th.fb.logLines().back(), r.expected);
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(r.expected), std::string::npos) << e.what();
    }
    for (const char* out : {"Falcon4_OCD.csv", "Falcon4_FED.csv", "Falcon4_CT.csv", "tacedit_cities.csv"})
      EXPECT_FALSE(std::filesystem::exists(th.objectivesFile(out))) << out;
    EXPECT_EQ(th.pools.suburb, (std::vector<PoolEntry>{{1, 2, 3}}));
    EXPECT_TRUE(th.pools.variety.empty());
  }
}

}  // namespace
}  // namespace tessaret
