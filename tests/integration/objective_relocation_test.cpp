#include "integration/objective_relocation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

struct ClassRecord {
  int16_t id;
  uint16_t count;
  int16_t first;
};
struct Feature {
  float x, y;  // feet
};

std::vector<uint8_t> ClassFile(const std::vector<ClassRecord>& records) {
  ByteWriter w;
  w.u16(uint16_t(records.size()));
  for (const ClassRecord& r : records) {
    std::vector<uint8_t> rec(kClassRecordSize, 0xEE);
    PutU16(&rec[0], uint16_t(r.id));
    PutU16(&rec[50], r.count);
    PutU16(&rec[52], uint16_t(r.first));
    w.raw(rec);
  }
  return w.bytes();
}

std::vector<uint8_t> FeatureFile(const std::vector<Feature>& features) {
  ByteWriter w;
  w.u16(uint16_t(features.size()));
  for (const Feature& f : features) {
    std::vector<uint8_t> rec(kFeatureRecordSize, 0);
    PutF32(&rec[16], f.x);
    PutF32(&rec[20], f.y);
    w.raw(rec);
  }
  return w.bytes();
}

std::vector<uint8_t> Records(const std::vector<ObjectiveRecord>& records) {
  ByteWriter w;
  for (const ObjectiveRecord& r : records) {
    w.u16(r.x);
    w.u16(r.y);
    w.u16(r.classField);
    w.u8(r.type);
  }
  return w.bytes();
}
const ObjectiveRecord kEnd{65535, 65535, 65535, 255};

ObjectiveClassData ClassData(const std::vector<ClassRecord>& classes, const std::vector<Feature>& features) {
  RecordingFeedback fb;
  ObjectiveClassData data;
  ParseClassFile(ClassFile(classes), "falcon4.ocd", data, fb);
  data.featureBytes = FeatureFile(features);
  return data;
}

TEST(ObjectiveClassData, LoadsBothFilesWithTheirLogLines) {
  testing::TempDir dir;
  Paths paths;
  paths.ExeDir = dir.path().string() + "/";
  std::filesystem::create_directories(dir / "objectives");
  testing::WriteBytes(dir / "objectives/falcon4.ocd", ClassFile({{7, 0x0103, 2}, {-4, 9, 9}, {6000, 1, 5}}));
  testing::WriteBytes(dir / "objectives/falcon4.fed", FeatureFile({{0, 0}, {1, 1}}));
  RecordingFeedback fb;
  ObjectiveClassData data;
  LoadObjectClassData(paths, data, fb);
  EXPECT_EQ(fb.logLines(), (std::vector<std::string>{"Loading OCD file " + paths.ExeDir + "objectives/falcon4.ocd",
                                                      "ocd size 5000", "done",
                                                      "Loading FED file " + paths.ExeDir + "objectives/falcon4.fed",
                                                      "fed size 66", "done"}));
  ASSERT_EQ(data.firstFeature.size(), 6001u);  // id 6000 grows both tables
  ASSERT_EQ(data.featureCount.size(), 6001u);
  EXPECT_EQ(data.featureCount[7], 3);  // the low byte of the count
  EXPECT_EQ(data.firstFeature[7], 2);
  EXPECT_EQ(data.firstFeature[6000], 5);
  EXPECT_EQ(data.featureBytes.size(), 66u);

  // A missing feature file fails and keeps the data loaded before.
  std::filesystem::remove(dir / "objectives/falcon4.fed");
  EXPECT_THROW(LoadObjectClassData(paths, data, fb), FileError);
  EXPECT_EQ(data.firstFeature.size(), 6001u);
  // A class record cut short by the end of the file.
  std::vector<uint8_t> cut = ClassFile({{7, 1, 0}});
  cut.resize(cut.size() - 3);
  EXPECT_THROW(ParseClassFile(cut, "falcon4.ocd", data, fb), FileError);
}

TEST(ObjectiveFootprint, FromFeatureOffsets) {
  // Class 1: all features at 0. Class 2: 1000 ft -> 1 post, 2000 ft -> 2, -1000 ft -> -1.
  // Class 3: count 0 still takes its first feature.
  const ObjectiveClassData data =
      ClassData({{1, 2, 0}, {2, 2, 2}, {3, 0, 3}}, {{0, 0}, {0, 0}, {1000, -1000}, {2000, 2000}});
  EXPECT_EQ(ObjectiveFootprint(data, 100, 200, 101), (Footprint{96, 190, 109, 203}));
  EXPECT_EQ(ObjectiveFootprint(data, 100, 200, 102), (Footprint{96, 188, 111, 204}));
  EXPECT_EQ(ObjectiveFootprint(data, 100, 200, 103), (Footprint{96, 188, 111, 203}));
}

TEST(ObjectiveFootprint, OffsetsAreRoundedNotTruncated) {
  // 1500 ft is 1.83 posts: rounded to 2 (truncation would give 1), and
  // -1500 ft to -2, on both axes.
  const ObjectiveClassData data = ClassData({{4, 2, 0}, {5, 1, 2}}, {{1500, -1500}, {-1500, 1500}, {1500, 1500}});
  EXPECT_EQ(ObjectiveFootprint(data, 100, 200, 104), (Footprint{94, 188, 111, 205}));
  EXPECT_EQ(ObjectiveFootprint(data, 100, 200, 105), (Footprint{96, 188, 111, 203}));
}

TEST(ObjectiveFootprint, ObjectivePosition) {
  EXPECT_EQ(ObjectivePostX(10), 40);
  EXPECT_EQ(ObjectivePostY(20, 4096), 4015);
}

TEST(ObjectiveClassData, UnusableClassFields) {
  const ObjectiveClassData data = ClassData({{1, 1, 0}, {2, 1, 5}, {3, 1, 1}}, {{0, 0}, {1e30f, 0}});
  EXPECT_FALSE(ClassDataProblem(data, 101));
  EXPECT_EQ(*ClassDataProblem(data, 57), "class field 57 is below 100");
  EXPECT_EQ(*ClassDataProblem(data, 65535), "class id 65435 is beyond the class tables");
  EXPECT_EQ(*ClassDataProblem(data, 102), "the features of class id 2 lie beyond the feature file");
  EXPECT_EQ(*ClassDataProblem(data, 103), "feature 1 of class id 3 has an unusable offset");
}

struct SettleFixture : ::testing::Test {
  static constexpr int kN = 64;
  TSrtmGrid g{kN, kN, 0};
  ObjectiveClassData data = ClassData({{5, 1, 0}}, {{0, 0}});
  RecordingFeedback fb;
};

TEST_F(SettleFixture, LevelsTheFootprintAndRampsItWithTheLift) {
  // Footprint of post (20, 30): 16 … 29 by 20 … 33. Half of it at 300, half at 100.
  for (int x = 16; x <= 29; ++x)
    for (int y = 20; y <= 33; ++y) g[x][y] = x < 23 ? 300 : 100;
  SettleObjective(g, data, 20, 30, 105, kN, fb);
  for (int x = 16; x <= 29; ++x)
    for (int y = 20; y <= 33; ++y) ASSERT_EQ(g[x][y], 200) << x << "," << y;
  // Side y - 1: edge 200, ground 0 four steps out: 150, 100, 50, each lifted by 101.
  EXPECT_EQ(g[18][19], 251);
  EXPECT_EQ(g[18][18], 201);
  EXPECT_EQ(g[18][17], 151);
  EXPECT_EQ(g[18][16], 0);
  EXPECT_TRUE(fb.logLines().empty());
}

TEST_F(SettleFixture, NearTheBorderSkipsPostsAndDoesNotRamp) {
  // Post (2, 30): columns -2 … 0 lie outside the grid's inner part: 3 x 14 posts skipped.
  g.fill(0);
  g[5][25] = 1400;
  SettleObjective(g, data, 2, 30, 105, kN, fb);
  // 11 x 14 posts inside; the sum 1400 gives a mean of 9.
  EXPECT_EQ(g[1][20], 9);
  EXPECT_EQ(g[11][33], 9);
  EXPECT_EQ(g[12][33], 0);  // no ramp
  EXPECT_EQ(g[5][19], 0);
  EXPECT_EQ(fb.logLines(), std::vector<std::string>{"ocdid 105, skipped 42 points!"});
}

TEST_F(SettleFixture, LowMeanIsLogged) {
  SettleObjective(g, data, 20, 30, 105, kN, fb);
  EXPECT_EQ(fb.logLines(), std::vector<std::string>{"elevation 0 numpoints 196"});
}

TEST_F(SettleFixture, RegionLevelsTheInnerFootprintWithoutRamps) {
  // Objective at (5, 8) km: post (20, 64 - 1 - 32 = 31); footprint 16 … 29 by 21 … 34.
  for (int x = 16; x <= 29; ++x)
    for (int y = 21; y <= 34; ++y) g[x][y] = 196;
  g[16][21] = 0;  // a corner of the footprint: in the mean, not levelled
  SettleRegion(g, data, {{5, 8, 105, 0}}, kN, fb);
  EXPECT_EQ(g[17][22], 195);  // (196 * 196 - 196) / 196
  EXPECT_EQ(g[28][33], 195);
  EXPECT_EQ(g[16][21], 0);
  EXPECT_EQ(g[29][34], 196);
  EXPECT_EQ(g[17][20], 0);
  EXPECT_TRUE(fb.logLines().empty());
}

struct PassFixture : ::testing::Test {
  static constexpr int kN = 128;
  TSrtmGrid g{kN, kN, 50};
  // Class 5: a plain footprint. Class 150: reaches 10 posts further east (8000 ft).
  ObjectiveClassData data = ClassData({{5, 1, 0}, {150, 1, 1}}, {{0, 0}, {8000, 0}});
  RecordingFeedback fb;

  ObjectivePasses Passes(const std::vector<ObjectiveRecord>& locations, const std::vector<ObjectiveRecord>& regions) {
    return ObjectivePasses(g, data, Records(locations), "objectives.xy", Records(regions), "objectives.regions", fb);
  }
};

TEST_F(PassFixture, RegionFileWalk) {
  // End record first, then two regions; the objectives after the last end
  // record form no region.
  auto passes = Passes({{5, 5, 105, 0}}, {kEnd, {5, 5, 57, 0}, kEnd, {10, 10, 105, 1}, kEnd, {20, 20, 105, 0}});
  passes.FirstRegionPass();
  EXPECT_EQ(fb.logLines(), (std::vector<std::string>{"FileSize(region): 42", "Single obj found in region",
                                                      "Objective at 5,5 (class field 57) skipped: class field 57 is "
                                                      "below 100"}));
  // Nothing was levelled: the only other objective of a region is an airbase.
  EXPECT_TRUE(std::all_of(g.values().begin(), g.values().end(), [](int16_t v) { return v == 50; }));

  RecordingFeedback second;
  ObjectivePasses(g, data, Records({{5, 5, 105, 0}}), "xy", Records({kEnd, kEnd, {5, 5, 105, 0}, kEnd}), "regions",
                  second)
      .SecondRegionPass();
  // The second end record is read as an objective of the next region.
  EXPECT_EQ(second.logLines(),
            (std::vector<std::string>{"Single objective found in region!!!!",
                                      "Objective at 65535,65535 (class field 65535) skipped: class id 65435 is "
                                      "beyond the class tables"}));
}

TEST_F(PassFixture, AirbaseRegionPassUsesTheClassBelow) {
  // Airbase at (10, 10) km, post (40, 87), class field 250. The region pass
  // settles it with class field 150 (id 50, feature at 0: footprint x 36 … 49);
  // class field 250 (id 150) would reach to x 59.
  data = ClassData({{50, 1, 0}, {150, 1, 1}}, {{0, 0}, {8000, 0}});
  for (int x = 36; x <= 60; ++x)
    for (int y = 77; y <= 90; ++y) g[x][y] = 700;
  auto passes = Passes({{10, 10, 250, 1}}, {kEnd, {10, 10, 250, 1}, {11, 10, 250, 0}, kEnd});
  passes.AirbaseRegionPass();
  EXPECT_EQ(g[49][80], 700);
  // The x + 1 ramp of the narrow footprint: flat at 700, lifted by 101.
  EXPECT_EQ(g[52][80], 801);
  EXPECT_EQ(fb.logLines(), std::vector<std::string>{"Single objective found in region!!!!"});
}

TEST_F(PassFixture, LocationPassesSplitAirbases) {
  // Two objectives; only the matching one is settled in each pass.
  g[20][114] = 1000;  // inside the footprint of (5, 3) km -> post (20, 115)
  g[60][74] = 1000;   // inside the footprint of (15, 13) km -> post (60, 75)
  auto passes = Passes({{5, 3, 105, 0}, {15, 13, 250, 1}}, {kEnd});
  passes.NonAirbaseLocationPass();
  EXPECT_EQ(g[20][114], 50 + 950 / 196);
  EXPECT_EQ(g[60][74], 1000);
  passes.AirbaseLocationPass();
  EXPECT_EQ(g[60][74], 50 + 950 / (24 * 14));  // class id 150: 24 posts wide
}

TEST_F(PassFixture, BrokenLocationFilesFail) {
  EXPECT_THROW(Passes({}, {kEnd}).NonAirbaseLocationPass(), FileError);
  std::vector<uint8_t> cut = Records({{5, 3, 105, 0}, {6, 3, 105, 0}});
  cut.pop_back();
  ObjectivePasses passes(g, data, cut, "objectives.xy", Records({kEnd}), "objectives.regions", fb);
  try {
    passes.NonAirbaseLocationPass();
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), "objectives.xy");
  }
  EXPECT_EQ(g[20][104], 151);  // the first, whole record was settled (its ramp lifted) before the failure
}

}  // namespace
}  // namespace tessaret
