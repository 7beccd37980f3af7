// The check on the demo installation after an Apply, and on copies of it
// with one fault planted each: exactly the planted fault's check changes,
// and its report names the planted post.
#include <gtest/gtest.h>

#include <map>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/null_feedback.h"
#include "demo/demo_tiles.h"
#include "fixtures/run_program.h"
#include "installer/installer_job.h"
#include "integration/objective_data.h"
#include "integration/objective_relocation.h"
#include "terrain_check/check_fixture.h"
#include "terrain_check/theater_view.h"
#include "integration/water_map.h"
#include "terrain_files/level_files.h"
#include "terrain_files/texture_list.h"

namespace tessaret {
namespace {

using testing::Names;
using testing::ResultOf;
using testing::RunCheck;
using testing::TempDir;

// Each fixture test gets its own copy of an applied demo and a baseline report. It then edits
// files under `paths`, runs the check again and compares the failing counts by check id. The
// comparison is relative because the sea, lake and shore checks (3a to 3c) already fail on the
// unspoiled demo. `ExpectOnlyChanged` walks the id list declared here, so an id that a report
// lacks ends the test with an exception from `at`. Most edits go through the level-0 grid and back
// into all six levels, and a few touch single files or bytes.
const std::vector<std::string> kChecks = {"1", "2a", "2b", "3a", "3b", "3c", "4a", "4b"};

// Reduces a report to one number per check, so two reports can be compared without regard to which
// posts they list.
std::map<std::string, int64_t> FailingCounts(const TerrainCheckReport& r) {
  std::map<std::string, int64_t> out;
  for (const CheckResult& c : r.results) out[c.id()] = c.failingCount();
  return out;
}

// The counts of `after` equal those of `before` but for `changed`.
void ExpectOnlyChanged(const TerrainCheckReport& before, const TerrainCheckReport& after, const std::string& changed) {
  const auto b = FailingCounts(before), a = FailingCounts(after);
  // The check named in `changed` is skipped here, so the calling test has to state separately what
  // it expects of that one.
  for (const std::string& id : kChecks)
    if (id != changed) {
      EXPECT_EQ(a.at(id), b.at(id)) << id;
    }
}

// The level-0 centre of the footprint of the last airbase of the location
// file: the very last levelling of the passes.
std::pair<int, int> LastAirbaseCentre(const Paths& paths, int n0) {
  // The class data must be loaded first, since the footprint depends on the class field of the
  // record found below.
  ObjectiveClassData classes;
  NullFeedback fb;
  LoadObjectClassData(paths, classes, fb);
  const auto xy = ReadFileBytes(paths.native(paths.ExeDir + kLocationFile));
  std::optional<ObjectiveRecord> last;
  // The condition stops before a partial record at the end of the file. `last` is overwritten by
  // each match, so the final match in file order remains.
  for (std::size_t pos = 0; pos + kObjectiveRecordSize <= xy.size(); pos += kObjectiveRecordSize)
    if (xy[pos + 6] == 1) last = ReadObjectiveRecord(&xy[pos]);
  if (!last) throw std::runtime_error("the demo has no airbase");
  // The record's own coordinates are turned into posts first; the y conversion also needs the grid
  // size.
  const Footprint f = ObjectiveFootprint(classes, ObjectivePostX(last->x), ObjectivePostY(last->y, n0), last->classField);
  // Integer division rounds a half down for positive posts: a footprint from 10 to 13 gives 11.
  return {(f.xStart + f.xEnd) / 2, (f.yStart + f.yEnd) / 2};
}

// Googletest builds a new fixture object for each test, so a test may overwrite the theater files
// without disturbing the others.
class DemoCheck : public ::testing::Test {
 protected:
  // The copy has to exist before the check can read it, and the baseline must be taken before a
  // test body changes the files.
  void SetUp() override {
    paths = testing::CopyOfAppliedDemo(tmp / "demo");
    baseline = RunCheck(paths, tmp / "report");
  }
  TempDir tmp;
  Paths paths;
  // Tests keep references into this report through `ResultOf`, so it must not be reassigned while
  // they are in use.
  TerrainCheckReport baseline;
};

TEST_F(DemoCheck, AfterTheApplyTheLevelsNormalsAndObjectivesHold) {
  for (const char* id : {"1", "2a", "2b", "4a", "4b"}) {
    EXPECT_TRUE(ResultOf(baseline, id).holds()) << id;
    // A check that tested no post could hold without proving anything, so the tested count must be
    // above zero as well.
    EXPECT_GT(ResultOf(baseline, id).testedCount(), 0) << id;
  }
  // Rewriting the level-0 grid as the Apply writes it changes nothing the
  // check sees.
  testing::RewriteTheater(paths, [](TSrtmGrid&) {});
  // The tests below plant faults through `RewriteTheater`. Equal counts after an empty change show
  // that the rewriting itself adds no failures to theirs.
  EXPECT_EQ(FailingCounts(RunCheck(paths, tmp / "report")), FailingCounts(baseline));
}

TEST_F(DemoCheck, ALevelFileFromARunWithOtherSwitchesIsFoundByTheLevelCheck) {
  TempDir other;
  const Paths plain = testing::CopyOfDemoApplied(other / "demo", /*texFix=*/false, false);
  // The level file and its offset file are copied as a pair, because the offset entries are byte
  // positions inside that level file.
  for (const char* name : {"THEATER.L3", "THEATER.O3"})
    fs::copy_file(plain.native(plain.TerrainDir + name), paths.native(paths.TerrainDir + name),
                  fs::copy_options::overwrite_existing);
  const TerrainCheckReport r = RunCheck(paths, tmp / "report");
  EXPECT_GT(ResultOf(r, "1").failingCount(), 0);
  ExpectOnlyChanged(baseline, r, "1");
  std::string notes;
  for (const std::string& n : ResultOf(r, "1").notes()) notes += n + "\n";
  // The search text begins with a line break, so the note must start a line and at least one other
  // note must come before it.
  EXPECT_NE(notes.find("\nL3 is not the halving of L2: "), std::string::npos) << notes;
}

TEST_F(DemoCheck, ANormalByteChangedIsFoundByTheNormalCheck) {
  const uint64_t at = testing::RecordOffset(paths, 0, 300, 300) + kAzimuthField;
  std::vector<uint8_t> bytes = testing::ReadBytes(paths.native(paths.TerrainDir + "THEATER.L0"));
  // Adding 100 modulo 256 cannot give the old value back: 200 becomes 44, for example. The planted
  // byte therefore differs whatever the Apply wrote.
  bytes[at] = uint8_t(bytes[at] + 100);
  testing::WriteBytes(paths.native(paths.TerrainDir + "THEATER.L0"), bytes);
  const TerrainCheckReport r = RunCheck(paths, tmp / "report");
  EXPECT_EQ(ResultOf(r, "2b").failingCount(), 1);
  EXPECT_TRUE(Names(ResultOf(r, "2b"), 0, 300, 300));
  ExpectOnlyChanged(baseline, r, "2b");
}

// A post inside the sea pattern of an open-sea tile whose neighbours are
// open sea too, in a segment of its own (shared sea segments show the
// values of one place only).
std::pair<int, int> OpenSeaPost(const Paths& paths) {
  const TheaterView view = ReadTheaterView(paths, false, 1);
  const std::vector<uint8_t> offsets = ReadFileBytes(paths.native(paths.TerrainDir + "THEATER.O0"));
  std::map<uint32_t, int> named;
  // Counts how many 4-byte entries name each segment offset; a count of 1 means that no other
  // place shares those records.
  for (std::size_t i = 0; i < offsets.size(); i += 4) ++named[GetU32(&offsets[i])];
  auto alone = [&](int x, int y) {
    // Offset entries run from the north while y counts from the south. With 512 posts, y = 100 is
    // row 411, in segment row 25; x = 20 lies in segment column 1, so the entry is 25 * 32 + 1 =
    // 801.
    const int row = view.n0 - 1 - y;
    return named[GetU32(&offsets[4 * ((row / 16) * (view.n0 / 16) + x / 16)])] == 1;
  };
  auto sea = [&](int a, int b) { return DemoTileCode(view.textures[a][b]) == "HCOST00F"; };
  // Starting at 2 and stopping two short of the width keeps the neighbours a - 1 and a + 1 inside
  // the grid.
  for (int a = 2; a < view.textures.width() - 2; ++a)
    for (int b = 2; b < view.textures.height() - 2; ++b) {
      // A tile spans 4 posts, so tile 2,2 gives post 10,9, which lies within the tile and not on
      // its first row or column.
      const int x = 4 * a + 2, y = 4 * b + 1;
      if (sea(a, b) && sea(a - 1, b) && sea(a + 1, b) && sea(a, b - 1) && sea(a, b + 1) &&
          alone(x, y))
        return {x, y};
    }
  throw std::runtime_error("no open sea in a segment of its own");
}

TEST_F(DemoCheck, ASeaPostAt3FeetIsFoundByTheSeaCheck) {
  const auto [x, y] = OpenSeaPost(paths);
  // The captures copy the structured bindings into plain variables, since a lambda cannot capture
  // bindings by name before C++20.
  testing::RewriteTheater(paths, [x = x, y = y](TSrtmGrid& g) { g[x][y] = 3; });
  const TerrainCheckReport r = RunCheck(paths, tmp / "report");
  // The baseline already has sea failures, so the planted post must add exactly one to them.
  EXPECT_EQ(ResultOf(r, "3a").failingCount(), ResultOf(baseline, "3a").failingCount() + 1);
  EXPECT_TRUE(Names(ResultOf(r, "3a"), 0, x, y));
  ExpectOnlyChanged(baseline, r, "3a");
}

TEST_F(DemoCheck, ARaisedLakePostIsNamedByTheLakeCheck) {
  // A lake post the Apply left off its lake's level: raised by 1 ft it is
  // named with its new elevation.
  const CheckResult& lakes = ResultOf(baseline, "3b");
  // The test needs a lake post that already fails; without one, `front` below would have nothing
  // to return.
  ASSERT_FALSE(lakes.failures().empty());
  const CheckPost p = lakes.failures().front();
  // If the post lay just 1 ft under its expected level, raising it would repair it: found 299 and
  // expected 300 would give a passing post.
  ASSERT_NE(p.found + 1, p.expected);
  testing::RewriteTheater(paths, [&](TSrtmGrid& g) { g[p.x][p.y] = int16_t(p.found + 1); });
  const TerrainCheckReport r = RunCheck(paths, tmp / "report");
  const CheckResult& after = ResultOf(r, "3b");
  // The post failed before and still fails, so the total stays the same. Only the elevation in the
  // listing can show that the new value was read.
  EXPECT_EQ(after.failingCount(), lakes.failingCount());
  ASSERT_TRUE(Names(after, 0, p.x, p.y));
  for (const CheckPost& q : after.failures())
    if (q.x == p.x && q.y == p.y) {
      EXPECT_EQ(q.found, p.found + 1);
    }
  ExpectOnlyChanged(baseline, r, "3b");
}

TEST_F(DemoCheck, ARaisedObjectivePostIsFoundByTheFootprintCheck) {
  const auto [x, y] = LastAirbaseCentre(paths, 512);
  testing::RewriteTheater(paths, [x = x, y = y](TSrtmGrid& g) { g[x][y] = int16_t(g[x][y] + 7); });
  const TerrainCheckReport r = RunCheck(paths, tmp / "report");
  // The footprint check holds on the baseline, so the count is exactly 1 and not the baseline plus
  // one.
  EXPECT_EQ(ResultOf(r, "4a").failingCount(), 1);
  EXPECT_TRUE(Names(ResultOf(r, "4a"), 0, x, y));
  EXPECT_NE(ResultOf(r, "4a").worst()->what.find("airbase location pass"), std::string::npos);
  ExpectOnlyChanged(baseline, r, "4a");
}

// The objective files are read beside the other checks; what they cannot
// give stops the check all the same, naming the file.
TEST_F(DemoCheck, AnObjectiveFileCutShortStopsTheCheckNamingIt) {
  const fs::path xy = paths.native(paths.ExeDir + kLocationFile);
  for (const std::size_t keep : {std::size_t(0), fs::file_size(xy) - 3}) {
    SCOPED_TRACE(keep);
    std::vector<uint8_t> bytes = testing::ReadBytes(xy);
    bytes.resize(keep);
    testing::WriteBytes(xy, bytes);
    try {
      RunCheck(paths, tmp / "report");
      ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find("objectives.xy"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("the file ends inside the 7-byte objective record"), std::string::npos)
          << e.what();
    }
  }
}

TEST(DemoCheckSwitches, ATheaterWrittenWithIgnoreSharedSegmentsHoldsWhenCheckedSo) {
  TempDir tmp;
  const Paths paths = testing::CopyOfDemoApplied(tmp / "demo", true, /*skipFlatSegments=*/true);
  // The check gets the same two switches as the Apply that wrote this copy.
  const TerrainCheckReport r = RunCheck(paths, tmp / "report", true, true);
  for (const char* id : {"1", "2a", "2b", "4a", "4b"}) EXPECT_TRUE(ResultOf(r, id).holds()) << id;
}

// After -texfix -flatwater, which the Apply records, every row is judged and
// holds; a lake post raised by 1 ft then fails the check.
TEST(DemoCheckSwitches, AfterAFlatWaterApplyEveryRowIsJudgedAndHolds) {
  TempDir tmp;
  const Paths paths = testing::CopyOfDemoApplied(tmp / "demo", true, false, /*flatWater=*/true);
  const TerrainCheckReport r = RunCheck(paths, tmp / "report");
  for (const std::string& id : kChecks) {
    EXPECT_TRUE(ResultOf(r, id).judged()) << id;
    EXPECT_TRUE(ResultOf(r, id).holds()) << id;
    EXPECT_GT(ResultOf(r, id).testedCount(), 0) << id;
  }
  EXPECT_TRUE(r.holds());
  int x = -1, y = -1;
  {
    const TheaterView view = ReadTheaterView(paths, false, 1);
    const std::vector<std::string> list =
        BuildTextureList(TextureBinLines(ReadFileBytes(paths.native(paths.ExeDir + "objectives\\texture.bin")), "texture.bin"));
    const WaterMap map = MapWater(view.textures, list, view.n0);
    for (int px = 0; px < view.n0 && x < 0; ++px)
      for (int py = 0; py < view.n0 && x < 0; ++py)
        if (map.posts[px][py] == WaterPost::Lake && view.levels[0].state[px][py] == PostState::Written) x = px, y = py;
  }
  ASSERT_GE(x, 0);
  testing::RewriteTheater(paths, [&](TSrtmGrid& g) { g[x][y] = int16_t(g[x][y] + 1); });
  const TerrainCheckReport raised = RunCheck(paths, tmp / "report");
  EXPECT_FALSE(raised.holds());
  EXPECT_TRUE(Names(ResultOf(raised, "3b"), 0, x, y));
}

TEST(DemoCheckPrograms, TheInstallerAndTheWorkbenchEndWithTheCheckStatusAndPrintTheTable) {
  TempDir tmp;
  const Paths paths = testing::CopyOfAppliedDemo(tmp / "demo");
  const std::string prefix = "--wine-prefix=" + (tmp / "demo" / "prefix").string();
  const std::string exeDir = "--exe-dir=" + (tmp / "demo" / "installer").string();
  // A -texfix Apply promised sound levels, band codes and normals: the
  // water it leaves is counted but not judged.
  const auto installer = testing::RunProgram(
      {testing::BuiltProgram("tessaret").string(), "-texfix", "--check-only", "--no-wait", "--quiet", prefix, exeDir});
  EXPECT_EQ(installer.exitStatus, kExitFinished) << installer.err;
  EXPECT_EQ(installer.out.rfind("check                             posts tested  posts failing  worst case\n", 0), 0u)
      << installer.out;
  EXPECT_NE(installer.out.find("\nJudged: 1, 2a, 2b; counted only (left by the repair rules; -flatwater levels them): "
                               "3a, 3b, 3c, 4a, 4b. Every judged check holds.\n"),
            std::string::npos)
      << installer.out;
  EXPECT_NE(installer.out.find("3b  Lakes flat"), std::string::npos) << installer.out;
  EXPECT_TRUE(fs::exists(tmp / "demo" / "installer" / kCheckMapFile));

  // Judged as -flatwater lays the water, the same levels fail on the water rows.
  const auto flat = testing::RunProgram({testing::BuiltProgram("tessaret").string(), "-texfix", "-flatwater",
                                         "--check-only", "--no-wait", "--quiet", prefix, exeDir});
  EXPECT_EQ(flat.exitStatus, kExitCheckFailed) << flat.err;
  EXPECT_NE(flat.out.find("\nJudged: 1, 2a, 2b, 3a, 3b, 3c, 4a, 4b. 3 of 8 judged checks fail.\n"), std::string::npos)
      << flat.out;

  const auto workbench = testing::RunProgram({testing::BuiltProgram("tessaret-workbench").string(), "check-terrain",
                                              "--texfix=true", "--flat-water=true",
                                              "--report-dir=" + (tmp / "wb").string(), prefix, exeDir});
  EXPECT_EQ(workbench.exitStatus, kExitCheckFailed) << workbench.err;
  EXPECT_NE(workbench.out.find("1   Levels agree"), std::string::npos) << workbench.out;
  EXPECT_TRUE(fs::exists(tmp / "wb" / kCheckDetailsFile));

  // A theater that cannot be read is an error, not a failed check.
  fs::remove(paths.native(paths.TerrainDir + "THEATER.O4"));
  const auto broken = testing::RunProgram(
      {testing::BuiltProgram("tessaret").string(), "--check-only", "--no-wait", "--quiet", prefix, exeDir});
  EXPECT_EQ(broken.exitStatus, kExitError);
  EXPECT_NE(broken.err.find("THEATER.O4"), std::string::npos) << broken.err;
}

}  // namespace
}  // namespace tessaret
