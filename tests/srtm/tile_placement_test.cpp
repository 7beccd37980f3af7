#include "srtm/tile_placement.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/errors.h"
#include "core/recording_feedback.h"
#include "srtm/hgt_fixture.h"
#include "srtm/mesh_creation.h"
#include "srtm/srtm3_file.h"
#include "terrain_files/mesh_files.h"

namespace tessaret {
namespace {

using testing::TempDir;

// Boxes in the older lettered form: the box each stands for, or a refusal
// whose message holds `refusal`.
TEST(ToAreaBox, BoxesOfTheGlobeAndBoxesBeyondIt) {
  struct Case {
    const char *left, *right, *upper, *lower;
    std::optional<AreaBox> box;  // west, east, north, south
    const char* refusal = "";
  };
  // A tile is named by its south-west corner, so bounds run from W180 to E179 and from S90 to N89,
  // and E180 or N90 names no tile. Reversed bounds are put in order: E005 to W003 becomes -3 to 5.
  // E100 to W100 is refused instead, since putting it in order would give the long way round, 200
  // degrees.
  const Case cases[] = {
      {"W129", "W100", "N43", "N34", AreaBox{-129, -100, 43, 34}},
      {"W100", "W129", "N34", "N43", AreaBox{-129, -100, 43, 34}},  // bounds in reverse
      {"W005", "E003", "N01", "S02", AreaBox{-5, 3, 1, -2}},        // across 0 degrees
      {"E005", "W003", "N01", "S02", AreaBox{-3, 5, 1, -2}},        // the same, in reverse
      {"W180", "E179", "N89", "S90", AreaBox{-180, 179, 89, -90}},  // the whole globe
      {"e010", "e011", "n41", "n41", AreaBox{10, 11, 41, 41}},
      {"E179", "W180", "N45", "N45", std::nullopt, "runs across the 180 degree meridian"},
      {"E100", "W100", "N45", "N45", std::nullopt, "runs across the 180 degree meridian"},
      {"E200", "E201", "N45", "N45", std::nullopt, "the west bound E200 names no tile"},
      {"E179", "E180", "N45", "N45", std::nullopt, "the east bound E180 names no tile"},
      {"W010", "W009", "N95", "N45", std::nullopt, "the north bound N95 names no tile"},
      {"W010", "W009", "N90", "N89", std::nullopt, "the north bound N90 names no tile"},
      {"W010", "W009", "S80", "S91", std::nullopt, "the south bound S91 names no tile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.left) + " " + c.right + " " + c.upper + " " + c.lower);
    // Parsing stands outside the try block on purpose: bounds such as E200 have to pass it and be
    // refused only by ToAreaBox.
    const LetterBox box = ParseLetterBox(c.left, c.right, c.upper, c.lower);
    if (c.box) {
      const AreaBox a = ToAreaBox(box);
      EXPECT_EQ(a.west, c.box->west);
      EXPECT_EQ(a.east, c.box->east);
      EXPECT_EQ(a.north, c.box->north);
      EXPECT_EQ(a.south, c.box->south);
      continue;
    }
    try {
      ToAreaBox(box);
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
    }
  }
}

// The operations on lettered boxes refuse a bad box before they read,
// allocate or write anything.
TEST(ToAreaBox, OperationsRefuseBadBoxesAndKeepWhatTheyHad) {
  TempDir dir;
  const Paths paths = testing::PathsIn(dir.path());
  // This tile lies within the boxes below once their bad bounds are left aside, so the refusal
  // cannot come from a lack of tiles.
  testing::WriteTile(paths.native(paths.SRTMPath + "N45E179.hgt"), [](int, int) { return int16_t(4); });
  for (const auto& box : {ParseLetterBox("E179", "W180", "N45", "N45"), ParseLetterBox("E179", "E179", "N95", "N45"),
                          ParseLetterBox("E200", "E179", "N45", "N45")}) {
    MeshState mesh;
    // A 2 x 2 grid filled with 5 is the marker: if an operation resized or cleared the grid before
    // refusing, the checks on width and value would fail.
    mesh.grid.resize(2, 2, 5);
    RecordingFeedback fb;
    ViewerHooks viewer;
    EXPECT_THROW(Create250mMesh(box, mesh, paths, fb), UsageError);
    EXPECT_THROW(OpenArea(mesh, box, paths, viewer, fb), UsageError);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "theater" / "theater.250"));
    EXPECT_EQ(mesh.grid.width(), 2);
    EXPECT_EQ(mesh.grid[1][1], 5);
    for (const auto& line : fb.logLines()) EXPECT_EQ(line.find("Processing file"), std::string::npos) << line;
  }
}

TEST(TileSearch, NoTileOfTheBoxEndsBeforeAnythingIsMade) {
  TempDir dir;
  const Paths paths = testing::PathsIn(dir.path());
  MeshState mesh;
  mesh.grid.resize(2, 2, 5);
  RecordingFeedback fb;
  ViewerHooks viewer;
  // The arguments are left, right, upper and lower, so this box holds two columns by two rows,
  // four tiles.
  const LetterBox box = ParseLetterBox("E007", "E008", "N41", "N40");
  try {
    OpenArea(mesh, box, paths, viewer, fb);
    ADD_FAILURE() << "an area without tiles was opened";
  } catch (const UsageError& e) {
    // The message lists the names from south to north and, within a row, from west to east, and
    // gives the folder that was searched.
    EXPECT_EQ(std::string(e.what()),
              "none of the 4 tiles of the area is in the SRTM folder " + paths.native(paths.SRTMPath).string() +
                  " (looked for N40E007.hgt, N40E008.hgt, N41E007.hgt, N41E008.hgt, without regard to case); set "
                  "the SRTM folder or fetch the tiles; nothing was made");
  }
  EXPECT_EQ(mesh.grid.width(), 2);
  EXPECT_THROW(Create250mMesh(box, mesh, paths, fb), UsageError);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "theater" / "theater.250"));

  // A long list is cut to its first and last names.
  std::vector<std::string> many;
  // Twenty names are too many to list: those from E006 to E017 give way to the dots. Here the
  // constructor of TileSearch throws by itself, without a mesh operation around it.
  for (int lon = 0; lon < 20; ++lon) many.push_back(FlatTilePath(paths, lon, 41));
  try {
    TileSearch search(paths, many);
    ADD_FAILURE() << "no tile, no error";
  } catch (const UsageError& e) {
    EXPECT_NE(std::string(e.what()).find("N41E005.hgt, ... N41E018.hgt, N41E019.hgt"), std::string::npos)
        << e.what();
  }
}

// Tiles are found whatever the case of their names, and the missing ones
// are counted at the end.
TEST(TileSearch, FindsTilesWithoutRegardToCaseAndCountsTheMissing) {
  TempDir dir;
  const Paths paths = testing::PathsIn(dir.path());
  testing::WriteTile(paths.native(paths.SRTMPath + "n41e007.hgt"), [](int, int) { return int16_t(7); });
  testing::WriteTile(paths.native(paths.SRTMPath + "N40E008.HGT"), [](int, int) { return int16_t(8); });
  MeshState mesh;
  RecordingFeedback fb;
  ViewerHooks viewer;
  // Three columns by two rows make six tiles, of which two exist, hence the four missing ones in
  // the last log line.
  OpenArea(mesh, ParseLetterBox("E007", "E009", "N41", "N40"), paths, viewer, fb);
  EXPECT_EQ(mesh.grid[100][100], 7);         // N41E007, north-west
  // Neighbouring tiles start 1200 posts apart, with columns counted from the west and rows from
  // the north. Column 1300 thus falls in the second tile, E008, and row 1300 in the second row,
  // N40.
  EXPECT_EQ(mesh.grid[1300][1300], 8);       // N40E008, south, middle
  EXPECT_EQ(mesh.grid[2500][100], 0);        // N41E009 missing
  EXPECT_EQ(fb.logLines().back(), "4 of 6 tiles were missing and filled with 0.");

  // A box without missing tiles ends without the line.
  RecordingFeedback whole;
  // The same mesh is opened again with the one tile that exists, under its lower-case name, so
  // nothing is missing and the count is left out.
  OpenArea(mesh, ParseLetterBox("E007", "E007", "N41", "N41"), paths, viewer, whole);
  EXPECT_EQ(whole.logLines().back(), "Rendering...");
}

// A tile is found in either layout, whichever path asks for it: the flat
// folder that the projections name, or the folder per latitude that
// import-dem writes by default.
TEST(FindTileFile, EitherLayoutServesEitherPath) {
  TempDir dir;
  const Paths paths = testing::PathsIn(dir.path());
  testing::WriteTile(paths.native(paths.SRTMPath + "n41\\N41E007.hgt"), [](int, int) { return int16_t(7); });
  testing::WriteTile(paths.native(paths.SRTMPath + "S05W010.hgt"), [](int, int) { return int16_t(5); });
  const auto found = [&](const std::string& p) { return FindTileFile(paths, p).value_or("").filename().string(); };
  EXPECT_EQ(found(FlatTilePath(paths, 7, 41)), "N41E007.hgt");
  EXPECT_EQ(found(LayeredTilePath(paths, 7, 41)), "N41E007.hgt");
  EXPECT_EQ(found(LayeredTilePath(paths, -10, -5)), "S05W010.hgt");
  EXPECT_EQ(found(FlatTilePath(paths, -10, -5)), "S05W010.hgt");
  EXPECT_EQ(found(FlatTilePath(paths, 8, 41)), "");
  EXPECT_EQ(found(paths.SRTMPath + "N41\\x.hgt"), "");  // no tile name: no other layout
}

}  // namespace
}  // namespace tessaret
