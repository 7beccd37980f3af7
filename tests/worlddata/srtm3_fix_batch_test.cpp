// The folder batch: the folders a tile passes, the log file, the lake
// elevation file, and the outside void filler when it is there.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/null_feedback.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"
#include "srtm/srtm3_file.h"
#include "world_fixture.h"
#include "worlddata/srtm3_fix_batch.h"

namespace tessaret {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// A fresh temporary folder per test, holding the folder tree, a shoreline file and one tile of 25
// with a single void. dir comes first because the constructor builds every path from it, and as
// the first member it is destroyed last.
struct Batch {
  TempDir dir;
  Paths paths;
  Srtm3FixBatchSettings settings;
  MeshState mesh;
  ViewState view;
  Batch() {
    paths.ExeDir = dir.path().string() + "/";
    // bin stays empty here, so a test that wants the outside filler must put its program there
    // itself.
    for (const char* d : {"unedited", "filled", "fixed", "bin"}) fs::create_directories(dir / d);
    settings.inputDir = (dir / "unedited").string();
    settings.filledDir = (dir / "filled").string() + "/";
    settings.fixedDir = (dir / "fixed").string() + "/";
    settings.shorelines = (dir / "littleendian.b").string();
    // Only the path is set. No ini exists at the start, so an entry found there later was written
    // by the batch.
    settings.lakeIni = (dir / "lakeelevations.ini").string();
    settings.threads = 2;
    // Land over the east half of N40E050 with a lake in it.
    WriteBytes(dir / "littleendian.b",
               GshhsBytes({{1, 1, {{50.5, 39.9}, {51.1, 39.9}, {51.1, 40.3}, {51.1, 40.7}, {51.1, 41.1}, {50.5, 41.1},
                                   {50.5, 40.7}, {50.5, 40.3}}},
                           {2, 2, {{50.6, 40.4}, {50.8, 40.4}, {50.8, 40.6}, {50.6, 40.6}}}}));
    TSrtm3File t;
    t.width = t.height = kHgtSize;
    t.lon = 50;
    t.lat = 40;
    t.data.resize(kHgtSize, kHgtSize, 25);
    // Column 900 of 1201 is about lon 50.75 and row 100, counted from the north, about lat 40.92:
    // on land and north of the lake. Neither the sea nor the lake rule sets this sample, so its
    // final value shows the void fill.
    t.data[900][100] = kVoid;
    NullFeedback fb;
    WriteSrtm3File(dir / "unedited" / "N40E050.hgt", t, fb);
  }
};

TEST(Srtm3FixBatch, MovesEachTileThroughItsFoldersWithOurVoidFill) {
  Batch b;
  RecordingFeedback fb;
  bool ran = false;
  const auto result = Srtm3FixBatch(b.settings, b.paths, b.mesh, b.view,
                                    [&](const std::string&, const std::vector<std::string>&, const std::string&) {
                                      // Assigns and returns true in one step; ran stays false as
                                      // long as the batch never calls the filler.
                                      return ran = true;
                                    },
                                    {}, fb);
  EXPECT_FALSE(ran);
  EXPECT_EQ(result.tiles, 1);
  EXPECT_FALSE(fs::exists(b.dir / "unedited" / "N40E050.hgt"));
  EXPECT_TRUE(fs::exists(b.dir / "unedited" / "done" / "N40E050.hgt"));
  EXPECT_FALSE(fs::exists(b.dir / "filled" / "N40E050.hgt"));
  TSrtm3File fixed;
  ReadSrtm3File(b.dir / "fixed" / "N40E050.hgt", fixed, fb);
  // Column 100 is about lon 50.08, west of the coast at 50.5, so the 25 written by the fixture
  // must become 0.
  EXPECT_EQ(fixed.data[100][600], 0);   // west half: sea
  EXPECT_EQ(fixed.data[900][100], 25);  // the void, filled from its neighbours
  EXPECT_EQ(fixed.data[840][600], 25);  // the lake at its shore elevation
  // The section name is the Id of the lake polygon.
  EXPECT_NE(ReadText(b.dir / "lakeelevations.ini").find("[2]\r\nelevation=25\r\n"), std::string::npos);
  const std::string log = ReadText(b.dir / "SrtmFixLog.txt");
  EXPECT_NE(log.find("current file: N40E050.hgt\r\n"), std::string::npos);
  EXPECT_NE(log.find("Found 1 files in "), std::string::npos);
  EXPECT_EQ(fb.logLines().back(), "");
  EXPECT_EQ(b.view.caption, "N40E050.hgt");
  // A second run finds nothing left to do.
  RecordingFeedback again;
  // The first run moved the tile into done, which is not searched for input.
  EXPECT_EQ(Srtm3FixBatch(b.settings, b.paths, b.mesh, b.view, {}, {}, again).tiles, 0);
}

TEST(Srtm3FixBatch, CallsTheOutsideFillerWhenItIsInTheBinFolder) {
  Batch b;
  // An empty file is enough, because the callback below takes the place of running it.
  WriteText(b.dir / "bin" / "interpolate.exe", "");
  RecordingFeedback fb;
  std::vector<std::string> call;
  Srtm3FixBatch(b.settings, b.paths, b.mesh, b.view,
                [&](const std::string& program, const std::vector<std::string>& params, const std::string& folder) {
                  // at() throws if fewer than two parameters are passed.
                  call = {program, params.at(0), params.at(1), folder};
                  // Plays the filler's output. copy_file throws if its source is missing or its
                  // target exists, so the tile must still be in unedited and not yet in filled at
                  // this point.
                  fs::copy_file(b.dir / "unedited" / "N40E050.hgt", b.dir / "filled" / "N40E050.hgt");
                  return true;
                },
                {}, fb);
  // Stops here if the filler was never called, since the lines below index into call.
  ASSERT_EQ(call.size(), 4u);
  EXPECT_EQ(call[0], "interpolate.exe");
  EXPECT_NE(call[1].find("N40E050.hgt"), std::string::npos);
  EXPECT_NE(call[2].find("filled"), std::string::npos);
  EXPECT_EQ(call[3], b.paths.ExeDir + "bin");
  EXPECT_TRUE(fs::exists(b.dir / "fixed" / "N40E050.hgt"));
}

TEST(Srtm3FixBatch, AnUnreadableIniEndsSilentlyAfterItsMessage) {
  Batch b;
  fs::create_directories(b.dir / "lakeelevations.ini");  // a folder: cannot be read
  RecordingFeedback fb;
  EXPECT_THROW(Srtm3FixBatch(b.settings, b.paths, b.mesh, b.view, {}, {}, fb), SilentAbort);
  ASSERT_EQ(fb.messages().size(), 1u);
  EXPECT_NE(fb.messages()[0].find("Unable to open the lake elevations ini file! ("), std::string::npos);
  // The failed run leaves the input in place, so the tile is not taken for done.
  EXPECT_TRUE(fs::exists(b.dir / "unedited" / "N40E050.hgt"));
}

}  // namespace
}  // namespace tessaret
