// The shoreline loaders: frames, dropped records and closing points, the
// order of the set, the lake loader, and the real Korean file.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"
#include "world_fixture.h"
#include "worlddata/gshhs_file.h"
#include "worlddata/point_in_polygon.h"

namespace tessaret {
namespace {

using namespace testing;

// The shifted frame subtracts 10.6 up to and including 190.6 degrees and 370.6 beyond it. The
// standard frame keeps values up to 180 and subtracts 360 above. Each limit is tested on the spot
// and one millionth of a degree past it.
TEST(GshhsFrames, LongitudesTurnIntoTheShiftedAndTheStandardFrame) {
  struct Case {
    int32_t micro;
    float shifted, standard;
  } cases[] = {
      {0, float(-10.6), 0.0f},
      {126500000, float(126.5 - 10.6), 126.5f},
      {180000000, float(180.0 - 10.6), 180.0f},
      {180000001, float(180.000001 - 10.6), float(180.000001 - 360.0)},
      {190600000, float(190.6 - 10.6), float(190.6 - 360.0)},
      {190600001, float(190.600001 - 370.6), float(190.600001 - 360.0)},
      {359000000, float(359.0 - 370.6), -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.micro);
    // The comparison is exact. The expected values are subtracted in double and rounded to float
    // once, so doing the subtraction in float could give a different last bit.
    EXPECT_EQ(ShiftedLongitude(c.micro), c.shifted);
    EXPECT_EQ(StandardLongitude(c.micro), c.standard);
  }
}

// Makes closed rings that lie side by side, 0.005 degrees wide at steps of 0.01, with levels
// running 1, 2, 3, 4 and round again. Record 7 has level 4 and starts at 126.07.
std::vector<GshhsRecord> Records(int count) {
  std::vector<GshhsRecord> r;
  for (int k = 0; k < count; ++k) {
    const double lon = 126 + 0.01 * k;
    r.push_back({k, 1 + k % 4, {{lon, 35}, {lon + 0.005, 35}, {lon + 0.005, 35.5}, {lon, 35}}});
  }
  return r;
}

TEST(LoadGshhsShorelines, DropsRecords34And134AndClosingPointsAndSortsByLevel) {
  TempDir dir;
  // 140 records reach past index 134, so both dropped positions occur and 138 records remain.
  auto records = Records(140);
  records[5].points.pop_back();  // not closed: kept as read
  WriteBytes(dir / "littleendian.b", GshhsBytes(records));
  RecordingFeedback fb;
  ViewState view;
  view.offsetX = 9;
  PolyImage image;
  const TGshhsFile set = LoadGshhsShorelines(dir / "littleendian.b", view, fb, &image);

  // Count is the room of the set, not the number of records loaded. Unused entries follow the
  // loaded ones with level 0 and no points, so a loop over the set has to skip level 0.
  EXPECT_EQ(set.Count, kGshhsSetRoom);
  ASSERT_EQ(set.Polys.size(), std::size_t(kGshhsSetRoom));
  EXPECT_EQ(view.TdfGrid.width(), 1202);
  EXPECT_EQ(view.TdfGrid.height(), 1202);
  EXPECT_EQ(view.offsetX, 0);
  // Levels 4, 3, 2, 1, each in reverse file order; 34 and 134 missing.
  std::vector<int32_t> expected;
  for (int level = 4; level >= 1; --level)
    for (int k = 139; k >= 0; --k)
      if (1 + k % 4 == level && k != 34 && k != 134) expected.push_back(k);
  ASSERT_EQ(expected.size(), 138u);
  for (std::size_t k = 0; k < expected.size(); ++k) ASSERT_EQ(set.Polys[k].Id, expected[k]) << k;
  EXPECT_EQ(set.Polys[138].Level, 0);
  EXPECT_TRUE(set.Polys.back().Points.empty());

  // Looks for a loaded record by id. The level test keeps an unused entry from being taken for
  // one.
  auto byId = [&](int32_t id) -> const TGshhsPoly& {
    for (const auto& p : set.Polys)
      if (p.Id == id && p.Level) return p;
    throw std::runtime_error("missing");
  };
  EXPECT_EQ(byId(4).NumPoints, 3);  // closed ring: last point dropped
  EXPECT_EQ(byId(4).Points.size(), 3u);
  EXPECT_EQ(byId(5).NumPoints, 3);  // open ring as read
  // The box is stored in the shifted frame for longitudes, while latitudes stay as they are.
  const TGshhsPoly& p = byId(7);
  EXPECT_EQ(p.West, float(126.07 - 10.6));
  EXPECT_EQ(p.East, float(126.075 - 10.6));
  EXPECT_EQ(p.South, 35.0f);
  EXPECT_EQ(p.North, 35.5f);
  EXPECT_FLOAT_EQ(p.Area, 123.4f);
  EXPECT_EQ(p.Version, 7);
  EXPECT_EQ(p.Source, 1);

  const auto& log = fb.logLines();
  // fp is the number of records read and p the number kept. The set modes follow from 4 down to 0,
  // the order in which the levels are laid out.
  const std::vector<std::string> head{"fp 140", "p 138", "set mode 4", "set mode 3", "set mode 2", "set mode 1",
                                      "set mode 0"};
  EXPECT_EQ(log, head);
}

TEST(LoadGshhsShorelines, DrawsEveryStoredRecordButNot34And134) {
  TempDir dir;
  std::vector<GshhsRecord> records(135);
  // 135 is the smallest count that includes index 134. The filler records sit at 0, 0, away from
  // the pixels checked below.
  for (int k = 0; k < 135; ++k) records[k] = {k, 1, {{0.0, 0.0}, {0.0, 0.0}}};
  records[10].points = {{20, 10}, {30, 10}};    // pixels x 400..420, y 320
  records[34].points = {{20, -10}, {30, -10}};  // y 400: never drawn
  records[134].points = {{20, -20}, {30, -20}};
  WriteBytes(dir / "g.b", GshhsBytes(records));
  RecordingFeedback fb;
  ViewState view;
  PolyImage image;
  LoadGshhsShorelines(dir / "g.b", view, fb, &image);
  // 20 - 10.6 = 9.4 rounds to 9 (pixel 378), 19.4 to 19 (pixel 398).
  EXPECT_TRUE(image.black(380, 320));
  // Column 380 lies between 378 and 398, the ends of the line, so these two rows would be black
  // there if record 34 or 134 were drawn.
  EXPECT_FALSE(image.black(380, 400));
  EXPECT_FALSE(image.black(380, 440));
  image.writePng(dir / "poly.png");
  EXPECT_GT(std::filesystem::file_size(dir / "poly.png"), 0u);
}

TEST(LoadGshhsShorelines, MoreRecordsThanTheRoomGrowTheSet) {
  TempDir dir;
  std::vector<uint8_t> bytes;
  // 188700 one-point records, written without the helper to stay quick.
  ByteWriter w;
  // Two of the records are dropped, so 96 above the room leaves 94 above it. Count has to grow
  // past its usual value here.
  for (int k = 0; k < kGshhsSetRoom + 96; ++k) {
    w.i32(k);
    w.i32(1);
    w.i32(1);
    for (int j = 0; j < 7; ++j) w.i32(0);  // box, area, version, greenwich and source
    w.i32(Micro(126));
    w.i32(Micro(35));
  }
  WriteBytes(dir / "big.b", w.bytes());
  RecordingFeedback fb;
  ViewState view;
  const TGshhsFile set = LoadGshhsShorelines(dir / "big.b", view, fb);
  EXPECT_EQ(set.Count, kGshhsSetRoom + 94);
}

// Only levels 2 and 4 are kept, in file order. Record 1 has the same ring as record 2 but level 1,
// so the level alone decides.
TEST(LoadGshhsLakes, KeepsLakesAndPondsInTheStandardFrame) {
  TempDir dir;
  const std::vector<GshhsRecord> records = {
      {1, 1, {{200, 10}, {201, 10}, {201, 11}, {200, 10}}},
      {2, 2, {{200, 10}, {201, 10}, {201, 11}, {200, 10}}},
      {3, 3, {{10, 10}, {11, 10}, {11, 11}}},
      {4, 4, {{10.5, 1}, {11, 1}, {11, 2}}},
  };
  WriteBytes(dir / "l.b", GshhsBytes(records));
  RecordingFeedback fb;
  const TGshhsFile lakes = LoadGshhsLakes(dir / "l.b", fb);
  ASSERT_EQ(lakes.Count, 2);
  EXPECT_EQ(lakes.Polys[0].Id, 2);
  EXPECT_EQ(lakes.Polys[0].NumPoints, 3);
  // Lakes use the standard frame, so 200 becomes -160 and not the shifted value the shoreline
  // loader would give.
  EXPECT_EQ(lakes.Polys[0].Points[0].x, float(200.0 - 360.0));
  EXPECT_EQ(lakes.Polys[0].West, 0.0f);  // no box
  EXPECT_EQ(lakes.Polys[1].Id, 4);
  // The labels are the other way round from the shoreline loader: fp is the number kept and p the
  // number read.
  const std::vector<std::string> log{"-160, 10", "fp 2", "p 4", "gfile.n: 2"};
  EXPECT_EQ(fb.logLines(), log);
}

TEST(LoadGshhsShorelines, RealKoreanFile) {
  const auto path = RealData("gshhs_korea.b");
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no real data at " << path;
  RecordingFeedback fb;
  ViewState view;
  const TGshhsFile set = LoadGshhsShorelines(path, view, fb);
  EXPECT_EQ(fb.logLines()[0], "fp 2429");
  EXPECT_EQ(fb.logLines()[1], "p 2427");
  int64_t points = 0, lakes = 0;
  int lastLevel = 4;
  for (const auto& p : set.Polys) {
    // The set is padded with level 0 entries up to its room. Without this skip the falling level
    // check would still pass, but the entries carry no data to count.
    if (!p.Level) continue;
    EXPECT_LE(p.Level, lastLevel);
    lastLevel = p.Level;
    points += p.NumPoints;
    lakes += p.Level == 2;
  }
  EXPECT_GT(points, 160000);
  EXPECT_GE(lakes, 5);
}

}  // namespace
}  // namespace tessaret

namespace tessaret {
namespace {

using namespace testing;

TEST(LoadGshhsShorelines, RealWorldCrudeFileAnswersKnownPlaces) {
  const auto path = RealData("gshhs_world_c.b");
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no real data at " << path;
  RecordingFeedback fb;
  ViewState view;
  const TGshhsFile set = LoadGshhsShorelines(path, view, fb);
  EXPECT_EQ(fb.logLines()[0], "fp 1761");
  EXPECT_EQ(fb.logLines()[1], "p 1759");
  struct Place {
    const char* name;
    double lon, lat;
    int level;  // of the first polygon holding it; 0: sea
  } places[] = {
      {"Moscow", 37.6, 55.75, 1}, {"mid-Atlantic", -30, 30, 0}, {"Caspian Sea", 50.5, 42.0, 2},
      {"Sahara", 10, 25, 1},      {"Antarctica", 0, -80, 1},    {"Pacific near the seam", -169.0, 0.0, 0},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    // Points have to be in the same shifted frame as the polygons. Longitudes of -169.4 or less
    // would wrap round by 360; -169 becomes -179.6 and stays just inside.
    const GshhsPoint at{float(p.lon - 10.6 <= -180 ? p.lon - 10.6 + 360 : p.lon - 10.6), float(p.lat)};
    // The set is sorted with the highest level first, so the first hit is the innermost polygon.
    // That is why the Caspian Sea gives 2 and not the level 1 of the land around it.
    const auto k = FirstPolygonHolding(at, set);
    EXPECT_EQ(k ? set.Polys[*k].Level : 0, p.level);
  }
}

}  // namespace
}  // namespace tessaret
