/*
 * Runs Integrate on small generated theaters in temporary folders and checks the files, log,
 * status, messages and outcome it leaves. Expected level bytes come from separate reference
 * computations in the test fixtures, so a wrong result in the pipeline cannot confirm itself. Each
 * theater object keeps the contents its files had before the run; the failure tests compare the
 * disk with those to show that no level changed. A run rewrites its theater, so each run starts
 * from a newly built one. Two smaller tests call the clean-up of leftovers and the halving of a
 * grid directly.
 */
#include "integration/integrate.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"
#include "integration/small_theater.h"

namespace tessaret {
namespace {

using testing::ReadBytes;
using testing::SmallTheater;

// Owns everything the context of one Integrate run works on. The members outlive the call, so a
// test sets the options before it and reads the mesh state, terrain types and feedback after it.
// Use a new object for each run: the feedback goes on collecting, and the log is compared as a
// whole.
struct PipelineRun {
  RunOptions options;
  MeshState mesh;
  TerrainTypes types;
  ObjectiveClassData objectives;
  RecordingFeedback fb;

  // Forces noWait and leaves the other options as the test set them. Exceptions from Integrate
  // pass through, which the tests with EXPECT_THROW depend on.
  IntegrateOutcome operator()(const Paths& paths) {
    options.noWait = true;
    IntegrateContext ctx{paths, options, mesh, types, objectives, NumberFormat{}, fb, 12};
    return Integrate(ctx);
  }
};

// Compares level k with the plain computation: mesh, halvings, band codes
// and normals, for every post whose value and four neighbours no repair or
// objective may have changed; texture ids and unreferenced segments keep
// their bytes. Returns the number of posts compared.
int ExpectLevelMatchesReference(const SmallTheater& th, int k) {
  // n is the number of posts per side and s the number of 16-post segments per side: 512 and 32 at
  // level 0, 16 and 1 at level 5.
  const int n = SmallTheater::kN0 >> k, s = n / 16;
  TSrtmGrid g(n, n);
  // Takes every 2^k-th mesh post in one step, which equals k halvings: post (2, 5) of level 3 is
  // mesh post (16, 40).
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) g[x][y] = th.mesh[x << k][y << k];
  const std::vector<uint8_t> actual = ReadBytes(th.levelPath(k));
  // Starting from the bytes before the run keeps the texture ids as expected values; only the five
  // bytes after each id are replaced below.
  std::vector<uint8_t> expected = th.levels[k];
  EXPECT_EQ(actual.size(), expected.size());
  // The copies and reads below index both buffers with the same offsets, so they need equal sizes.
  if (actual.size() != expected.size()) return 0;
  // One flag for each 9-byte record of the level file, not for each post, since two offset entries
  // may name the same segment.
  std::vector<int> checked(expected.size() / 9, 0);
  for (int i = 0; i < s * s; ++i) {
    const uint32_t u = GetU32(&th.offsets[k][4 * i]);
    for (int j = 0; j < 256; ++j) {
      // Segments, and the records within them, run from left to right and from the highest y down.
      // At level 4 (n = 32, s = 2), entry 3 and record 17 give x = 16 + 1 = 17 and y = 31 - (16 +
      // 1) = 14.
      const int x = 16 * (i % s) + j % 16, y = n - 1 - (16 * (i / s) + j / 16);
      const std::size_t at = u + 9 * j;
      // The stored normal depends on the posts around this one, so a changed neighbour rules the
      // post out even when its own elevation is as in the mesh. Neighbours are one post of level k
      // apart, which is 1 << k mesh posts.
      bool clean = th.untouched(x << k, y << k);
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        if (x + dx >= 0 && x + dx < n && y + dy >= 0 && y + dy < n)
          clean = clean && th.untouched((x + dx) << k, (y + dy) << k);
      checked[at / 9] = clean;  // a later entry naming the same records decides
      if (!clean) {
        // Taking the written elevation, band code and normal as expected exempts them from the
        // final comparison. The four bytes of the texture id are left out of the copy and are
        // still compared.
        std::copy(actual.begin() + at + 4, actual.begin() + at + 9, expected.begin() + at + 4);
        continue;
      }
      // Within a record, bytes 0 to 3 are the texture id, 4 and 5 the elevation, 6 the band code,
      // 7 and 8 the normal.
      PutU16(&expected[at + 4], uint16_t(g[x][y]));
      expected[at + 6] = testing::ReferenceBandCode(g[x][y]);
      const auto normal = testing::ReferenceNormal(g, x, y, n);
      expected[at + 7] = normal[0];
      expected[at + 8] = normal[1];
    }
  }
  // Records whose flag is still 0, among them those that no offset entry names, take their last
  // five bytes from the written file, so only their texture ids are held to the old bytes.
  for (std::size_t r = 0; r < checked.size(); ++r)
    if (!checked[r]) std::copy(actual.begin() + 9 * r + 4, actual.begin() + 9 * r + 9, expected.begin() + 9 * r + 4);
  // Texture ids never change.
  for (std::size_t r = 0; r < checked.size(); ++r)
    EXPECT_EQ(GetU32(&actual[9 * r]), GetU32(&th.levels[k][9 * r])) << "level " << k << " record " << r;
  EXPECT_TRUE(actual == expected) << "level " << k;
  // Counts distinct records, so a segment that two entries share adds 256 and not 512. Callers use
  // the count to show that the comparison covered enough posts.
  int count = 0;
  for (int c : checked) count += c;
  return count;
}

// The stored elevation of post (x, y) of level k, from the level's bytes.
int16_t StoredElevation(const SmallTheater& th, const std::vector<uint8_t>& level, int k, int x, int y) {
  // Inverts the mapping used in ExpectLevelMatchesReference; r is the row counted from the highest
  // y. For post (320, 331) of level 0, r = 180, so the entry is 11 * 32 + 20 = 372 and the record
  // 16 * 4 + 0 = 64, with its elevation at byte 580 of the segment.
  const int n = SmallTheater::kN0 >> k, s = n / 16, r = n - 1 - y;
  const uint32_t u = GetU32(&th.offsets[k][4 * ((r / 16) * s + x / 16)]);
  return GetI16(&level[u + 9 * (16 * (r % 16) + x % 16) + 4]);
}

// The log lines with the file sizes: level and offset file in turn for each level, then the mesh.
// They use the sizes from before the run.
std::vector<std::string> FileLines(const SmallTheater& th) {
  std::vector<std::string> lines;
  // The first two labels have the letter O where the later ones have a digit. The log is compared
  // character by character, so they must stay that way.
  const char* labels[] = {"LO: ", "OO: ", "L1: ", "O1: ", "L2: ", "O2: ", "L3: ", "O3: ", "L4: ", "O4: ", "L5: ", "O5: "};
  for (int k = 0; k < 6; ++k) {
    lines.push_back(labels[2 * k] + std::to_string(th.levels[k].size()));
    lines.push_back(labels[2 * k + 1] + std::to_string(th.offsets[k].size()));
  }
  // The mesh file has 8 header bytes and 2 bytes for each post: 8 + 2 * 512 * 512 = 524296.
  lines.push_back("raw: " + std::to_string(8 + 2 * 512 * 512));
  return lines;
}

// The log from the start of a run to the statistics of the loaded mesh. This part is the same with
// and without the objective passes, so both tests that compare the whole log build on it.
std::vector<std::string> OpeningLines(const SmallTheater& th) {
  std::vector<std::string> lines = {"Integrate", "terrain.dat"};
  for (int k = 0; k < 6; ++k) {
    lines.push_back(th.paths.TerrainDir + "THEATER.L" + std::to_string(k));
    lines.push_back(th.paths.TerrainDir + "THEATER.O" + std::to_string(k));
  }
  lines.push_back(th.paths.ExeDir + "terrain/terrain.dat");
  lines.push_back("AssignFile...");
  lines.push_back("Reset...");
  lines.push_back("FileSize...");
  for (const auto& l : FileLines(th)) lines.push_back(l);
  const auto stats = testing::ReferenceMeshStatistics(th.mesh);
  for (const char* l : {"Loading SRTM terrain...", "L0 size: 512", "L1 size: 256", "L2 size: 128", "L3 size: 64",
                        "L4 size: 32", "L5 size: 16", "L0 segments: 32", "L1 segments: 16", "L2 segments: 8",
                        "L3 segments: 4", "L4 segments: 2", "L5 segments: 1", "2"})
    lines.push_back(l);
  // The log shows elevations as unsigned 16-bit numbers, so a lowest post of -5 would appear as
  // 65531.
  lines.push_back("highest: " + std::to_string(uint16_t(stats[0])) + " lowest: " + std::to_string(uint16_t(stats[1])));
  return lines;
}

// With TexFix set and the default theater, which has both objective files, all repair and
// objective passes run. The log and the status texts are compared whole, which fixes the order of
// the passes as well as their presence.
TEST(Integrate, EndToEndWithRepairAndObjectives) {
  SmallTheater th;
  PipelineRun run;
  run.options.TexFix = true;
  ASSERT_EQ(run(th.paths), IntegrateOutcome::Installed);

  std::vector<std::string> expected = OpeningLines(th);
  const std::string objectives = th.paths.ExeDir + "objectives/";
  for (const std::string& l : std::vector<std::string>{
           "Loading terrain types...", "1", "Loading objectives...", "Loading OCD file " + objectives + "falcon4.ocd",
           "ocd size 5000", "done", "Loading FED file " + objectives + "falcon4.fed", "fed size 162", "done",
           "...done", "Repairing terrain according to terrain types (1st pass)...", "texture.bin contains 12 lines",
           "texture list has 7 entries", "Fixing objective regions (1st pass)...", "FileSize(region): 42",
           "Single obj found in region", "Fixing objective locations...", "Fixing objective regions (2nd pass)...",
           "Single objective found in region!!!!", "Repairing terrain according to terrain types (2nd pass)...",
           "Fixing objective regions (airbases)...", "Single objective found in region!!!!",
           "Fixing objective locations (airbases)...", "L1", "L2", "L3", "L4", "L5"})
    expected.push_back(l);
  EXPECT_EQ(run.fb.logLines(), expected);

  EXPECT_EQ(run.fb.statuses(),
            (std::vector<std::string>{
                "Handle close wait...", "Loading SRTM terrain...", "Loading terrain types...", "Loading objectives...",
                "Repairing terrain according to terrain types (1st pass)...", "Fixing objective regions (1st pass)...",
                "Fixing objective locations...", "Fixing objective regions (2nd pass)...",
                "Repairing terrain according to terrain types (2nd pass)...", "Fixing objective regions (airbases)...",
                "Fixing objective locations (airbases)...", "Writing L0 elevations and normals...",
                "Resampling to 500m grid...", "Writing L1 elevations and normals...", "Resampling to 1km grid...",
                "Writing L2 elevations and normals...", "Resampling to 2km grid...",
                "Writing L3 elevations and normals...", "Resampling to 4km grid...",
                "Writing L4 elevations and normals...", "Resampling to 8km grid...",
                "Writing L5 elevations and normals...", "Finishing...", "SRTM Terrain has been installed."}));
  // The run without objective passes, further below, has 14 steps.
  EXPECT_EQ(run.fb.overallSteps(), 20);
  EXPECT_TRUE(run.fb.messages().empty());
  EXPECT_TRUE(run.mesh.grid.empty());  // released after level 1 was built
  // The texture grid has one id for each level-2 post: 512 >> 2 = 128 per side.
  EXPECT_EQ(run.types.grid.width(), 128);

  for (int k = 0; k < 6; ++k) {
    const int compared = ExpectLevelMatchesReference(th, k);
    // Guards against a comparison that skipped nearly everything and so passed. Level 0 needs more
    // than 0.6 * 262144, so at least 157287 records; level 5 has only 256, where the changed areas
    // weigh more, and needs at least 77.
    EXPECT_GT(compared, (k < 5 ? 0.6 : 0.3) * ((512 >> k) * (512 >> k))) << "level " << k;
  }
  // The sea tile at level-2 post (20, 20): its 19 sea posts at 0 in level 0.
  const std::vector<uint8_t> level0 = ReadBytes(th.levelPath(0));
  // Four columns by five rows make 20 posts; leaving out the corner (84, 84) gives the 19.
  for (int x = 81; x <= 84; ++x)
    for (int y = 80; y <= 84; ++y)
      if (!(x == 84 && y == 84)) {
        EXPECT_EQ(StoredElevation(th, level0, 0, x, y), 0) << x << "," << y;
      }
  // The airbase, settled last: its footprint (class 220 -> id 120, feature at
  // 0) around post (320, 331) is level.
  const int16_t ground = StoredElevation(th, level0, 0, 316, 321);
  // Compares all 14 x 14 posts with the first corner. The test asks for one common height and does
  // not fix which height that is.
  for (int x = 316; x <= 329; ++x)
    for (int y = 321; y <= 334; ++y) EXPECT_EQ(StoredElevation(th, level0, 0, x, y), ground) << x << "," << y;
}

// -flatwater levels the water after the objective passes, logs its moves,
// and the Apply records what it did beside the level files.
TEST(Integrate, FlatWaterRunsAfterThePassesAndTheApplyRecordsItsSwitches) {
  struct Case {
    bool texFix, flatWater;
    const char* line;  // a log line the run must write
    const char* record;
  };
  // The third case asks for flat water without the repair it needs: the run still installs, logs
  // why it left the water alone, and records flatwater=false. The record tells what was done, not
  // what was asked for.
  const Case cases[] = {
      {true, true, "Levelling lakes and sea (-flatwater)...", "texfix=true\r\nflatwater=true\r\n"},
      {true, false, "L5", "texfix=true\r\nflatwater=false\r\n"},
      {false, true,
       "-flatwater needs -texfix and the objective files, which repair the terrain by its tiles; the water is left as "
       "the repair rules leave it",
       "texfix=false\r\nflatwater=false\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.texFix ? "-texfix" : "") + (c.flatWater ? " -flatwater" : ""));
    SmallTheater th;
    PipelineRun run;
    run.options.TexFix = c.texFix;
    run.options.FlatWater = c.flatWater;
    ASSERT_EQ(run(th.paths), IntegrateOutcome::Installed);
    const std::vector<std::string> lines = run.fb.logLines();
    const auto at = std::find(lines.begin(), lines.end(), c.line);
    // Must be an ASSERT, because the lines below step from this iterator to its neighbours.
    ASSERT_NE(at, lines.end());
    if (c.texFix && c.flatWater) {
      // After the last objective pass, one line a kind, before the levels.
      EXPECT_EQ(*(at - 1), "Fixing objective locations (airbases)...");
      // One line each for lakes, sea, shore and pads. The line after them must be L1, so the
      // levelling is finished before the lower levels are made.
      for (int k = 1; k <= 4; ++k) EXPECT_EQ((at + k)->rfind("-flatwater ", 0), 0u) << *(at + k);
      EXPECT_EQ(*(at + 5), "L1");
    }
    EXPECT_NE(testing::ReadText(th.terrainDir() / "tessaret-apply.ini").find(c.record), std::string::npos);
  }
}

// The passes need both the region and the location file. With one missing the run still installs
// the mesh and reads the texture grid, but loads no objective data and repairs nothing.
TEST(Integrate, OnlyOneObjectiveFileRunsNoPassesButReadsTheTextures) {
  SmallTheater th({.regionFile = false});
  th.touched.clear();  // nothing may change the mesh now
  PipelineRun run;
  run.options.TexFix = true;
  ASSERT_EQ(run(th.paths), IntegrateOutcome::Installed);
  std::vector<std::string> expected = OpeningLines(th);
  for (const char* l : {"Loading terrain types...", "1", "L1", "L2", "L3", "L4", "L5"}) expected.push_back(l);
  EXPECT_EQ(run.fb.logLines(), expected);
  EXPECT_EQ(run.fb.overallSteps(), 14);
  for (const auto& e : run.fb.events()) EXPECT_NE(e.kind, RecordingFeedback::Event::Overall);  // maximum not raised
  EXPECT_EQ(run.types.grid, th.textures);
  // With no touched posts the count must be exact. In levels 0 to 4 two entries share a segment,
  // so 256 records fewer are distinct: level 4 has 32 * 32 - 256 = 768. Level 5 has a single
  // segment and nothing to share.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(ExpectLevelMatchesReference(th, k), (512 >> k) * (512 >> k) - (k < 5 ? 256 : 0));
}

TEST(Integrate, IgnoringSharedSegmentsKeepsFlatSegments) {
  SmallTheater th({.regionFile = false});
  PipelineRun run;
  run.options.skipFlatSegments = true;
  ASSERT_EQ(run(th.paths), IntegrateOutcome::Installed);
  for (int k = 0; k < 4; ++k) {  // the levels with more than kFlatEntry segments
    const std::vector<uint8_t> level = ReadBytes(th.levelPath(k));
    const uint32_t u = GetU32(&th.offsets[k][4 * SmallTheater::kFlatEntry]);
    // A segment is 256 records of 9 bytes, 2304 in all. Elevations, band codes and normals must be
    // kept here too, not only the texture ids.
    EXPECT_TRUE(std::equal(level.begin() + u, level.begin() + u + 2304, th.levels[k].begin() + u)) << k;
    // Without this check a run that wrote nothing at all would pass.
    EXPECT_NE(level, th.levels[k]);
  }
}

// The parallel form (the six levels written at the same time, the terrain
// types and texture.bin read while the mesh loads) gives the files, the
// feedback call for call, and the failure of the form that does one thing
// after another, also when texture.bin, read ahead, turns out bad.
TEST(Integrate, LevelsWrittenTogetherMatchLevelsWrittenInTurn) {
  struct Case {
    std::string name;
    bool texFix, skipFlat;
    LevelBackups backups;
    std::function<void(const SmallTheater&)> damage;  // empty: none, the run installs
  };
  auto textureBin = [](const SmallTheater& th) { return th.exeDir() / "objectives" / "texture.bin"; };
  const std::vector<Case> cases = {
      {"repair and objectives", true, false, LevelBackups::None, {}},
      {"flat segments kept, backups made", false, true, LevelBackups::WhereMissing, {}},
      {"texture.bin cut short", true, false, LevelBackups::None,
       [&](const SmallTheater& th) { std::filesystem::resize_file(textureBin(th), 11); }},
      {"texture.bin missing", true, false, LevelBackups::WhereMissing,
       [&](const SmallTheater& th) { std::filesystem::remove(textureBin(th)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<std::array<std::vector<uint8_t>, 6>, 2> files;
    std::array<std::vector<RecordingFeedback::Event>, 2> events;
    std::array<std::string, 2> outcomes;
    // Form 0 writes the levels in turn, form 1 together. Each gets its own theater with the same
    // damage, because the first run would change the input of the second.
    for (int form = 0; form < 2; ++form) {
      SmallTheater th;
      if (c.damage) c.damage(th);
      PipelineRun run;
      // Integrate is called directly here, since PipelineRun's call operator offers no way to set
      // the backups and the form of writing; noWait must therefore be set by hand.
      run.options.noWait = true;
      run.options.TexFix = c.texFix;
      run.options.skipFlatSegments = c.skipFlat;
      IntegrateContext ctx{th.paths, run.options, run.mesh, run.types, run.objectives, NumberFormat{}, run.fb, 12};
      ctx.levelBackups = c.backups;
      ctx.levelWriting = form == 0 ? LevelWriting::InTurn : LevelWriting::Together;
      try {
        outcomes[form] = Integrate(ctx) == IntegrateOutcome::Installed ? "installed" : "early return";
      } catch (const FileError& e) {
        // The failure is kept as text so that both forms can be compared on it; any other
        // exception fails the test.
        outcomes[form] = std::string("file error: ") + e.what();
      }
      for (int k = 0; k < 6; ++k) {
        files[form][k] = ReadBytes(th.levelPath(k));
        // Works in both directions: an installed run must change every level, a failed one none.
        EXPECT_EQ(files[form][k] != th.levels[k], !c.damage) << "level " << k;
        // The case with the missing texture.bin asks for backups and must still leave none, so the
        // failure has to come before the first backup.
        EXPECT_EQ(std::filesystem::exists(th.terrainDir() / ("backupTHEATER.L" + std::to_string(k))),
                  !c.damage && c.backups == LevelBackups::WhereMissing);
      }
      if (!c.damage) {
        EXPECT_TRUE(run.mesh.grid.empty());
      }
      // The two runs differ only in their folders.
      const std::string root = th.terrainDir().parent_path().parent_path().string();
      auto hideRoot = [&](std::string& text) {
        // Searches from the start after each replacement; this ends because the replacement text
        // does not contain the folder's path.
        for (std::size_t at; (at = text.find(root)) != std::string::npos;) text.replace(at, root.size(), "<dir>");
      };
      hideRoot(outcomes[form]);
      events[form] = run.fb.events();
      for (auto& e : events[form]) hideRoot(e.text);
    }
    if (c.damage) {
      EXPECT_NE(outcomes[0].find("texture.bin"), std::string::npos) << outcomes[0];
    } else {
      EXPECT_EQ(outcomes[0], "installed");
    }
    EXPECT_EQ(outcomes[1], outcomes[0]);
    for (int k = 0; k < 6; ++k) EXPECT_TRUE(files[0][k] == files[1][k]) << "level " << k;
    // The loop below indexes both lists by the length of the first, so a difference in length has
    // to stop the test here.
    ASSERT_EQ(events[0].size(), events[1].size());
    for (std::size_t i = 0; i < events[0].size(); ++i) {
      const auto &a = events[0][i], &b = events[1][i];
      ASSERT_TRUE(a.kind == b.kind && a.text == b.text && a.value == b.value)
          << "call " << i << ": " << a.kind << " " << a.text << " " << a.value << " against " << b.kind << " "
          << b.text << " " << b.value;
    }
  }
}

// A theater file that cannot be opened: the early return, with the file
// and the system's reason, and no level file changed.
TEST(Integrate, UnopenableTheaterFileNamesFileAndReasonAndChangesNothing) {
  struct Case {
    std::string name;
    int level;  // -1: offset file 3 is missing
    std::string reason;
  };
  // The missing file and the folder are each reported by a message of their own before the general
  // one; the read-only file gives the general message alone.
  std::vector<Case> cases = {{"missing offset file", -1, "No such file or directory"},
                             {"folder in place of a level file", 2, "Is a directory"}};
  if (::geteuid() != 0) cases.push_back({"read-only level file", 4, "Permission denied"});  // root may write it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallTheater th;
    std::string file = th.paths.TerrainDir + "THEATER.O3";
    std::vector<std::string> messages;
    if (c.level < 0) {
      std::filesystem::remove(th.offsetPath(3));
      messages.push_back("Error! File missing: " + file);
    } else if (c.reason == "Is a directory") {
      file = th.paths.TerrainDir + "THEATER.L" + std::to_string(c.level);
      std::filesystem::remove(th.levelPath(c.level));
      std::filesystem::create_directory(th.levelPath(c.level));
      messages.push_back("Error! Not a file: " + file + " is a folder");
    } else {
      file = th.paths.TerrainDir + "THEATER.L" + std::to_string(c.level);
      // This replaces the whole mode, so the file can be read but not opened for writing. The run
      // has to notice that when it opens the files, not at the first write.
      std::filesystem::permissions(th.levelPath(c.level), std::filesystem::perms::owner_read);
    }
    messages.push_back("ERROR: Theater files could not be opened. Handles might still be open!\n" + file +
                       " cannot be opened for reading and writing: " + c.reason + ".\nNothing has been changed.");
    PipelineRun run;
    EXPECT_EQ(run(th.paths), IntegrateOutcome::EarlyReturn);
    EXPECT_EQ(run.fb.messages(), messages);
    // A run that gets past opening logs "FileSize..." next, so this shows that it stopped at the
    // opening.
    EXPECT_EQ(run.fb.logLines().back(), "Reset...");
    for (int k = 0; k < 6; ++k) {
      // The spoiled level is passed over, as a folder in its place has no bytes to read. With -1
      // no level is skipped, and all six are compared.
      if (k == c.level) continue;
      EXPECT_EQ(ReadBytes(th.levelPath(k)), th.levels[k]) << k;
    }
  }
}

// A process number that no longer runs.
pid_t EndedProcess() {
  const pid_t pid = ::fork();
  // _exit ends the child without running the exit handlers or flushing the output buffers it
  // copied from the test program.
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  // The wait has collected the child by now. Before that it would remain as a zombie, whose number
  // still counts as a running process.
  return pid;
}

// The start of a run removes what killed runs left of their new files, in
// every folder the installer writes, and only that.
TEST(Integrate, TheStartRemovesLeftoversOfKilledRunsFromEveryFolderItWrites) {
  SmallTheater th;
  // A copy, because the texture folder is pointed below the temporary game folder to make it one
  // of the folders searched.
  Paths paths = th.paths;
  paths.TextureDir = paths.F4Dir + "/texture/";
  const std::string dead = std::to_string(EndedProcess());
  const std::filesystem::path game = paths.F4Dir;
  // The level file's in the form of older versions, the others in this one's.
  const std::vector<std::filesystem::path> leftovers = {
      th.terrainDir() / ("THEATER.L3.tmp-" + dead),
      game / "campaign" / "save" / (".tessaret-new-" + dead + "-backupKOREA.THR"),
      game / "texture" / (".tessaret-new-" + dead + "-H00001.dds"),
      th.exeDir() / "objectives" / (".tessaret-new-" + dead + "-texture.txt")};
  for (const auto& f : leftovers) {
    std::filesystem::create_directories(f.parent_path());
    testing::WriteText(f, "half written");
  }
  testing::WriteText(game / "outside", "not ours");
  // The name has exactly the form of a leftover, but it is a link. The link must stay, and so must
  // the file it points to.
  std::filesystem::create_symlink(game / "outside", th.terrainDir() / ("THEATER.L4.tmp-" + dead));
  // The ending is not a process number, so the file cannot be taken for a leftover.
  testing::WriteText(th.terrainDir() / "THEATER.L5.tmp-mine", "not ours");
  // A player's file that has the older form of name.
  testing::WriteText(game / "campaign" / "save" / ("mission.tmp-" + dead), "the player's");

  RecordingFeedback fb;
  RecoverInterruptedCommit(paths, fb);
  for (const auto& f : leftovers) EXPECT_FALSE(std::filesystem::exists(f)) << f;
  EXPECT_TRUE(std::filesystem::is_symlink(th.terrainDir() / ("THEATER.L4.tmp-" + dead)));
  EXPECT_TRUE(std::filesystem::exists(th.terrainDir() / "THEATER.L5.tmp-mine"));
  EXPECT_EQ(testing::ReadText(game / "campaign" / "save" / ("mission.tmp-" + dead)), "the player's");
  EXPECT_EQ(testing::ReadText(game / "outside"), "not ours");
  // One log line for each removed file and none for the files that stay.
  EXPECT_EQ(fb.logLines().size(), leftovers.size());
  EXPECT_EQ(fb.logLines().front(),
            "Removed the unfinished file THEATER.L3.tmp-" + dead + " that a stopped run left in " + paths.TerrainDir);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(ReadBytes(th.levelPath(k)), th.levels[k]);
}

// Each case is well formed enough to be read but does not fit the rest of the theater. The run
// must show exactly one message, log it last and throw SilentAbort, with all levels as they were.
TEST(Integrate, TheaterThatDoesNotFitTheMeshChangesNothing) {
  struct Case {
    std::string name;
    std::function<void(const SmallTheater&)> spoil;
    std::string message;  // with {T} for TerrainDir and {E} for ExeDir
  };
  // Writes a complete mesh of zeros whose length agrees with its header, so that only the side can
  // be the reason for refusal.
  auto meshOfSide = [](const SmallTheater& th, int32_t side) {
    ByteWriter w;
    w.i32(side);
    w.i32(side);
    w.raw(std::vector<uint8_t>(2 * std::size_t(side) * side, 0));
    testing::WriteBytes(th.meshPath(), w.bytes());
  };
  const std::vector<Case> cases = {
      {"side 500", [&](const SmallTheater& th) { meshOfSide(th, 500); },
       "ERROR: {E}terrain/terrain.dat is a mesh of 500 posts per side; the theater needs a positive multiple of "
       "512. Nothing has been changed."},
      {"side 1024", [&](const SmallTheater& th) { meshOfSide(th, 1024); },
       "ERROR: {T}THEATER.O0 holds 4096 bytes (1024 segment entries), but the mesh of 1024 posts needs 16384 bytes "
       "(64 x 64 entries). Nothing has been changed."},
      {"mesh of fewer rows",
       [](const SmallTheater& th) {
         std::vector<uint8_t> mesh = ReadBytes(th.meshPath());
         // Cuts between rows, which leaves whole values: 300 rows of 512. This is reported by
         // message, unlike the cut inside a value in MeshCutShortFailsBeforeAnyWrite, which throws
         // a FileError.
         mesh.resize(8 + 2 * 512 * 300);
         testing::WriteBytes(th.meshPath(), mesh);
       },
       "ERROR: {E}terrain/terrain.dat holds 300 rows of 512 posts; a mesh of 512 posts per side needs 512 rows. "
       "Nothing has been changed."},
      {"offset file with one more entry",
       [](const SmallTheater& th) {
         std::vector<uint8_t> o = th.offsets[4];
         o.insert(o.end(), 4, 0);
         testing::WriteBytes(th.offsetPath(4), o);
       },
       "ERROR: {T}THEATER.O4 holds 20 bytes (5 segment entries), but the mesh of 512 posts needs 16 bytes (2 x 2 "
       "entries). Nothing has been changed."},
      {"segment past the end of the level",
       [](const SmallTheater& th) {
         std::vector<uint8_t> o = th.offsets[3];
         // Byte 8 is entry 2. Level 3 has 36864 bytes, so the segment would start at 36864 - 2303
         // = 34561 and end one byte past the file, the smallest overrun there can be.
         PutU32(&o[8], uint32_t(th.levels[3].size() - 2303));
         testing::WriteBytes(th.offsetPath(3), o);
       },
       "ERROR: {T}THEATER.O3 entry 2 names a segment at byte 34561, which does not fit in {T}THEATER.L3 (36864 "
       "bytes). Nothing has been changed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallTheater th;
    c.spoil(th);
    PipelineRun run;
    EXPECT_THROW(run(th.paths), SilentAbort);
    std::string message = c.message;
    for (auto [key, value] : {std::pair<std::string, std::string>{"{T}", th.paths.TerrainDir}, {"{E}", th.paths.ExeDir}})
      for (std::size_t at; (at = message.find(key)) != std::string::npos;) message.replace(at, 3, value);
    EXPECT_EQ(run.fb.messages(), std::vector<std::string>{message});
    EXPECT_EQ(run.fb.logLines().back(), message);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(ReadBytes(th.levelPath(k)), th.levels[k]);
  }
}

TEST(Integrate, MeshCutShortFailsBeforeAnyWrite) {
  SmallTheater th;
  std::vector<uint8_t> mesh = ReadBytes(th.meshPath());
  // Taking off 3 bytes leaves an odd number after the 8-byte header, so the last elevation is cut
  // in half.
  mesh.resize(mesh.size() - 3);
  testing::WriteBytes(th.meshPath(), mesh);
  PipelineRun run;
  EXPECT_THROW(run(th.paths), FileError);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(ReadBytes(th.levelPath(k)), th.levels[k]);
}

TEST(LevelHalving, TakesEverySecondPost) {
  TSrtmGrid g0(64, 64);
  for (int x = 0; x < 64; ++x)
    for (int y = 0; y < 64; ++y) g0[x][y] = int16_t(x * 100 + y);
  const TSrtmGrid g1 = HalveGrid(g0);
  ASSERT_EQ(g1.width(), 32);
  EXPECT_EQ(g1[0][0], g0[0][0]);
  EXPECT_EQ(g1[3][5], g0[6][10]);
  TSrtmGrid g = g0;
  // Five halvings take 64 posts per side to 2, and post (1, 1) then comes from 1 << 5 = 32 in both
  // directions.
  for (int k = 1; k <= 5; ++k) g = HalveGrid(g);
  EXPECT_EQ(g.width(), 2);
  EXPECT_EQ(g[1][1], g0[32][32]);
}

}  // namespace
}  // namespace tessaret
