#include "installer/apply_run.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/demo_installation.h"
#include "installer/installation.h"
#include "installer/installer_job.h"
#include "installer/startup.h"
#include "installer/unapply.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;

TEST(ApplyRun, ProgressMaximum) {
  struct Case {
    bool spt, tex;
    int64_t max;
  };
  for (const Case& c : {Case{false, false, 12}, Case{true, false, 13}, Case{false, true, 13}, Case{true, true, 14}}) {
    RunOptions o;
    o.SptInstall = c.spt;
    o.TexCompress = c.tex;
    EXPECT_EQ(ApplyProgressMaximum(o), c.max);
  }
}

TEST(ApplyRun, FinishApplyLooksForAutoAtPositionsOneToThree) {
  struct Case {
    std::vector<std::string> args;
    long pauses;  // the repaint before the 2 s pause
  };
  const std::vector<Case> cases = {
      {{"tessaret"}, 0},
      {{"tessaret", "-auto"}, 1},
      {{"tessaret", "-texfix", "x", "-AUTO"}, 1},
      {{"tessaret", "a", "b", "c", "-auto"}, 0},
      {{"tessaret", "-auto2"}, 0},
  };
  for (const Case& c : cases) {
    Session s;
    s.options.noWait = true;
    s.options.arguments = c.args;
    RecordingFeedback fb;
    EXPECT_TRUE(FinishApply(s, fb));  // AutoMode closes the window anyway
    EXPECT_TRUE(s.options.Applied);
    EXPECT_EQ(fb.pumps(), c.pauses) << c.args.back();
    ASSERT_FALSE(fb.events().empty());
    EXPECT_EQ(fb.events().front().kind, RecordingFeedback::Event::OverallPosition);
  }
}

// A demo theater of 512 posts found through its Wine prefix, as the
// installer finds it.
struct DemoApply : ::testing::Test {
  testing::TempDir dir;
  DemoInstallation demo;
  std::vector<std::vector<uint8_t>> original;

  void SetUp() override {
    RecordingFeedback fb;
    demo = MakeDemoInstallation({dir / "demo", 7, 512}, fb);
    for (int k = 0; k < 6; ++k) original.push_back(ReadBytes(level(k)));
  }
  fs::path level(int k) const { return demo.terrainDir / ("THEATER.L" + std::to_string(k)); }

  ApplyOutcome Apply(std::vector<std::string> switches, RecordingFeedback& fb) {
    Session s = StartedSession(switches, fb);
    return RunApply(s, fb);
  }
  Session StartedSession(std::vector<std::string> switches, RecordingFeedback& fb) {
    Session s;
    s.options.noWait = true;
    s.settings.winePrefix = demo.prefix.string();
    s.settings.exeDir = demo.exeDir.string();
    switches.insert(switches.begin(), (demo.exeDir / "tessaret").string());
    s.options.arguments = switches;
    OpenInstallation(s, true);
    FormCreate(s, fb);
    return s;
  }
};

TEST_F(DemoApply, ApplyRewritesEveryLevelKeepsTheFirstBackupsAndUnapplyRestores) {
  RecordingFeedback fb;
  ASSERT_EQ(Apply({"-texfix"}, fb), ApplyOutcome::Finished);
  const std::vector<std::string> lines = fb.logFrom("not ZOV");
  ASSERT_GE(lines.size(), 10u);
  // The level files get their backups as they are replaced, by a new name
  // for each old file.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Backups made of 6 level files before they were replaced"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "start kelm"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Integrate"), lines.end());
  EXPECT_EQ(fb.statuses().back(), "SRTM Terrain has been installed.");
  EXPECT_TRUE(fb.messages().empty());

  std::vector<std::vector<uint8_t>> applied;
  for (int k = 0; k < 6; ++k) {
    applied.push_back(ReadBytes(level(k)));
    EXPECT_NE(applied[k], original[k]) << k;
    EXPECT_EQ(ReadBytes(demo.terrainDir / ("backupTHEATER.L" + std::to_string(k))), original[k]) << k;
  }
  EXPECT_TRUE(fs::exists(demo.terrainDir / kInstalledMarker));

  // A second Apply gives the same bytes and keeps the first backups.
  RecordingFeedback again;
  ASSERT_EQ(Apply({"-texfix"}, again), ApplyOutcome::Finished);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(ReadBytes(level(k)), applied[k]) << k;
    EXPECT_EQ(ReadBytes(demo.terrainDir / ("backupTHEATER.L" + std::to_string(k))), original[k]) << k;
  }

  RecordingFeedback undo;
  Session s = StartedSession({}, undo);
  Unapply(s, undo);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(ReadBytes(level(k)), original[k]) << k;
  Unapply(s, undo);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(ReadBytes(level(k)), original[k]) << k;
}

TEST_F(DemoApply, OutcomesOfTheEarlyReturnAndOfAFailure) {
  // A missing offset file: the early return, the window stays, nothing changed.
  fs::rename(demo.terrainDir / "THEATER.O3", dir / "O3");
  RecordingFeedback fb;
  EXPECT_EQ(Apply({}, fb), ApplyOutcome::EarlyReturn);
  EXPECT_EQ(fb.messages().back(),
            "ERROR: Theater files could not be opened. Handles might still be open!\n" +
                (demo.terrainDir / "THEATER.O3").string() +
                " cannot be opened for reading and writing: No such file or directory.\nNothing has been changed.");
  EXPECT_FALSE(fs::exists(demo.terrainDir / kInstalledMarker)) << "no backup was made, so no marker either";
  fs::rename(dir / "O3", demo.terrainDir / "THEATER.O3");

  // A mesh cut short: the generic error report, nothing changed.
  const fs::path mesh = demo.exeDir / "terrain" / "terrain.dat";
  std::vector<uint8_t> bytes = ReadBytes(mesh);
  bytes.pop_back();
  testing::WriteBytes(mesh, bytes);
  RecordingFeedback failed;
  EXPECT_EQ(Apply({"-texfix"}, failed), ApplyOutcome::Failed);
  ASSERT_EQ(failed.messages().size(), 1u);
  EXPECT_EQ(failed.messages()[0].rfind("File error: ", 0), 0u) << failed.messages()[0];
  for (int k = 0; k < 6; ++k) EXPECT_EQ(ReadBytes(level(k)), original[k]) << k;
}

// 7-byte objective records: x, y, class field, type.
std::vector<uint8_t> ObjectiveRecords(const std::vector<std::array<uint16_t, 4>>& records) {
  std::vector<uint8_t> bytes;
  for (const auto& r : records) {
    for (int i = 0; i < 3; ++i) {
      bytes.push_back(uint8_t(r[i] & 0xFF));
      bytes.push_back(uint8_t(r[i] >> 8));
    }
    bytes.push_back(uint8_t(r[3]));
  }
  return bytes;
}

TEST_F(DemoApply, SkippedObjectivesAreSummedUpAtTheEndOfAnInstalledRun) {
  const fs::path obj = demo.exeDir / "objectives";
  testing::WriteBytes(obj / "falcon4.fed", {});  // no features for any class
  // Four objectives, one of them in both files, one with a class field below 100.
  testing::WriteBytes(obj / "objectives.xy", ObjectiveRecords({{10, 10, 105, 0}, {20, 20, 106, 0}, {30, 30, 50, 0}}));
  testing::WriteBytes(obj / "objectives.regions", ObjectiveRecords({{10, 10, 105, 0}, {40, 40, 107, 0}, {0, 0, 65535, 0}}));
  RecordingFeedback fb;
  Session s = StartedSession({}, fb);
  EXPECT_EQ(RunInstallerJob(s, fb, InstallerJob::Apply), kExitFinished);
  EXPECT_EQ(fb.statuses().back(), "SRTM Terrain has been installed.");
  const std::string summary =
      "4 objectives were skipped, the ground under them left as it was (1 class field below 100 in objectives.xy or "
      "objectives.regions, 3 features missing from falcon4.fed); the log (--verbose or --log=FILE) lists each one.";
  EXPECT_EQ(fb.messages(), std::vector<std::string>{summary});
  EXPECT_EQ(fb.logLines().back(), summary);

  // Good objective data: no summary.
  RecordingFeedback plain;
  MakeDemoInstallation({dir / "other", 7, 512}, plain);
  demo = DemoLayout(dir / "other");
  Session t = StartedSession({}, plain);
  EXPECT_EQ(RunInstallerJob(t, plain, InstallerJob::Apply), kExitFinished);
  EXPECT_TRUE(plain.messages().empty());
}

// A level file missing at the first Apply: the run stops early, without
// backups or marker; once the file is back, the next Apply backs up every
// level file before it replaces it, and then writes the marker.
TEST_F(DemoApply, ALevelFileMissingAtTheFirstApplyGetsItsBackupOnceItIsBack) {
  fs::rename(level(3), dir / "L3");
  RecordingFeedback first;
  EXPECT_EQ(Apply({}, first), ApplyOutcome::EarlyReturn);
  EXPECT_FALSE(fs::exists(demo.terrainDir / kInstalledMarker));
  for (int k = 0; k < 6; ++k) EXPECT_FALSE(fs::exists(demo.terrainDir / ("backupTHEATER.L" + std::to_string(k)))) << k;

  fs::rename(dir / "L3", level(3));
  RecordingFeedback second;
  EXPECT_EQ(Apply({}, second), ApplyOutcome::Finished);
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(ReadBytes(demo.terrainDir / ("backupTHEATER.L" + std::to_string(k))), original[k]) << k;
  EXPECT_TRUE(fs::exists(demo.terrainDir / kInstalledMarker));
}

// A game folder without the theater: said as it is, and nothing written.
TEST_F(DemoApply, AGameFolderWithoutATheaterIsReportedAsSuch) {
  RecordingFeedback fb;
  Session s = StartedSession({}, fb);
  s.paths.F4Dir = "C:\\";
  s.paths.deriveTheaterPaths();
  const std::string terrain = s.paths.TerrainDir;
  EXPECT_EQ(RunApply(s, fb), ApplyOutcome::EarlyReturn);
  EXPECT_EQ(fb.messages().back(),
            "ERROR: C:\\ holds no theater: its terrain folder " + terrain + " does not exist. Nothing has been changed.");
  EXPECT_FALSE(fs::exists(demo.prefix / "drive_c" / "balkans"));
  for (int k = 0; k < 6; ++k) EXPECT_EQ(ReadBytes(level(k)), original[k]) << k;
}

TEST_F(DemoApply, ATerrainBuilderThatCannotStartEndsTheRunNonZeroAfterTheMerge) {
  // The demo ships no terrain builder: starting it fails, termination is
  // requested, and Apply still runs to its end, which names the failed step.
  RecordingFeedback fb;
  Session s = StartedSession({"-sptinstall"}, fb);
  ASSERT_FALSE(s.terminateRequested);
  EXPECT_EQ(RunInstallerJob(s, fb, InstallerJob::Apply), kExitStepFailed);
  EXPECT_EQ(fb.messages().front(), "FATAL ERROR: SPTinstall process could not be created! Please reinstall.");
  EXPECT_EQ(fb.messages().back().rfind("Requested steps that failed: -sptinstall (sptinstall.exe could not be started: ", 0),
            0u) << fb.messages().back();
  EXPECT_NE(fb.messages().back().find("sptinstall.exe does not exist)."), std::string::npos) << fb.messages().back();
  EXPECT_EQ(fb.statuses().back(), "SRTM Terrain has been installed.");
  for (int k = 0; k < 6; ++k) {
    EXPECT_NE(ReadBytes(level(k)), original[k]) << k;
    // With external tools, which may change level files, the backups are
    // copies made before they run.
    EXPECT_EQ(ReadBytes(demo.terrainDir / ("backupTHEATER.L" + std::to_string(k))), original[k]) << k;
  }

  RecordingFeedback plain;
  Session t = StartedSession({}, plain);
  EXPECT_EQ(RunInstallerJob(t, plain, InstallerJob::Apply), kExitFinished);
}

}  // namespace
}  // namespace tessaret
