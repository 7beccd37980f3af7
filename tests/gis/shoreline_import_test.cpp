// Shapefiles made in the test (GeoJSON through ogr2ogr) imported as GSHHS
// files, read back record by record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"
#include "gis/gdal_support.h"
#include "gis/gis_test_support.h"
#include "gis/gshhs_writer.h"
#include "gis/shoreline_import.h"
#include "core/view_state.h"
#include "srtm/hgt_fixture.h"
#include "worlddata/gshhs_file.h"

namespace tessaret {
namespace {

using testing::TempDir;

struct Record {
  int32_t id, n, level, west, east, south, north, area, version;
  int16_t greenwich, source;
  std::vector<std::pair<int32_t, int32_t>> points;
};

std::vector<Record> Records(const std::vector<uint8_t>& b) {
  std::vector<Record> out;
  for (std::size_t o = 0; o + 40 <= b.size();) {
    Record r{GetI32(&b[o]),      GetI32(&b[o + 4]),  GetI32(&b[o + 8]),  GetI32(&b[o + 12]),
             GetI32(&b[o + 16]), GetI32(&b[o + 20]), GetI32(&b[o + 24]), GetI32(&b[o + 28]),
             GetI32(&b[o + 32]), GetI16(&b[o + 36]), GetI16(&b[o + 38]), {}};
    for (int k = 0; k < r.n; ++k) r.points.emplace_back(GetI32(&b[o + 40 + 8 * k]), GetI32(&b[o + 44 + 8 * k]));
    o += 40 + 8 * std::size_t(r.n);
    out.push_back(std::move(r));
  }
  return out;
}

// Land with a lake in it near the Korean coast, an island across the prime
// meridian, two islands in a lake as one multipolygon, and a line.
const char* kGeoJson = R"({"type": "FeatureCollection", "features": [
 {"type": "Feature", "properties": {"lvl": 1}, "geometry": {"type": "Polygon", "coordinates": [
   [[126, 34], [127, 34], [127, 35], [126, 35], [126, 34]],
   [[126.2, 34.2], [126.2, 34.4], [126.4, 34.4], [126.2, 34.2]]]}},
 {"type": "Feature", "properties": {"lvl": 1}, "geometry": {"type": "Polygon", "coordinates": [
   [[-1.5, 50], [2.25, 50], [2.25, 51], [-1.5, 50]]]}},
 {"type": "Feature", "properties": {"lvl": 3}, "geometry": {"type": "MultiPolygon", "coordinates": [
   [[[10, 60], [10.1, 60], [10.1, 60.1], [10, 60]]], [[[11, 61], [11.1, 61], [11.1, 61.1], [11, 61]]]]}},
 {"type": "Feature", "properties": {"lvl": 2}, "geometry": {"type": "LineString", "coordinates": [[0, 0], [1, 1]]}}
]})";

// The same without the line, as a shapefile holds polygons only.
std::string PolygonsOnly() {
  std::string s = kGeoJson;
  const auto line = s.find(",\n {\"type\": \"Feature\", \"properties\": {\"lvl\": 2}");
  return s.substr(0, line) + "\n]}";
}

struct Shapes {
  TempDir dir;
  Paths paths = testing::PathsIn(dir.path());
  // A shapefile (or with gpkg a GeoPackage) made from the GeoJSON text.
  std::filesystem::path make(const std::string& geojson, const std::vector<std::string>& extra = {},
                             bool gpkg = false) {
    testing::WriteText(dir / "in.geojson", geojson);
    std::vector<std::string> args{"ogr2ogr", "-q", "-f", gpkg ? "GPKG" : "ESRI Shapefile"};
    args.insert(args.end(), extra.begin(), extra.end());
    const auto out = gpkg ? dir / "in.gpkg" : dir / "shp";
    args.push_back(out.string());
    args.push_back((dir / "in.geojson").string());
    std::filesystem::remove_all(out);
    testing::RunTool(args);
    return gpkg ? out : out / "in.shp";
  }
};

#define REQUIRE_OGR()                                        \
  if (!GdalAvailable()) GTEST_SKIP() << "built without GDAL"; \
  if (!testing::HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed"

TEST(ShorelineImport, PolygonsKeepTheirPointsLevelsAndBoxes) {
  REQUIRE_OGR();
  Shapes s;
  const auto shp = s.make(kGeoJson, {}, true);
  RecordingFeedback fb;
  EXPECT_EQ(ImportShorelines({shp.string(), "lvl", (s.dir / "out.b").string()}, s.paths, fb), 5);
  const auto r = Records(testing::ReadBytes(s.dir / "out.b"));
  ASSERT_EQ(r.size(), 5u);
  // The land, closed, counter-clockwise as the shapefile turned it or not:
  // the same four corners in 0 .. 360 micro-degrees.
  EXPECT_EQ(r[0].level, 1);
  EXPECT_EQ(r[0].n, 5);
  EXPECT_EQ(r[0].points.front(), r[0].points.back());
  EXPECT_EQ((std::vector<int32_t>{r[0].west, r[0].east, r[0].south, r[0].north}),
            (std::vector<int32_t>{126000000, 127000000, 34000000, 35000000}));
  // A 1 x 1 degree box: R^2 x 1 degree x (sin 35 - sin 34), in tenths of km2.
  const double rad = M_PI / 180, area = 6371.0088 * 6371.0088 * rad * (std::sin(35 * rad) - std::sin(34 * rad));
  EXPECT_NEAR(r[0].area, area * 10, 1);
  EXPECT_EQ(r[1].level, 2);  // the hole: a lake
  EXPECT_EQ(r[1].n, 4);
  // Across Greenwich: greenwich 1, west negative, points stored 0 .. 360.
  EXPECT_EQ(r[2].greenwich, 1);
  EXPECT_EQ(r[2].west, -1500000);
  EXPECT_EQ(r[2].east, 2250000);
  EXPECT_EQ(r[2].points[0].first, 358500000);
  EXPECT_EQ(r[0].greenwich, 0);
  EXPECT_EQ(r[3].level, 3);
  EXPECT_EQ(r[4].level, 3);
  EXPECT_EQ(r[4].south, 61000000);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(r[i].id, i);
  EXPECT_EQ(fb.logLines().back(), "5 polygons written to " + (s.dir / "out.b").string() +
                                      " (1 feature without polygons left out)");
}

TEST(ShorelineImport, ProjectedLayerIsTakenToLongitudeAndLatitude) {
  REQUIRE_OGR();
  Shapes s;
  const auto shp = s.make(PolygonsOnly(), {"-t_srs", "EPSG:3857"});
  RecordingFeedback fb;
  ImportShorelines({shp.string(), "lvl", (s.dir / "out.b").string()}, s.paths, fb);
  const auto r = Records(testing::ReadBytes(s.dir / "out.b"));
  ASSERT_EQ(r.size(), 5u);
  EXPECT_NEAR(r[0].west, 126000000, 2);
  EXPECT_NEAR(r[0].north, 35000000, 2);
  EXPECT_NEAR(r[2].west, -1500000, 2);
}

// The shoreline loader reads the import back: the same rings (closing
// point dropped) in its frame of longitude - 10.6, levels first 4 then 1,
// within a level in reverse file order.
TEST(ShorelineImport, TheShorelineLoaderReadsTheSamePolygons) {
  REQUIRE_OGR();
  Shapes s;
  const auto shp = s.make(PolygonsOnly());
  RecordingFeedback fb;
  ImportShorelines({shp.string(), "lvl", (s.dir / "out.b").string()}, s.paths, fb);
  ViewState view;
  const TGshhsFile set = LoadGshhsShorelines(s.dir / "out.b", view, fb);
  // Expected, in the loader's order: the islands (3), the lake (2), the
  // Greenwich island and the land (1, reverse file order).
  const std::vector<std::pair<int, std::vector<std::pair<double, double>>>> want{
      {3, {{11, 61}, {11.1, 61}, {11.1, 61.1}}},
      {3, {{10, 60}, {10.1, 60}, {10.1, 60.1}}},
      {2, {{126.2, 34.2}, {126.2, 34.4}, {126.4, 34.4}}},
      {1, {{-1.5, 50}, {2.25, 50}, {2.25, 51}}},
      {1, {{126, 34}, {127, 34}, {127, 35}, {126, 35}}},
  };
  ASSERT_GE(set.Polys.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    const TGshhsPoly& p = set.Polys[k];
    EXPECT_EQ(p.Level, want[k].first) << k;
    ASSERT_EQ(p.Points.size(), want[k].second.size()) << k;
    // The shapefile may have turned a ring round: find the first point.
    std::size_t at = 0;
    while (at < p.Points.size() && std::fabs(p.Points[at].x - (want[k].second[0].first - 10.6)) > 1e-4) ++at;
    ASSERT_LT(at, p.Points.size()) << k;
    const bool reversed = std::fabs(p.Points[(at + 1) % p.Points.size()].y - want[k].second[1].second) > 1e-4 ||
                          std::fabs(p.Points[(at + 1) % p.Points.size()].x - (want[k].second[1].first - 10.6)) > 1e-4;
    for (std::size_t i = 0; i < p.Points.size(); ++i) {
      const std::size_t j = reversed ? (at + p.Points.size() - i) % p.Points.size() : (at + i) % p.Points.size();
      EXPECT_NEAR(p.Points[j].x, want[k].second[i].first - 10.6, 1e-4) << k << " point " << i;
      EXPECT_NEAR(p.Points[j].y, want[k].second[i].second, 1e-4) << k << " point " << i;
    }
  }
  EXPECT_EQ(set.Polys[want.size()].Level, 0);
}

// A file of more than 34 polygons: an empty record stands at 34 (the
// loaders pass over it), so that every polygon is loaded.
TEST(ShorelineImport, RecordsThirtyFourAndOneHundredThirtyFourAreEmptyStandIns) {
  std::vector<ShorelineRing> rings(140);
  for (int i = 0; i < 140; ++i) rings[i] = {1 + i % 4, {{i * 0.5, 1}, {i * 0.5 + 0.25, 1}, {i * 0.5, 1.25}}};
  const auto r = Records(GshhsBytes(rings));
  ASSERT_EQ(r.size(), 142u);
  for (int k : {34, 134}) {
    EXPECT_EQ(r[k].n, 0);
    EXPECT_EQ(r[k].level, 0);
  }
  EXPECT_EQ(r[35].id, 34);
  EXPECT_EQ(r[141].id, 139);
  EXPECT_EQ(r[141].points[0].first, 69500000);
  // The shoreline loader takes every one of them.
  TempDir dir;
  WriteFileAtomic(dir / "many.b", GshhsBytes(rings));
  ViewState view;
  RecordingFeedback fb;
  const TGshhsFile set = LoadGshhsShorelines(dir / "many.b", view, fb);
  EXPECT_EQ(std::count_if(set.Polys.begin(), set.Polys.end(), [](const TGshhsPoly& p) { return p.Level != 0; }), 140);
}

TEST(ShorelineImport, RefusalsNameTheFeatureOrTheFields) {
  REQUIRE_OGR();
  Shapes s;
  RecordingFeedback fb;
  const auto out = s.dir / "out.b";
  testing::WriteText(out, "old");
  auto refusal = [&](const std::string& geojson, const std::string& field) {
    const auto shp = s.make(geojson);
    try {
      ImportShorelines({shp.string(), field, out.string()}, s.paths, fb);
    } catch (const UsageError& e) {
      return std::string(e.what());
    }
    return std::string("no refusal");
  };
  EXPECT_NE(refusal(PolygonsOnly(), "level").find("has no field 'level'; its fields are lvl"), std::string::npos);
  const std::string seven = R"({"type": "FeatureCollection", "features": [
   {"type": "Feature", "properties": {"lvl": 7}, "geometry": {"type": "Polygon", "coordinates": [
    [[0, 0], [1, 0], [1, 1], [0, 0]]]}}]})";
  EXPECT_NE(refusal(seven, "lvl").find("feature 0 has lvl 7"), std::string::npos);
  const std::string far = R"({"type": "FeatureCollection", "features": [
   {"type": "Feature", "properties": {"lvl": 1}, "geometry": {"type": "Polygon", "coordinates": [
    [[0, 0], [1e300, 0], [1, 1], [0, 0]]]}}]})";
  EXPECT_NE(refusal(far, "lvl").find("which is no longitude and latitude"), std::string::npos);
  // Lines and points only: nothing replaces the old file.
  const std::string lines = R"({"type": "FeatureCollection", "features": [
   {"type": "Feature", "properties": {"lvl": 1}, "geometry": {"type": "LineString", "coordinates": [[0, 0], [1, 1]]}},
   {"type": "Feature", "properties": {"lvl": 1}, "geometry": {"type": "Point", "coordinates": [2, 2]}}]})";
  testing::WriteText(s.dir / "lines.geojson", lines);
  try {
    ImportShorelines({(s.dir / "lines.geojson").string(), "lvl", out.string()}, s.paths, fb);
    ADD_FAILURE() << "lines only were taken";
  } catch (const UsageError& e) {
    EXPECT_NE(std::string(e.what()).find("holds no polygon of three points or more (2 features without polygons left "
                                         "out); " + out.string() + " is kept as it was"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(testing::ReadText(out), "old");
  EXPECT_THROW(ImportShorelines({(s.dir / "none.shp").string(), "lvl", out.string()}, s.paths, fb), FileError);
}

// A shapefile without its .prj says nothing of where it lies: it is taken
// only with the spatial reference given.
TEST(ShorelineImport, ALayerWithoutSpatialReferenceNeedsOneGiven) {
  REQUIRE_OGR();
  Shapes s;
  const auto shp = s.make(PolygonsOnly(), {"-t_srs", "EPSG:3857"});
  std::filesystem::remove(std::filesystem::path(shp).replace_extension(".prj"));
  const auto out = s.dir / "out.b";
  testing::WriteText(out, "old");
  RecordingFeedback fb;
  try {
    ImportShorelines({shp.string(), "lvl", out.string()}, s.paths, fb);
    ADD_FAILURE() << "taken without a spatial reference";
  } catch (const UsageError& e) {
    EXPECT_NE(std::string(e.what()).find("does not say where it lies"), std::string::npos) << e.what();
  }
  EXPECT_EQ(testing::ReadText(out), "old");
  EXPECT_EQ(ImportShorelines({shp.string(), "lvl", out.string(), "", "EPSG:3857"}, s.paths, fb), 5);
  EXPECT_NEAR(Records(testing::ReadBytes(out))[0].west, 126000000, 2);
}

}  // namespace
}  // namespace tessaret
