// The player's terrain survives what lies around the installer's files: names
// planted at backup names, a game update between runs, a run killed while
// the texture recompressor ran, new files gone while a change was half done,
// a backup missing or one that cannot be put back. Real installer processes
// on a demo installation.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <fstream>
#include <functional>
#include <map>

#include "core/recording_feedback.h"
#include "installer/installer_processes.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ReadText;
using testing::TempDir;
using testing::WriteBytes;
using testing::WriteText;

using Levels = std::vector<std::vector<uint8_t>>;

struct TerrainSafety : ::testing::Test {
  TempDir tmp;
  DemoInstallation demo;
  Levels original;

  void SetUp() override {
    RecordingFeedback fb;
    demo = MakeDemoInstallation({tmp / "demo", 3, 512}, fb);
    original = LevelsNow();
  }
  Levels LevelsNow() const {
    Levels out;
    for (int k = 0; k < 6; ++k) out.push_back(ReadBytes(Level(k)));
    return out;
  }
  fs::path Level(int k) const { return demo.terrainDir / ("THEATER.L" + std::to_string(k)); }
  fs::path Backup(int k) const { return demo.terrainDir / ("backupTHEATER.L" + std::to_string(k)); }
  // Runs the installer to its end; its exit status, with its standard
  // error and log in `err` and `log`.
  int Run(std::vector<std::string> args) {
    args.insert(args.end(), {"--no-wait", "--quiet", "--answer=no", "--log=" + (tmp / "log").string()});
    fs::remove(tmp / "log");
    const int status = testing::ExitStatusOf(testing::StartInstaller(demo, args, tmp / "err"));
    err = ReadText(tmp / "err");
    log = fs::exists(tmp / "log") ? ReadText(tmp / "log") : std::string();
    return status;
  }
  // Names in the terrain folder that start with `prefix`.
  std::vector<fs::path> Named(const std::string& prefix) const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(demo.terrainDir))
      if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    return out;
  }
  std::string err, log;
};

// Whatever lies at a backup name before the first Apply is not taken for
// the backup: it is kept under a new name, the level gets a true backup,
// and Unapply brings back the level as it was.
TEST_F(TerrainSafety, ANameAlreadyAtABackupNameIsSetAsideAndTheLevelIsBackedUp) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> plant;
    const char* found;
  } cases[] = {
      {"empty file", [](const fs::path& p) { WriteText(p, ""); }, "it is empty"},
      {"file of another size", [](const fs::path& p) { WriteText(p, "not a level file"); }, "it holds 16 bytes"},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, "it is a folder"},
      {"broken link", [](const fs::path& p) { fs::create_symlink("nowhere", p); }, "it is a symbolic link"},
  };
  const fs::path pristine = tmp / "pristine";
  fs::copy(tmp / "demo", pristine, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(tmp / "demo");
    fs::copy(pristine, tmp / "demo", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    c.plant(Backup(0));
    ASSERT_EQ(Run({}), 0) << err;
    EXPECT_NE(log.find(Backup(0).string() + " is not the backup of " + Level(0).string() + ": " + c.found),
              std::string::npos) << log;
    EXPECT_EQ(ReadBytes(Backup(0)), original[0]);
    EXPECT_NE(LevelsNow(), original);
    ASSERT_EQ(Run({"--unapply"}), 0) << err;
    EXPECT_EQ(LevelsNow(), original);
    // What was planted is still there, under its new name.
    const auto kept = Named("backupTHEATER.L0.not-a-backup-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(fs::exists(fs::symlink_status(kept[0])));
  }
}

// A level file that is neither what the Apply installed nor its backup was
// put there by the game since: it becomes the original, its old backup is
// kept under a dated name, and Unapply brings back the updated file.
TEST_F(TerrainSafety, LevelFilesTheGameReplacedAfterAnApplyAreTheNewOriginals) {
  ASSERT_EQ(Run({}), 0) << err;
  const std::string record = ReadText(demo.terrainDir / "tessaret-installed.ini");
  EXPECT_EQ(record.rfind("[installed]\r\nTHEATER.L0=" + std::to_string(fs::file_size(Level(0))) + " ", 0), 0u) << record;
  Levels updated = original;
  for (int k = 0; k < 6; ++k) {
    updated[k][k + 7] ^= 0x5A;  // the game's patch
    WriteBytes(Level(k), updated[k]);
  }
  ASSERT_EQ(Run({}), 0) << err;
  EXPECT_NE(log.find(Level(3).string() + " is neither the file the last Apply installed nor its backup"),
            std::string::npos) << log;
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(ReadBytes(Backup(k)), updated[k]) << k;
    const auto dated = Named("backupTHEATER.L" + std::to_string(k) + ".before-");
    ASSERT_EQ(dated.size(), 1u) << k;
    EXPECT_EQ(ReadBytes(dated[0]), original[k]) << k;
  }
  ASSERT_EQ(Run({"--unapply"}), 0) << err;
  EXPECT_EQ(LevelsNow(), updated);
  EXPECT_FALSE(fs::exists(demo.terrainDir / "tessaret-installed.ini"));
}

// A record that does not describe this theater (sizes its offset files do
// not give) is not used: the levels are judged without it, and Unapply
// brings back every level rather than taking them for game updates.
TEST_F(TerrainSafety, ARecordOfSizesThisTheaterCannotHaveIsNotUsed) {
  ASSERT_EQ(Run({}), 0) << err;
  WriteText(demo.terrainDir / "tessaret-installed.ini",
            "[installed]\r\nTHEATER.L0=1 2\r\nTHEATER.L1=5 6\r\n[backups]\r\nbackupTHEATER.L0=999\r\n");
  ASSERT_EQ(Run({"--unapply"}), 0) << err;
  EXPECT_EQ(LevelsNow(), original);
  EXPECT_NE(log.find("does not describe this theater (it names THEATER.L0 of 1 bytes, where its offset file gives " +
                     std::to_string(original[0].size()) + ")"),
            std::string::npos) << log;
  EXPECT_TRUE(Named("backupTHEATER.L0.before-").empty());
}

// An update of one level, then Unapply without another Apply: that level
// stays as the game made it, the others come back from their backups.
TEST_F(TerrainSafety, UnapplyAfterAGameUpdateOfOneLevelKeepsThatLevel) {
  ASSERT_EQ(Run({}), 0) << err;
  std::vector<uint8_t> patched = original[2];
  patched[0] ^= 1;
  WriteBytes(Level(2), patched);
  ASSERT_EQ(Run({"--unapply"}), 0) << err;
  Levels expected = original;
  expected[2] = patched;
  EXPECT_EQ(LevelsNow(), expected);
  EXPECT_EQ(ReadBytes(Named("backupTHEATER.L2.before-").at(0)), original[2]);
}

// Textures a killed -texcompress left in our folder are put back by every
// start, whatever it was asked to do.
TEST_F(TerrainSafety, EveryStartPutsBackTexturesAKilledRecompressionSetAside) {
  const fs::path textures = demo.gameDir / "balkans" / "terrdata" / "texture";
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--unapply"}, {"--check-only"}}) {
    SCOPED_TRACE(args.empty() ? "Apply" : args[0]);
    WriteText(textures / "tessaret-set-aside" / "texture" / "H00001.dds", "old tile");
    WriteText(textures / "tessaret-set-aside" / "fartiles.dds", "old far tiles");
    Run(args);
    EXPECT_EQ(ReadText(textures / "texture" / "H00001.dds"), "old tile");
    EXPECT_EQ(ReadText(textures / "fartiles.dds"), "old far tiles");
    EXPECT_FALSE(fs::exists(textures / "tessaret-set-aside"));
    EXPECT_NE(log.find("Putting back 2 texture files that an interrupted run had set aside"), std::string::npos) << log;
    fs::remove_all(textures / "texture");
    fs::remove(textures / "fartiles.dds");
  }
}

// The installer killed while the recompressor runs: the textures it set
// aside are back after the next start, here an Unapply.
TEST_F(TerrainSafety, TexturesOfARecompressionKilledWhileItsProgramRanAreBackAfterTheNextStart) {
  const fs::path textures = demo.gameDir / "balkans" / "terrdata" / "texture", bin = demo.exeDir / "bin";
  std::map<std::string, std::string> before;
  for (const auto& e : fs::recursive_directory_iterator(textures))
    if (e.is_regular_file()) before[fs::relative(e.path(), textures).string()] = ReadText(e.path());
  ASSERT_FALSE(before.empty());
  // A stand-in program (a PATH without Wine runs it itself) that says it
  // runs and waits.
  WriteText(bin / "SeasonSwitcher2.exe", "#!/bin/sh\nPATH=/usr/bin:/bin\necho $$ > started\nsleep 30\n");
  ::chmod((bin / "SeasonSwitcher2.exe").c_str(), 0755);
  fs::create_directories(tmp / "no-wine");
  const pid_t pid = testing::StartInstaller(demo, {"-texcompress", "--no-wait", "--quiet"}, tmp / "err",
                                            (tmp / "no-wine").string());
  ASSERT_TRUE(testing::WaitUntil([&] { return fs::exists(bin / "started") && !ReadText(bin / "started").empty(); }));
  ::kill(pid, SIGKILL);
  EXPECT_EQ(testing::ExitStatusOf(pid), 128 + SIGKILL);
  ::kill(static_cast<pid_t>(std::stol(ReadText(bin / "started"))), SIGKILL);  // the program outlives the installer
  EXPECT_TRUE(fs::exists(textures / "tessaret-set-aside"));
  Run({"--unapply"});
  EXPECT_NE(log.find("Putting back "), std::string::npos) << log;
  EXPECT_EQ(LevelsNow(), original);
  std::map<std::string, std::string> after;
  for (const auto& e : fs::recursive_directory_iterator(textures))
    if (e.is_regular_file()) after[fs::relative(e.path(), textures).string()] = ReadText(e.path());
  EXPECT_EQ(after, before);
  EXPECT_FALSE(fs::exists(textures / "tessaret-set-aside"));
}

// Unapply with a level backup missing restores nothing, as the theater
// would otherwise hold two terrains; a restore that fails is counted.
TEST_F(TerrainSafety, UnapplyRestoresAllLevelsOrNoneAndCountsWhatFailed) {
  ASSERT_EQ(Run({}), 0) << err;
  const Levels applied = LevelsNow();
  fs::rename(Backup(3), tmp / "moved away");
  EXPECT_EQ(Run({"--unapply"}), 5);
  EXPECT_NE(err.find("Nothing was restored: the backup " + Backup(3).string() + " is missing"), std::string::npos) << err;
  EXPECT_EQ(LevelsNow(), applied);
  EXPECT_TRUE(fs::exists(Backup(0)));
  EXPECT_TRUE(fs::exists(demo.terrainDir / "KelmInstalledDoNotDelete"));

  // One restore that fails: a folder where the campaign save was.
  fs::rename(tmp / "moved away", Backup(3));
  const fs::path save = demo.gameDir / "campaign" / "save" / "KOREA.THR";
  fs::remove(save);
  fs::create_directories(save / "inside");
  EXPECT_EQ(Run({"--unapply"}), 5);
  EXPECT_NE(err.find("1 of 8 files were not restored"), std::string::npos) << err;
  EXPECT_EQ(err.find("has been unapplied"), std::string::npos) << err;
  EXPECT_TRUE(fs::exists(demo.terrainDir / "KelmInstalledDoNotDelete"));
  EXPECT_EQ(LevelsNow(), original);
  EXPECT_TRUE(fs::exists(save.parent_path() / "backupKOREA.THR"));
}

// A run killed between its renames whose new files were then deleted: the
// next start cannot complete the change, so it undoes it and says so. On a
// first Apply and on a later one, whose old files are not the backups.
TEST_F(TerrainSafety, AChangeWhoseNewFilesAreGoneIsUndone) {
  const fs::path pristine = tmp / "pristine";
  fs::copy(tmp / "demo", pristine, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  for (const bool later : {false, true}) {
    SCOPED_TRACE(later ? "a later Apply" : "the first Apply");
    fs::remove_all(tmp / "demo");
    fs::copy(pristine, tmp / "demo", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    // The later Apply installs other terrain (-texfix) over the first one's.
    if (later) ASSERT_EQ(Run({}), 0) << err;
    const Levels before = LevelsNow();
    ::setenv("TESSARET_TEST_KILL_AFTER_RENAMES", "3", 1);
    const int killed = testing::ExitStatusOf(
        testing::StartInstaller(demo, {"-texfix", "--no-wait", "--quiet"}, tmp / "err", {}));
    ::unsetenv("TESSARET_TEST_KILL_AFTER_RENAMES");
    ASSERT_EQ(killed, 128 + SIGKILL);
    const Levels mixed = LevelsNow();
    for (int k = 0; k < 6; ++k) EXPECT_EQ(mixed[k] == before[k], k >= 3) << k;
    for (const fs::path& f : Named(".tessaret-new-")) fs::remove(f);
    Run({"--check-only"});
    EXPECT_EQ(LevelsNow(), before);
    EXPECT_NE(log.find("the new files of THEATER.L3, THEATER.L4, THEATER.L5 were gone"), std::string::npos) << log;
    EXPECT_NE(log.find("the theater holds the terrain from before that run throughout"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(demo.terrainDir / "tessaret-commit.journal"));
    EXPECT_TRUE(Named(".tessaret-old-").empty());
    for (int k = 0; k < 6; ++k) EXPECT_EQ(ReadBytes(Backup(k)), original[k]) << k;
  }
}

// A later Apply killed between its renames and completed by the next start:
// its levels are then what the installer put there, not a game update, so
// Unapply brings back the first backups and dates none.
TEST_F(TerrainSafety, ALaterApplyCompletedByTheNextStartIsTheInstallersOwn) {
  ASSERT_EQ(Run({}), 0) << err;
  ::setenv("TESSARET_TEST_KILL_AFTER_RENAMES", "3", 1);
  const int killed =
      testing::ExitStatusOf(testing::StartInstaller(demo, {"-texfix", "--no-wait", "--quiet"}, tmp / "err", {}));
  ::unsetenv("TESSARET_TEST_KILL_AFTER_RENAMES");
  ASSERT_EQ(killed, 128 + SIGKILL);
  Run({"--check-only"});
  EXPECT_NE(log.find("have now been put in place from its complete new files"), std::string::npos) << log;
  // They are recorded as installed, so that a game update after them shows.
  const std::string record = ReadText(demo.terrainDir / "tessaret-installed.ini");
  EXPECT_NE(record.find("THEATER.L5=" + std::to_string(fs::file_size(Level(5))) + " "), std::string::npos) << record;
  ASSERT_EQ(Run({"--unapply"}), 0) << err;
  EXPECT_EQ(LevelsNow(), original);
  EXPECT_TRUE(Named("backupTHEATER.L0.before-").empty());
  EXPECT_EQ(log.find("the game has replaced it"), std::string::npos) << log;
}

// A journal that is no journal of ours stops every run with advice, and a
// huge one is refused by its size before anything is read.
TEST_F(TerrainSafety, AJournalThatCannotBeReadIsRefusedWithAdviceAndUnread) {
  const fs::path journal = demo.terrainDir / "tessaret-commit.journal";
  {
    std::ofstream f(journal);
  }
  fs::resize_file(journal, uint64_t(8) << 30);  // sparse: no blocks are used
  EXPECT_EQ(Run({"--unapply"}), 1);
  EXPECT_NE(err.find("it holds 8589934592 bytes, more than the 65536"), std::string::npos) << err;
  EXPECT_NE(err.find("then move " + journal.string() + " out of the terrain folder and run again"), std::string::npos)
      << err;
  EXPECT_EQ(LevelsNow(), original);
}

// Failures after the last rename are not reported as a change that did not
// happen: the journal that cannot be removed, the folder whose flush fails.
// Each failure is injected with strace into the one call of its kind that
// the installer's main thread makes at that point.
TEST_F(TerrainSafety, AFailureAfterTheLastRenameSaysTheNewLevelsAreInPlace) {
  if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace (Debian strace) is not installed";
  const fs::path pristine = tmp / "pristine";
  fs::copy(tmp / "demo", pristine, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  struct Case {
    const char* injected;
    const char* said;
  } cases[] = {
      {"unlinkat:error=EIO:when=1", "Cannot remove file \"" },
      {"fsync:error=EIO:when=3", "Cannot sync file \""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.injected);
    fs::remove_all(tmp / "demo");
    fs::copy(pristine, tmp / "demo", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const std::string command = "/usr/bin/strace -f -qq -o /dev/null -e trace=unlinkat,fsync -e inject=" +
                                std::string(c.injected) + " " + testing::BuiltProgram("tessaret").string() +
                                " --no-wait --quiet --answer=no --wine-prefix=" + demo.prefix.string() +
                                " --exe-dir=" + demo.exeDir.string() + " 2>" + (tmp / "err").string();
    const int status = std::system(command.c_str());
    err = ReadText(tmp / "err");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << err;
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
    EXPECT_NE(err.find("all 6 new files are in place"), std::string::npos) << err;
    EXPECT_EQ(err.find("Nothing has been changed"), std::string::npos) << err;
    const Levels applied = LevelsNow();
    for (int k = 0; k < 6; ++k) EXPECT_NE(applied[k], original[k]) << k;
    // The next start finds the journal and tells the truth about it.
    Run({"--check-only"});
    EXPECT_NE(log.find("all 6 were new already, and its journal has been removed"), std::string::npos) << log;
    EXPECT_EQ(LevelsNow(), applied);
  }
}

// A disk that fills while the campaign save is backed up, after the new
// levels are in place: the run says that the terrain is installed, that
// this backup is missing, and ends with the status of a failed step.
TEST_F(TerrainSafety, AFullDiskAtTheCampaignSaveBackupSaysTheLevelsAreInPlace) {
  // A save larger than any level file, and a cap on the size of a file
  // written between the two: only its copy meets the "full disk".
  const fs::path save = demo.gameDir / "campaign" / "save" / "KOREA.THR";
  WriteBytes(save, std::vector<uint8_t>(fs::file_size(Level(0)) + (1 << 20), 7));
  const uint64_t capBlocks = (fs::file_size(Level(0)) + (512 << 10)) / 512;  // sh counts 512-byte blocks
  ::signal(SIGXFSZ, SIG_IGN);  // inherited: a write past the cap fails with EFBIG
  const std::string command = "ulimit -f " + std::to_string(capBlocks) + "; exec " +
                              testing::BuiltProgram("tessaret").string() +
                              " --no-wait --quiet --answer=no --wine-prefix=" + demo.prefix.string() +
                              " --exe-dir=" + demo.exeDir.string() + " 2>" + (tmp / "err").string();
  const int status = std::system(command.c_str());
  ::signal(SIGXFSZ, SIG_DFL);
  err = ReadText(tmp / "err");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 5) << status << err;
  EXPECT_NE(err.find("The new terrain is in place in all six level files"), std::string::npos) << err;
  EXPECT_NE(err.find("File too large"), std::string::npos) << err;
  for (int k = 0; k < 6; ++k) {
    EXPECT_NE(ReadBytes(Level(k)), original[k]) << k;
    EXPECT_EQ(ReadBytes(Backup(k)), original[k]) << k;
  }
  EXPECT_FALSE(fs::exists(save.parent_path() / "backupKOREA.THR"));
  EXPECT_FALSE(fs::exists(demo.terrainDir / "KelmInstalledDoNotDelete"));
  for (const auto& e : fs::directory_iterator(save.parent_path()))
    EXPECT_EQ(e.path().filename().string().rfind(".tessaret-new-", 0), std::string::npos) << e.path();
}

}  // namespace
}  // namespace tessaret
