// The checks on a small theater built for them: every check holds on it,
// and each planted fault is found by its own check alone, at the planted post.
#include <gtest/gtest.h>

#include <functional>

#include "core/errors.h"
#include "core/file_io.h"
#include "platform/png_file.h"
#include "terrain_check/check_fixture.h"
#include "terrain_check/check_report.h"
#include "terrain_files/level_files.h"

namespace tessaret {
namespace {

using testing::Names;
using testing::ResultOf;
using testing::RewriteTheater;
using testing::RunCheck;
using testing::SyntheticOptions;
using testing::SyntheticTheater;
using testing::TempDir;

// Each test writes a fresh synthetic theater, spoils it in one place, runs the check with a
// separate report folder and looks at the results by check id. Faults in the ground go through
// `RewriteTheater`, which writes all six levels again, so the levels still agree and only the rule
// about that ground breaks. Faults in stored fields are patched into a single file, which leaves
// the other levels as they were. The last tests cover the map and details files and the refusal of
// malformed input.
const std::vector<std::string> kChecks = {"1", "2a", "2b", "3a", "3b", "3c", "4a", "4b"};

// Reads the whole file, changes one byte and writes it all back. `at` throws when the offset lies
// past the end, so a wrong offset cannot make the file grow.
void PatchByte(const fs::path& file, uint64_t at, uint8_t value) {
  std::vector<uint8_t> bytes = testing::ReadBytes(file);
  bytes.at(at) = value;
  testing::WriteBytes(file, bytes);
}

TEST(TerrainCheck, EveryCheckHoldsOnATheaterWrittenByTheRules) {
  TempDir report;
  SyntheticTheater theater;
  const TerrainCheckReport r = RunCheck(theater.paths, report.path(), true, false, /*flatWater=*/true);
  EXPECT_TRUE(r.holds());
  for (const char* id : {"1", "2a", "2b", "3a", "3b", "3c"}) EXPECT_GT(ResultOf(r, id).testedCount(), 0) << id;
  // 18 x 18 interior lake tiles of 16 posts; the sea posts of 10 x 128 sea
  // tiles, each once: columns 1 … 40 of every row.
  EXPECT_EQ(ResultOf(r, "3b").testedCount(), 18 * 18 * 16);
  EXPECT_EQ(ResultOf(r, "3a").testedCount(), 40 * 512);
  EXPECT_EQ(r.summary.at(9), "Judged: 1, 2a, 2b, 3a, 3b, 3c, 4a, 4b. Every judged check holds.");
  EXPECT_TRUE(fs::exists(report / kCheckDetailsFile));
}

// One row of the fault table: `plant` spoils a fresh theater, and the remaining fields say which
// check must react and where.
struct Plant {
  const char* name;
  const char* check;  // the one check that must fail
  int level, x, y;    // the post it must name
  std::function<void(SyntheticTheater&)> plant;
};

// Sets the post to `to` whatever it was before, so it can lower ground too; the shore case below
// uses it that way.
void RaiseGround(SyntheticTheater& t, int x, int y, int16_t to) {
  RewriteTheater(t.paths, [&](TSrtmGrid& g) { g[x][y] = to; });
}

TEST(TerrainCheck, EachPlantedFaultFailsOnlyItsCheckAndIsNamed) {
  const int lx = SyntheticTheater::kLakeFirstX + 20, ly = SyntheticTheater::kLakeFirstY + 20;
  const Plant plants[] = {
      {"sea post at 3 ft", "3a", 0, 20, 100, [](SyntheticTheater& t) { RaiseGround(t, 20, 100, 3); }},
      // Row y0 of tile (5, 25) and the fifth row of tile (5, 24): one post, counted once.
      {"sea post of two patterns", "3a", 0, 21, 100, [](SyntheticTheater& t) { RaiseGround(t, 21, 100, 3); }},
      {"sea post of a border tile", "3a", 0, 2, 100, [](SyntheticTheater& t) { RaiseGround(t, 2, 100, 3); }},
      {"lake post raised by 1 ft", "3b", 0, lx, ly, [&](SyntheticTheater& t) { RaiseGround(t, lx, ly, 301); }},
      // The shore post west of the lake's water lowered below it.
      {"land below the lake", "3c", 0, SyntheticTheater::kLakeFirstX, 200,
       [](SyntheticTheater& t) { RaiseGround(t, SyntheticTheater::kLakeFirstX - 1, 200, 250); }},
      {"normal byte changed", "2b", 0, 300, 300,
       [](SyntheticTheater& t) {
         PatchByte(t.levelPath(0), testing::RecordOffset(t.paths, 0, 300, 300) + kAzimuthField, 60);
       }},
      {"band code changed", "2a", 3, 40, 20,
       [](SyntheticTheater& t) { PatchByte(t.levelPath(3), testing::RecordOffset(t.paths, 3, 40, 20) + kBandField, 183); }},
  };
  for (const Plant& p : plants) {
    SCOPED_TRACE(p.name);
    TempDir report;
    SyntheticTheater theater;
    p.plant(theater);
    const TerrainCheckReport r = RunCheck(theater.paths, report.path());
    for (const std::string& id : kChecks) EXPECT_EQ(ResultOf(r, id).holds(), id != p.check) << id;
    EXPECT_EQ(ResultOf(r, p.check).failingCount(), 1);
    EXPECT_TRUE(Names(ResultOf(r, p.check), p.level, p.x, p.y));
    ASSERT_TRUE(ResultOf(r, p.check).worst());
    EXPECT_EQ(ResultOf(r, p.check).worst()->x, p.x);
  }
}

// Rows 3a to 4b are judged when the water was levelled: recorded by the
// last Apply or asked for. Otherwise they are counted and listed only.
TEST(TerrainCheck, TheWaterRowsAreJudgedWhenTheLastApplyOrTheCallerLevelledTheWater) {
  SyntheticTheater theater;
  RaiseGround(theater, 2, 100, 3);
  const fs::path record = theater.terrainDir() / "tessaret-apply.ini";
  struct Case {
    const char* name;
    std::string record;  // empty: none
    bool flatWater;
    bool judged;
  };
  const std::string off = "[switches]\ntexfix=true\nflatwater=false\nignoresharedsegments=false\n";
  const std::string on = "[switches]\ntexfix=true\nflatwater=true\nignoresharedsegments=false\n";
  const Case cases[] = {
      {"no record", "", false, false},
      {"a -texfix Apply", off, false, false},
      {"a -texfix -flatwater Apply", on, false, true},
      {"-flatwater asked of the check", off, true, true},
      {"a record that is none", "[switches]\ntexfix=yes\n", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(record);
    if (!c.record.empty()) testing::WriteBytes(record, std::vector<uint8_t>(c.record.begin(), c.record.end()));
    TempDir report;
    const TerrainCheckReport r = RunCheck(theater.paths, report.path(), true, false, c.flatWater);
    EXPECT_EQ(ResultOf(r, "3a").failingCount(), 1);
    EXPECT_EQ(r.holds(), !c.judged);
    EXPECT_EQ(ResultOf(r, "3a").judged(), c.judged);
    EXPECT_TRUE(ResultOf(r, "2a").judged());
    const std::string& row = r.summary.at(4);
    EXPECT_EQ(row.find(kNotJudged) != std::string::npos, !c.judged) << row;
    EXPECT_NE(row.find("sea post at 3 ft, tile 0,25 (HCOST00F) on the border of the texture grid, outside the repair"),
              std::string::npos)
        << row;
    EXPECT_EQ(r.summary.at(9), c.judged ? "Judged: 1, 2a, 2b, 3a, 3b, 3c, 4a, 4b. 1 of 8 judged checks fail."
                                        : "Judged: 1, 2a, 2b; counted only (left by the repair rules; -flatwater "
                                          "levels them): 3a, 3b, 3c, 4a, 4b. Every judged check holds.");
    if (c.record.find("yes") != std::string::npos) {
      EXPECT_NE(r.summary.at(10).find(record.string()), std::string::npos) << r.summary.at(10);
      EXPECT_NE(r.summary.at(10).find("the switches of the last Apply are not known"), std::string::npos);
    }
  }
}

TEST(TerrainCheck, ALevelFromAnotherTheaterIsNamedAsTheOddOne) {
  TempDir report;
  SyntheticTheater theater, other(SyntheticOptions{.landRise = 10});
  // Only the level file is replaced and the theater keeps its own offset file. Level 3 now comes
  // from land 10 ft higher, while its neighbours on both sides do not.
  fs::copy_file(other.levelPath(3), theater.levelPath(3), fs::copy_options::overwrite_existing);
  const TerrainCheckReport r = RunCheck(theater.paths, report.path());
  const CheckResult& levels = ResultOf(r, "1");
  EXPECT_FALSE(levels.holds());
  // The copied level is consistent in itself, so its normals and band codes still fit its
  // elevations; only the comparison between levels fails.
  for (const char* id : {"2a", "2b", "3a", "3b", "3c"}) EXPECT_TRUE(ResultOf(r, id).holds()) << id;
  std::string notes;
  for (const std::string& n : levels.notes()) notes += n + "\n";
  EXPECT_NE(notes.find("L3 is not the halving of L2"), std::string::npos) << notes;
  EXPECT_NE(notes.find("L4 is not the halving of L3"), std::string::npos) << notes;
  // Level 3 disagrees with the level above and the one below, which is what lets the check blame
  // this file and not its neighbours.
  EXPECT_NE(notes.find(theater.paths.shown(theater.paths.TerrainDir + "THEATER.L3") + " disagrees with every other level"),
            std::string::npos)
      << notes;
}

TEST(TerrainCheck, RecordsNamedAgainByALaterEntryAreNotTestedAtTheEarlierPlace) {
  TempDir report;
  // L1 entry 0 shows the records of entry 1: the values of another place.
  SyntheticTheater theater(SyntheticOptions{.sharedLevel = 1});
  const TerrainCheckReport r = RunCheck(theater.paths, report.path());
  // The first entry shows ground from another place, yet the check holds, because those posts are
  // skipped there.
  EXPECT_TRUE(r.holds());
  std::string notes;
  for (const std::string& n : ResultOf(r, "1").notes()) notes += n;
  EXPECT_NE(notes.find("L1: 1 offset entries name records that a later entry names again"), std::string::npos) << notes;
  // The records' own place is tested: a wrong value there is found.
  const Paths& paths = theater.paths;
  // Level 1 has 256 posts a side, so y = 255 is file row 0, and x = 20 falls in segment column 1.
  // That is entry 1, the place the shared records belong to.
  const uint64_t at = testing::RecordOffset(paths, 1, 20, 255) + kElevationField;
  // Adding 1 always changes the byte, since 255 wraps to 0.
  PatchByte(theater.levelPath(1), at, uint8_t(testing::ReadBytes(theater.levelPath(1))[at] + 1));
  EXPECT_FALSE(ResultOf(RunCheck(paths, report.path()), "1").holds());
}

// A level-0 entry that names the records of a later entry shows that
// entry's values at its own place: untested, but water there that is not
// level is counted and said, while the judged result stays as it was.
TEST(TerrainCheck, SharedRecordsThatShowWaterNotLevelAreCountedButNotJudged) {
  struct Case {
    const char* name;
    int entry, namesRecordsOf;  // level-0 offset entries (32 a file row)
    int shift;                  // records past the start of those
    const char* row;
    int64_t passedOver, wouldFail;
    const char* fault;
  };
  const Case cases[] = {
      // Segment 19,12 lies inside the lake; segment 25,12 is farmland at 400 ft and more.
      {"a lake step", 19 * 32 + 12, 25 * 32 + 12, 0, "3b", 256, 256, "lie off their lake's level"},
      // Segment 0,0 in the sea strip, naming farmland or the sea beside it.
      {"land over the sea", 0, 3, 0, "3a", 15 * 16, 15 * 16, "are not at 0"},
      {"sea over the sea", 0, 1, 0, "3a", 15 * 16, 0, ""},
      // Stored segments that overlap: the records of segment 0,0 from its
      // second row on, and the first row of segment 0,2, whose posts 45 to
      // 47 are land.
      {"overlapping segments", 0, 1, 16, "3a", 15 * 16, 3, "are not at 0"},
      // Segment 0,1 names the second to last rows of segment 0,0 and the
      // first of 0,1: segment 0,0 keeps only its first row.
      {"a segment partly named again", 1, 0, 16, "3a", 15 * 15, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir report;
    SyntheticTheater theater;
    std::vector<uint8_t> offsets = testing::ReadBytes(theater.offsetPath(0));
    PutU32(&offsets[4 * c.entry], GetU32(&offsets[4 * c.namesRecordsOf]) + uint32_t(kPostRecordSize * c.shift));
    testing::WriteBytes(theater.offsetPath(0), offsets);
    const TerrainCheckReport r = RunCheck(theater.paths, report.path(), true, false, /*flatWater=*/true);
    EXPECT_TRUE(r.holds());
    const CheckResult& row = ResultOf(r, c.row);
    EXPECT_EQ(row.failingCount(), 0);
    EXPECT_EQ(row.passedOverCount(), c.passedOver);
    EXPECT_EQ(row.passedOverFailingCount(), c.wouldFail);
    if (std::string(c.row) == "3b") {
      EXPECT_EQ(row.testedCount(), 18 * 18 * 16 - 256);
    }
    std::string notes;
    for (const std::string& n : row.notes()) notes += n + "\n";
    EXPECT_NE(notes.find(std::to_string(c.passedOver) + " posts show the values of another place"), std::string::npos)
        << notes;
    const std::string line = std::to_string(c.wouldFail) +
                             " posts in records shared with another place show water that is not level; the game "
                             "shows them so; the repair cannot reach them without a new layout of the level files";
    if (c.wouldFail) {
      EXPECT_NE(notes.find(std::to_string(c.wouldFail) + " of them " + c.fault + ", and the game shows them so"),
                std::string::npos)
          << notes;
      EXPECT_EQ(r.summary.at(10), line);
      const std::string details = testing::ReadText(report / kCheckDetailsFile);
      EXPECT_NE(details.find(line), std::string::npos);
    } else {
      EXPECT_EQ(notes.find("of them"), std::string::npos) << notes;
      for (const std::string& l : r.summary) EXPECT_EQ(l.find("records shared with another place"), std::string::npos) << l;
    }
  }
}

// A flat segment that -ignoresharedsegments left alone is no shared record:
// its water that is not level is told apart, with what reaches it. A record
// that a later entry names again stays shared, flat or not.
TEST(TerrainCheck, AFlatSegmentLeftAloneInTheSeaIsCountedApartFromSharedRecords) {
  TempDir report;
  SyntheticTheater theater;
  // Level-0 segment 5,1, in the sea strip, as an older flat terrain at 777
  // ft; segment 4,1 above it names its records too.
  std::vector<uint8_t> bytes = testing::ReadBytes(theater.levelPath(0));
  std::vector<uint8_t> offsets = testing::ReadBytes(theater.offsetPath(0));
  const uint32_t u = GetU32(&offsets[4 * (5 * 32 + 1)]);
  for (int j = 0; j < kSegmentPosts; ++j) {
    PutU16(&bytes[u + kPostRecordSize * j + kElevationField], 777);
    bytes[u + kPostRecordSize * j + kBandField] = ElevationBandCode(777);
  }
  testing::WriteBytes(theater.levelPath(0), bytes);
  PutU32(&offsets[4 * (4 * 32 + 1)], u);
  testing::WriteBytes(theater.offsetPath(0), offsets);
  const TerrainCheckReport r = RunCheck(theater.paths, report.path(), true, /*skipFlatSegments=*/true, /*flatWater=*/true);
  EXPECT_TRUE(r.holds());
  const CheckResult& sea = ResultOf(r, "3a");
  EXPECT_EQ(sea.passedOverFailingCount(), 2 * 256);
  EXPECT_EQ(sea.leftAloneFailingCount(), 256);
  std::string notes;
  for (const std::string& n : sea.notes()) notes += n + "\n";
  EXPECT_NE(notes.find("512 of them are not at 0, and the game shows them so (256 of those in flat segments left alone)"),
            std::string::npos)
      << notes;
  EXPECT_EQ(r.summary.at(10), "256 posts in records shared with another place show water that is not level; the game "
                              "shows them so; the repair cannot reach them without a new layout of the level files");
  EXPECT_EQ(r.summary.at(11), "256 posts in flat segments left alone by -ignoresharedsegments show water that is not "
                              "level; an Apply without that switch writes them");
}

TEST(TerrainCheck, FlatSegmentsAreLeftUntestedOnlyWhenTheRunLeftThemAlone) {
  TempDir report;
  SyntheticTheater theater;
  // Level-2 segment 3,5 as an older flat terrain at 777 ft, as
  // -ignoresharedsegments leaves it.
  std::vector<uint8_t> bytes = testing::ReadBytes(theater.levelPath(2));
  const auto offsets = testing::ReadBytes(theater.offsetPath(2));
  // Level 2 has 128 posts a side, or 8 segments of 16, so row 3 and column 5 give entry 29 at byte
  // 116 of the offset file.
  const uint32_t u = GetU32(&offsets[4 * (3 * 8 + 5)]);
  for (int j = 0; j < kSegmentPosts; ++j) {
    PutU16(&bytes[u + kPostRecordSize * j + kElevationField], 777);
    // The band code is set along with the elevation; otherwise the band check would fail as well
    // and hide what this test is about.
    bytes[u + kPostRecordSize * j + kBandField] = ElevationBandCode(777);
  }
  testing::WriteBytes(theater.levelPath(2), bytes);
  const TerrainCheckReport leftAlone = RunCheck(theater.paths, report.path(), true, /*skipFlatSegments=*/true);
  EXPECT_TRUE(leftAlone.holds());
  const TerrainCheckReport written = RunCheck(theater.paths, report.path(), true, false);
  EXPECT_FALSE(ResultOf(written, "1").holds());
  // All 16 x 16 posts of the segment differ from level 1. Halving that area gives 8 x 8 posts in
  // level 3 that no longer follow from level 2, so the sum is 320.
  EXPECT_EQ(ResultOf(written, "1").failingCount(), 256 + 64);  // L2 against L1, and L3 below it against L2
}

TEST(TerrainCheck, WithoutTheTileSetTheWaterChecksDoNotRunAndTheCheckFails) {
  TempDir report;
  SyntheticTheater theater;
  fs::remove(theater.exeDir() / "objectives" / "texture.bin");
  const TerrainCheckReport r = RunCheck(theater.paths, report.path(), true, false, /*flatWater=*/true);
  EXPECT_FALSE(r.holds());
  EXPECT_FALSE(ResultOf(r, "3a").ran());
  EXPECT_NE(r.summary.at(4).find("not run: " + theater.paths.shown(theater.paths.ExeDir + "objectives\\texture.bin") +
                                 " is missing"),
            std::string::npos)
      << r.summary.at(4);
  EXPECT_TRUE(ResultOf(r, "4a").holds());  // no objective files: nothing was settled
}

TEST(TerrainCheck, TheMapShowsTheTheaterAndMarksTheFailingPost) {
  TempDir report;
  SyntheticTheater theater;
  RaiseGround(theater, 20, 100, 3);
  const TerrainCheckReport r = RunCheck(theater.paths, report.path());
  const RgbImage map = ReadPng(report / kCheckMapFile);
  ASSERT_EQ(map.width, SyntheticTheater::kN0);  // 512 posts fit the map one to a pixel
  ASSERT_EQ(map.height, SyntheticTheater::kN0 + kCheckLegendHeight);  // the legend below
  auto pixel = [&](int col, int row) {
    const uint8_t* p = &map.rgb[(std::size_t(row) * map.width + col) * 3];
    return Rgb{p[0], p[1], p[2]};
  };
  const int row = SyntheticTheater::kN0 - 1 - 100;  // north at the top
  EXPECT_EQ(pixel(20, row), CheckRowColour(kRowSea));
  EXPECT_EQ(pixel(21, row + 1), CheckRowColour(kRowSea));  // drawn 3 x 3
  EXPECT_EQ(pixel(5, 5), (Rgb{60, 80, 100}));         // sea at 0 in the viewer's colour
  // The legend: a swatch of each row's colour, the rows in two columns.
  EXPECT_EQ(pixel(8, SyntheticTheater::kN0 + 8), CheckRowColour(kRowLevels));
  EXPECT_EQ(pixel(8, SyntheticTheater::kN0 + 8 + 3 * 11), CheckRowColour(kRowSea));
  EXPECT_EQ(pixel(SyntheticTheater::kN0 / 2 + 8, SyntheticTheater::kN0 + 8), CheckRowColour(kRowLakes));
  const std::string details = testing::ReadText(report / kCheckDetailsFile);
  EXPECT_NE(details.find("L0 post 20,100 (file row 411, column 20, segment 25,1), map 20,411: sea post at 3 ft"),
            std::string::npos)
      << details;
}

TEST(TerrainCheck, FilesThatAreNoTheaterAreRefusedNamingFileAndValue) {
  struct Case {
    const char* name;
    std::function<void(SyntheticTheater&)> spoil;
    const char* file;
    const char* says;
  };
  const Case cases[] = {
      {"level-0 offsets not a square", [](SyntheticTheater& t) { testing::WriteBytes(t.offsetPath(0), std::vector<uint8_t>(20)); },
       "THEATER.O0", "it holds 20 bytes"},
      {"level-0 offsets of a theater no game has (2048 x 2048 segments)",
       [](SyntheticTheater& t) { fs::resize_file(t.offsetPath(0), uint64_t(2048) * 2048 * 4); },
       "THEATER.O0", "more than the 4194304 such a file can have"},
      {"level 3 of another size", [](SyntheticTheater& t) { testing::WriteBytes(t.offsetPath(3), std::vector<uint8_t>(68)); },
       "THEATER.O3", "it holds 68 bytes, but level 3 of a theater of 512 posts has 4 x 4 segments"},
      {"segment past the end",
       [](SyntheticTheater& t) {
         auto o = testing::ReadBytes(t.offsetPath(5));
         PutU32(o.data(), 4608);
         testing::WriteBytes(t.offsetPath(5), o);
       },
       "THEATER.O5", "entry 0 names a segment at byte 4608, past the end"},
      {"offset inside a record",
       [](SyntheticTheater& t) {
         auto o = testing::ReadBytes(t.offsetPath(1));
         PutU32(o.data(), 10);
         testing::WriteBytes(t.offsetPath(1), o);
       },
       "THEATER.O1", "not the start of a 9-byte record"},
      {"level file missing", [](SyntheticTheater& t) { fs::remove(t.levelPath(2)); }, "THEATER.L2", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir report;
    SyntheticTheater theater;
    c.spoil(theater);
    try {
      RunCheck(theater.paths, report.path());
      ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace tessaret
