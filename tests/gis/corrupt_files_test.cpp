// Damaged and foreign files given to the importers: each ends in one of
// the program's errors, under a memory limit, and leaves no output behind
// (and an output already there as it was).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/recording_feedback.h"
#include "fixtures/memory_limit.h"
#include "fixtures/temp_dir.h"
#include "gis/dem_import.h"
#include "gis/gdal_support.h"
#include "gis/geo_raster.h"
#include "gis/shoreline_import.h"
#include "srtm/hgt_fixture.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A small valid GeoTIFF's bytes, to damage.
std::vector<uint8_t> SmallGeoTiff(const fs::path& dir) {
  GeoRaster r;
  r.width = 240;
  r.height = 120;
  r.srs = "EPSG:4326";
  // 240 columns of 1/240 degree and 120 rows of 1/120 degree from the corner 10 E, 46 N: the
  // raster covers exactly the one-degree square N45E010.
  r.geoTransform = {10, 1.0 / 240, 0, 46, 0, -1.0 / 120};
  std::vector<int16_t> v(240 * 120);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = int16_t(i % 3000);
  r.bands.push_back({"elevation", "m", std::move(v), std::nullopt});
  WriteGeoTiff(dir / "good.tif", r);
  return testing::ReadBytes(dir / "good.tif");
}

// One damaged input. The file name is part of the case, since "N45E010.hgt" claims to be a tile;
// bytes makes the content from the good file's bytes or ignores them.
struct Case {
  std::string name;
  std::string file;
  std::function<std::vector<uint8_t>(const std::vector<uint8_t>& good)> bytes;
};

std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

TEST(CorruptFiles, DamagedRastersEndInAnErrorAndNoTileOfTheWrongSize) {
  if (!GdalAvailable()) GTEST_SKIP() << "built without GDAL";
  TempDir dir;
  const auto good = SmallGeoTiff(dir.path());
  // Eight bytes are just the TIFF header, which points to a directory that is no longer there.
  // 1000 bytes fit no square tile of two-byte heights.
  const std::vector<Case> cases{
      {"empty file", "a.tif", [](const auto&) { return std::vector<uint8_t>{}; }},
      {"the header alone", "a.tif", [](const auto& g) { return std::vector<uint8_t>(g.begin(), g.begin() + 8); }},
      {"cut in the middle", "a.tif", [](const auto& g) { return std::vector<uint8_t>(g.begin(), g.begin() + g.size() / 2); }},
      {"a text file", "a.tif", [](const auto&) { return Text("ncols 3\nnrows x\n"); }},
      {"a tile of no shape", "N45E010.hgt", [](const auto&) { return std::vector<uint8_t>(1000, 7); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir run;
    testing::WriteBytes(run / c.file, c.bytes(good));
    // The import runs in a child process under the memory limit, so the result comes back as a
    // kind and a message, not as an exception. What it wrote stays on disk and is looked at below.
    const auto outcome = testing::RunWithMemoryLimit([&] {
      Paths paths = testing::PathsIn(run.path());
      RecordingFeedback fb;
      ImportDem({(run / c.file).string(), (run / "tiles").string()}, paths, fb);
    });
    using K = testing::ChildOutcome::Kind;
    // Only the program's own two errors pass; another kind of ending fails the case, with its name
    // and message shown.
    EXPECT_TRUE(outcome.kind == K::FileError || outcome.kind == K::UsageError)
        << testing::KindName(outcome.kind) << ": " << outcome.message;
    // A damaged file may still give tiles of what GDAL could read; never
    // a tile of the wrong size.
    if (fs::exists(run / "tiles")) {
      for (const auto& e : fs::recursive_directory_iterator(run / "tiles")) {
        if (e.is_regular_file()) {
          // 1201 * 1201 posts of two bytes each.
          EXPECT_EQ(fs::file_size(e.path()), 2884802u) << e.path();
        }
      }
    }
  }
}

TEST(CorruptFiles, DamagedVectorFilesEndInAnErrorAndKeepTheOldOutput) {
  if (!GdalAvailable()) GTEST_SKIP() << "built without GDAL";
  // Valid GeoJSON, needed only to be cut in half. The later cases repeat its shape with one thing
  // wrong, so that the refusal has a single cause.
  const std::string good = R"({"type": "FeatureCollection", "features": [
   {"type": "Feature", "properties": {"lvl": 1}, "geometry": {"type": "Polygon", "coordinates": [
    [[0, 0], [1, 0], [1, 1], [0, 0]]]}}]})";
  // 95 is a latitude beyond 90. The last two cases have a sound ring but a level that is a word or
  // null, so no number can be read from it.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"empty file", ""},
      {"cut short", good.substr(0, good.size() / 2)},
      {"a point off the globe", R"({"type": "FeatureCollection", "features": [
        {"type": "Feature", "properties": {"lvl": 1}, "geometry": {"type": "Polygon", "coordinates": [
         [[0, 0], [1, 95], [1, 1], [0, 0]]]}}]})"},
      {"a level as text", R"({"type": "FeatureCollection", "features": [
        {"type": "Feature", "properties": {"lvl": "land"}, "geometry": {"type": "Polygon", "coordinates": [
         [[0, 0], [1, 0], [1, 1], [0, 0]]]}}]})"},
      {"no level", R"({"type": "FeatureCollection", "features": [
        {"type": "Feature", "properties": {"lvl": null}, "geometry": {"type": "Polygon", "coordinates": [
         [[0, 0], [1, 0], [1, 1], [0, 0]]]}}]})"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    TempDir run;
    testing::WriteText(run / "in.geojson", text);
    // An output from before; a refused import has to leave its text alone.
    testing::WriteText(run / "out.b", "old");
    Paths paths = testing::PathsIn(run.path());
    RecordingFeedback fb;
    // Either error will do, which EXPECT_THROW cannot express with one type. Other exceptions are
    // not caught here and fail the test.
    bool refused = false;
    try {
      ImportShorelines({(run / "in.geojson").string(), "lvl", (run / "out.b").string()}, paths, fb);
    } catch (const FileError&) {
      refused = true;
    } catch (const UsageError&) {
      refused = true;
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(testing::ReadText(run / "out.b"), "old");
  }
}

}  // namespace
}  // namespace tessaret
