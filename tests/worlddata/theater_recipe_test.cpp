// The theater recipe: what it accepts, what it refuses before any work
// (with the line), and the tiles that a theater's square covers.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "fixtures/temp_dir.h"
#include "worlddata/theater_recipe.h"

namespace tessaret {
namespace {

using namespace testing;
namespace fs = std::filesystem;

struct RecipeFolder {
  TempDir dir;
  RecipeFolder() {
    fs::create_directories(dir / "tiles");
    fs::create_directories(dir / "installer");
    WriteText(dir / "coast.b", "");
    WriteText(dir / "coast.shp", "");
  }
  // The recipe itself is never written to disk. Its path serves as the base for relative paths, as
  // the source of the work folder's name and as the start of each error message.
  fs::path file() const { return dir / "korea.ini"; }
};

const std::string kGood =
    "; a theater about the Korean tiles\n"
    "[theater]\n"
    "center-lon=127        ; the projection centre\n"
    "center-lat=36\n"
    "size=4096\n"
    "[sources]\n"
    "tiles=tiles\n"
    "shorelines=coast.b\n"
    "[build]\n"
    "resampling=average\n"
    "jobs=3\n"
    "[output]\n"
    "installer=installer\n";

TEST(TheaterRecipe, ReadsTheValuesAndTakesPathsFromTheRecipesFolder) {
  RecipeFolder f;
  const TheaterRecipe r = ParseTheaterRecipe(kGood, f.file());
  EXPECT_EQ(r.centreLon, 127);
  EXPECT_EQ(r.centreLat, 36);
  EXPECT_EQ(r.size, 4096);
  EXPECT_EQ(r.tiles, f.dir / "tiles");
  EXPECT_EQ(r.shorelines, f.dir / "coast.b");
  // The recipe names no work folder, so it is derived from the file name: korea.ini gives
  // korea-work.
  EXPECT_EQ(r.work, f.dir / "korea-work");
  EXPECT_EQ(r.resampling, Resampling::Average);
  EXPECT_EQ(r.jobs, 3);
  EXPECT_TRUE(r.sshlogin.empty());
  EXPECT_EQ(r.installer, f.dir / "installer");
  // Written by an editor with a byte-order mark and CR LF line ends.
  std::string crlf = "\xEF\xBB\xBF";
  for (char c : kGood) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // The installer is the last value, so the whole text must have been read, and a carriage return
  // left on the value would spoil the path.
  EXPECT_EQ(ParseTheaterRecipe(crlf, f.file()).installer, r.installer);
}

TEST(TheaterRecipe, RefusesBeforeAnyWorkNamingTheLine) {
  RecipeFolder f;
  // Changes the first occurrence only. If the searched text is not in the good recipe, replace
  // throws std::out_of_range, so a stale case cannot pass unnoticed.
  const auto replaced = [](std::string from, std::string to) {
    std::string t = kGood;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  const struct {
    std::string text, message;
  } cases[] = {
      {replaced("center-lat=36", "centre-lat=36"), ":4: unknown key \"centre-lat\" in [theater] (known: center-lon, center-lat, size)"},
      {replaced("[build]", "[bild]"), ":9: unknown section [bild]"},
      {replaced("size=4096", "size=5000"), ":5: size=5000: a theater is 4096 or 8192 posts"},
      {replaced("size=4096", "size=4k"), ":5: size=4k is no whole number"},
      {replaced("center-lat=36", "center-lat=91"), ":4: center-lat=91 lies outside -90 .. 90"},
      {replaced("tiles=tiles", "tiles=srtm"), ":7: tiles=srtm: no folder " + (f.dir / "srtm").string()},
      {replaced("shorelines=coast.b", "shorelines=gone.b"), ":8: shorelines=gone.b: no file"},
      {replaced("shorelines=coast.b", "shorelines=coast.shp"), ":8: shorelines=coast.shp is no GSHHS .b file: name the field"},
      {replaced("resampling=average", "resampling=cubic"), ":10: resampling=cubic: write last, nearest or average"},
      {replaced("jobs=3", "jobs=3\njobs=4"), ":12: \"jobs\" is given twice in [build] (first on line 11)"},
      {replaced("installer=installer", "installer=nowhere"), ":13: installer=nowhere: no folder"},
      {replaced("installer=installer\n", ""), ": the recipe names no \"installer\" in [output]"},
      {replaced("center-lon=127        ; the projection centre", "center-lon=178"),
       ":3: the 4096-post theater about 178, 36 runs across the 180 degree meridian"},
      {replaced("center-lat=36", "center-lat=87"), ":3: the 4096-post theater about 127, 87 holds a pole"},
      {"center-lon=1\n", ":1: \"center-lon\" stands before the first section"},
      {replaced("[output]", "[output"), ":12: \"[output\" is no section line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      ParseTheaterRecipe(c.text, f.file());
      // Without this, a recipe that was wrongly accepted would raise nothing and the case would
      // pass.
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
      const std::string what = e.what();
      // A result of 0 means that the message starts with the recipe's path.
      EXPECT_EQ(what.rfind(f.file().string(), 0), 0u) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
      EXPECT_NE(what.find("nothing was done"), std::string::npos) << what;
    }
  }
}

TEST(TheaterRecipe, ShorelinesOfAnotherFormNeedTheirLevelField) {
  RecipeFolder f;
  std::string t = kGood;
  // 18 is the length of "shorelines=coast.b". The same .shp file is refused above when no level
  // field is named.
  t.replace(t.find("shorelines=coast.b"), 18, "shorelines=coast.shp\nlevel-field=LEVEL");
  const TheaterRecipe r = ParseTheaterRecipe(t, f.file());
  EXPECT_EQ(r.levelField, "LEVEL");
  EXPECT_EQ(r.shorelines, f.dir / "coast.shp");
}

TEST(TheaterTileCover, TheTilesOfTheSquareAboutTheCentre) {
  const struct {
    // The four values name tiles by their south-west corner, and both ends are included: -5 to 4
    // about 0 is ten tiles, the last one reaching to 5.
    int lon, lat, size;
    AreaBox box;  // west, east, north, south
  } cases[] = {
      {-82, 45, 4096, {-90, -75, 49, 40}},  // wider in the south, where degrees are longer
      {127, 36, 4096, {120, 133, 40, 31}},
      {127, 36, 8192, {114, 139, 45, 26}},
      {0, 0, 4096, {-5, 4, 4, -5}},  // across the prime meridian and the equator
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lon) + ", " + std::to_string(c.lat) + ", " + std::to_string(c.size));
    const AreaBox b = TheaterTileCover(c.lon, c.lat, c.size);
    EXPECT_EQ(b.west, c.box.west);
    EXPECT_EQ(b.east, c.box.east);
    EXPECT_EQ(b.north, c.box.north);
    EXPECT_EQ(b.south, c.box.south);
  }
  // The first square would cross the 180 degree meridian and the second would hold the south pole;
  // the function refuses both itself, without a recipe.
  EXPECT_THROW(TheaterTileCover(-178, 60, 4096), UsageError);
  EXPECT_THROW(TheaterTileCover(10, -88, 8192), UsageError);
}

}  // namespace
}  // namespace tessaret
