// The tile-code lists of the builders and the line forms of the class-data
// lists they write.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "objectives/builder_tiles.h"
#include "objectives/city_features.h"
#include "objectives/class_data_lists.h"
#include "objectives/forest_builder.h"

namespace tessaret {
namespace {

// The sizes and the shared codes pin the lists down, so a code added, lost or moved to another
// list shows up here.
TEST(BuilderTiles, ListsHoldTheirCodes) {
  EXPECT_EQ(CityCodes().size(), 56u);
  EXPECT_EQ(SurroundCodes().size(), 126u);
  EXPECT_EQ(ForestCodes().size(), 38u);
  std::vector<std::string> both;
  // set_intersection needs both ranges sorted, so this check also depends on the code lists being
  // in ascending order.
  std::set_intersection(CityCodes().begin(), CityCodes().end(), SurroundCodes().begin(), SurroundCodes().end(),
                        std::back_inserter(both));
  EXPECT_EQ(both, (std::vector<std::string>{"HCITYB2A", "HCITYC25", "HCITYE81", "HCITYE83", "HCITYE84", "HCITYE85",
                                            "HCITYE8A", "HCITYE8C", "HCITYECD", "HCITYECE", "HCITYEEC", "HCOST661",
                                            "HCOST791", "HCOST794", "HCOST798"}));
  // IsSurroundTile takes a whole line of the tile list, with the numbers after the name, while
  // IsForestCode takes the bare code and does not accept a shortened one.
  EXPECT_TRUE(IsSurroundTile("HBASE999 1 1"));
  EXPECT_TRUE(IsSurroundTile("HCITY801 4 2"));
  EXPECT_FALSE(IsSurroundTile("HCITY83A 4 2"));
  EXPECT_TRUE(IsForestCode("HFORR28E"));
  EXPECT_FALSE(IsForestCode("HFORR28"));
}

// The numbers passed in differ so that swapped references show: OCD entry 7 names class 9, the CT
// line of class 9 ends in 7, and the OCD line ends in its first feature, 40.
TEST(ClassDataLines, CityAndForestForms) {
  EXPECT_EQ(OcdLine(7, 9, "city_12_345", 1, 40, ObjectiveFamily::City),
            "7,9,\"city_12_345\",100,15,0,0,0,0,0,0,0,0,0,90,25,90,2,57,8,4,0,0,90,0,10022,1,255,40,");
  EXPECT_EQ(OcdLine(7, 9, "forest_1_2", 14, 40, ObjectiveFamily::Forest),
            "7,9,\"forest_1_2\",100,15,0,0,0,0,0,0,0,0,0,90,25,90,2,57,8,4,0,0,90,0,10034,14,255,40,");
  EXPECT_EQ(CtLine(9, 7, ObjectiveFamily::City),
            "9,60395,0,0.000000,3,4,14,0,255,0,255,255,0,0,91140.000000,0.000000,1.000000,0,0,17,26,1,2,1,"
            "0,0,0,0,0,0,0,0,0,0,0,0,0,3,7,");
  EXPECT_EQ(CtLine(9, 7, ObjectiveFamily::Forest),
            "9,60395,0,0.000000,3,4,8,0,255,0,255,255,0,0,91140.000000,0.000000,1.000000,0,0,17,26,1,2,1,"
            "0,0,0,0,0,0,0,0,0,0,0,0,0,3,7,");
  // Offsets are floats printed with 15 significant digits, so 328.084f appears as
  // 328.084014892578, while a zero is printed as a plain 0.
  EXPECT_EQ(CityFedLine(40, 889, 21, 4, 328.084f, -1312.336f, 0.0f, 270),
            "40,889,6149,3,2,21,4,255,0,0,0,0,328.084014892578,-1312.33605957031,0,270,");
  EXPECT_EQ(ForestFedLine(41, 1640.42f, 0.0f, 0.0f, 90), "41,864,0,3,2,36,3,255,0,0,0,0,1640.42004394531,0,0,90,");
  EXPECT_EQ(TacEditLine("city_12_345", 5003, 9, 12, 345, ObjectiveFamily::City),
            "city_12_345, 5003, 109, 12, 345, 0, 0, 5003, 0, 0, 0");
  // Class 9 gives objid 109 for both families. A forest differs in owner 1, priority 10 and fowner
  // 1, where a city has 0.
  EXPECT_EQ(TacEditLine("forest_100_523", 5004, 9, 100, 523, ObjectiveFamily::Forest),
            "forest_100_523, 5004, 109, 100, 523, 0, 1, 5004, 0, 10, 1");
}

TEST(CityFeatures, PickDrawsInOrder) {
  // From seed 0: draw(70) = 0 is discarded, RandomRange(0, 70) = 2 picks
  // (107, 19, 1), draw(4) = 3 is discarded, RandomRange(0, 4) = 0 gives 0.
  Random r;
  EXPECT_EQ(PickCityFeature(r), (CityFeature{107, 19, 1, 0}));
  Random replay;
  for (uint32_t n : {70, 70, 4, 4}) replay.draw(n);
  EXPECT_EQ(r.seed(), replay.seed());
  // A row read directly has facing 0; the facing is drawn separately in PickCityFeature. Row 19 is
  // the one BuildCities picks from seed 0, and 69 is the highest index a pick can give.
  EXPECT_EQ(CityFeatureRow(19), (CityFeature{889, 21, 4, 0}));
  EXPECT_EQ(CityFeatureRow(50), (CityFeature{1798, 63, 5, 0}));
  EXPECT_EQ(CityFeatureRow(69), (CityFeature{1789, 38, 2, 0}));
}

// Ten trees to a row and nine rows, 328.084 feet apart: x falls from 1640.42 to -1312.336 within a
// row, y rises from -1312.336 to 1312.336. Index 45 is row 4, column 5, so x = 1640.42 - 5 *
// 328.084 = 0.
TEST(ForestTrees, NinetyOffsetsRowByRow) {
  EXPECT_EQ(static_cast<float>(ForestTreeOffset(0).x), 1640.42f);
  EXPECT_EQ(static_cast<float>(ForestTreeOffset(0).y), -1312.336f);
  EXPECT_EQ(static_cast<float>(ForestTreeOffset(9).x), -1312.336f);
  EXPECT_EQ(static_cast<float>(ForestTreeOffset(10).y), -984.252f);
  EXPECT_EQ(static_cast<float>(ForestTreeOffset(45).x), 0.0f);
  EXPECT_EQ(static_cast<float>(ForestTreeOffset(89).x), -1312.336f);
  EXPECT_EQ(static_cast<float>(ForestTreeOffset(89).y), 1312.336f);
}

}  // namespace
}  // namespace tessaret
