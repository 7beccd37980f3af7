// Lake and sea repair of one tile: the lake elevation rules, nested
// polygons, a tile wholly at sea, and the SRTM30 rules.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"
#include "world_fixture.h"
#include "worlddata/srtm3_sea_fix.h"

namespace tessaret {
namespace {

using namespace testing;

TSrtm3File Tile(int lon, int lat, int side, int16_t fill) {
  TSrtm3File t;
  t.width = t.height = side;
  t.lon = lon;
  t.lat = lat;
  t.data.resize(side, side, fill);
  return t;
}

// Sample of a position in degrees.
std::pair<int, int> At(const TSrtm3File& t, double lon, double lat, int N = 1201) {
  return {int(std::nearbyint((lon - t.lon) * N)), int(N - std::nearbyint((lat - t.lat) * N))};
}
int16_t& Sample(TSrtm3File& t, double lon, double lat, int N = 1201) {
  const auto [c, r] = At(t, lon, lat, N);
  return t.data[c][r];
}
// The sample under a polygon vertex, as the lake elevation rule finds it.
int16_t& VertexSample(TSrtm3File& t, const TGshhsPoly& p, int k) {
  const int c = int(std::nearbyint((double(p.Points[k].x) - (t.lon - 10.6)) * 1201));
  const int r = int(std::nearbyint((double(p.Points[k].y) - t.lat - 1) / (-1.0 / 1201)));
  return t.data[c][r];
}

struct Fixture {
  TGshhsFile set;
  RecordingFeedback fb;
  TTdfGrid tdf{1202, 1202, 0};
  bool show = false;
  SeaFixTools tools() {
    SeaFixTools t;
    t.set = &set;
    t.fb = &fb;
    t.tdf = &tdf;
    t.showTdfGrid = &show;
    return t;
  }
  bool logged(const std::string& line) const {
    return std::find(fb.logLines().begin(), fb.logLines().end(), line) != fb.logLines().end();
  }
};

TEST(FixSea, TileWhollyAtSeaBecomesZeroAndCountsEverySample) {
  Fixture f;
  f.set = SetOf({Box(1, 1, 100, 10, 101, 11)});
  TSrtm3File t = Tile(0, 0, 1201, -40);
  t.data[5][5] = 300;
  EXPECT_EQ(FixSea(t, f.tools()), 1201 * 1201);
  EXPECT_TRUE(std::all_of(t.data.values().begin(), t.data.values().end(), [](int16_t v) { return v == 0; }));
  EXPECT_EQ(f.fb.logLines().back(), "1442401 points fixed");
}

TEST(FixLakes, NestedLakeIslandPondAndTheIniRules) {
  Fixture f;
  const TGshhsPoly land = Box(1, 1, 50.1, 40.1, 50.9, 40.9), lake = Box(2, 2, 50.2, 40.2, 50.8, 40.8),
                   island = Box(3, 3, 50.3, 40.3, 50.7, 40.7), pond = Box(4, 4, 50.4, 40.4, 50.6, 40.6),
                   other = Box(5, 2, 50.12, 40.85, 50.18, 40.88), noKey = Box(6, 2, 50.82, 40.12, 50.88, 40.18);
  f.set = SetOf({pond, island, lake, other, noKey, land});
  TSrtm3File t = Tile(50, 40, 1201, 100);
  Sample(t, 50.15, 40.5) = kVoid;    // void on land
  Sample(t, 50.85, 40.15) = -7;
  VertexSample(t, island, 1) = 60;   // the island's lowest shore sample
  VertexSample(t, other, 0) = 0;     // computed 0 is stored as 1
  VertexSample(t, other, 2) = -5;    // below 0: not usable
  IniFile ini = IniFile::Parse("[2]\r\nelevation=0\r\n[4]\r\nelevation=30\r\n[6]\r\nother=1\r\n");
  TempDir dir;
  FixLakes(t, ini, dir / "lakeelevations.ini", f.tools());

  EXPECT_EQ(Sample(t, 50.25, 40.5), 0);    // lake: the ini's 0 kept
  EXPECT_EQ(Sample(t, 50.35, 40.5), 100);  // island: unchanged
  EXPECT_EQ(Sample(t, 50.5, 40.5), 30);    // pond on the island
  EXPECT_EQ(Sample(t, 50.15, 40.865), 1);  // computed 0 -> 1
  EXPECT_EQ(Sample(t, 50.85, 40.15), 1);   // section without the key: 1
  EXPECT_TRUE(f.logged("lake/pond [2] min elevation from ini: 0"));
  EXPECT_TRUE(f.logged("lake/pond [3] min elevation: 60"));
  EXPECT_TRUE(f.logged("lake/pond [5] min elevation: 1"));
  EXPECT_TRUE(f.logged("lake/pond [6] min elevation from ini: 1"));
  EXPECT_TRUE(f.logged("LakeFixSrtm3FileGshhs gfilemin.n: 5"));
  const std::string saved = ReadText(dir / "lakeelevations.ini");
  EXPECT_NE(saved.find("[3]\r\nelevation=60\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("[5]\r\nelevation=1\r\n"), std::string::npos) << saved;
  // Each section written ends with a blank line, the last one too.
  EXPECT_EQ(saved.substr(saved.find("other=1")), "other=1\r\n\r\n[3]\r\nelevation=60\r\n\r\n[5]\r\nelevation=1\r\n\r\n");
  EXPECT_TRUE(f.show);

  FixSea(t, f.tools());
  EXPECT_EQ(Sample(t, 50.25, 40.5), 1);    // inside a polygon: lifted to 1
  EXPECT_EQ(Sample(t, 50.15, 40.5), 1);    // the void on land
  EXPECT_EQ(Sample(t, 50.05, 40.5), 0);    // sea
  EXPECT_EQ(Sample(t, 50.35, 40.5), 100);

  IniFile bad = IniFile::Parse("[2]\r\nelevation=deep\r\n");
  EXPECT_THROW(FixLakes(t, bad, std::nullopt, f.tools()), ConversionError);
}

TEST(FixLakes, LakeWithoutUsableShoreSampleIsLeftAlone) {
  Fixture f;
  // Vertices inside the tile only on its last column (lon 51) and row (lat 40).
  const TGshhsPoly lake = ShiftedPoly(8, 2, {{50.9, 40.0}, {51.0, 40.0}, {51.0, 40.1}, {51.3, 39.5}});
  f.set = SetOf({lake});
  TSrtm3File t = Tile(50, 40, 1201, 100);
  IniFile ini;
  FixLakes(t, ini, std::nullopt, f.tools());
  EXPECT_TRUE(f.logged("ERROR: lake elevation = 100000"));
  EXPECT_TRUE(f.logged("lake/pond [8] min elevation: 0"));
  EXPECT_FALSE(ini.sectionExists("8"));
  EXPECT_TRUE(std::all_of(t.data.values().begin(), t.data.values().end(), [](int16_t v) { return v == 100; }));
}

TEST(NearestValidSample, SearchesGrowingSquaresAndTakesTheSouthernmostRow) {
  TSrtm3File t = Tile(0, 0, 121, -1);
  EXPECT_LT(NearestValidSample(t, 60, 60), 1);  // nothing valid anywhere
  t.data[61][59] = 12;  // north-east
  t.data[59][61] = 7;   // south-west: the later row of the same square
  EXPECT_EQ(NearestValidSample(t, 60, 60), 7);
  t.data[0][0] = 3;
  EXPECT_EQ(NearestValidSample(t, 120, 120), 7);  // radius 59 reaches (59, 61) before (0, 0)
  EXPECT_EQ(NearestValidSample(t, 0, 1), 3);
}

TEST(FixSea30, SeaAndLandRules) {
  Fixture f;
  f.set = SetOf({Box(1, 1, 50.0 + 30.0 / 120, 40.0 + 30.0 / 120, 50.0 + 90.0 / 120, 40.0 + 90.0 / 120)});
  TSrtm3File t = Tile(50, 40, 120, 12);
  Sample(t, 50.05, 40.05, 120) = -5;  // sea below 0: stays
  Sample(t, 50.1, 40.1, 120) = 3;     // sea above 0: 0
  Sample(t, 50.5, 40.5, 120) = 0;     // land 0 among land of 12: 12
  FixSea(t, f.tools(), TileKind::Srtm30);
  EXPECT_EQ(Sample(t, 50.05, 40.05, 120), -5);
  EXPECT_EQ(Sample(t, 50.1, 40.1, 120), 0);
  EXPECT_EQ(Sample(t, 50.5, 40.5, 120), 12);
  // A land tile without any sample of 0 or more: 1.
  Fixture g;
  g.set = SetOf({Box(1, 1, 49.5, 40.0, 51.5, 41.0)});
  TSrtm3File low = Tile(50, 40, 120, -3);
  FixSea(low, g.tools(), TileKind::Srtm30);
  EXPECT_EQ(low.data[60][60], 1);
}

}  // namespace
}  // namespace tessaret
