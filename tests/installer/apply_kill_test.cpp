// The installer killed in the middle of Apply: every level file is either as
// it was or complete, and a second run finishes the job with the bytes of an
// uninterrupted one.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "demo/demo_installation.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"
#include "terrain_files/apply_record.h"

extern char** environ;

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::ReadBytes;

// How a test starts the installer: extra arguments and environment, a cap
// on the size of any file it writes, and a file for its standard error.
struct Start {
  std::vector<std::string> args, env;
  rlim_t fileSizeLimit = RLIM_INFINITY;
  fs::path errors = "/dev/null";
};

// Starts the installer on the demo installation below `root`.
pid_t StartInstaller(const fs::path& root, const Start& how = {}) {
  const DemoInstallation demo = DemoLayout(root);
  std::vector<std::string> args = {testing::BuiltProgram("tessaret").string(), "-texfix",
                                   "--wine-prefix=" + demo.prefix.string(), "--exe-dir=" + demo.exeDir.string(),
                                   "--no-wait", "--quiet"};
  args.insert(args.end(), how.args.begin(), how.args.end());
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.insert(env.end(), how.env.begin(), how.env.end());
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open("/dev/null", O_WRONLY), err = ::open(how.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // A write past the cap fails with EFBIG instead of ending the process,
    // as a write to a full disk fails with ENOSPC.
    ::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit cap = {how.fileSizeLimit, how.fileSizeLimit};
    ::setrlimit(RLIMIT_FSIZE, &cap);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  EXPECT_GT(pid, 0) << "cannot start " << args[0];
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

std::vector<std::vector<uint8_t>> Levels(const fs::path& root) {
  std::vector<std::vector<uint8_t>> out;
  for (int k = 0; k < 6; ++k) out.push_back(ReadBytes(DemoLayout(root).terrainDir / ("THEATER.L" + std::to_string(k))));
  return out;
}

void CopyInstallation(const fs::path& from, const fs::path& to) {
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

TEST(ApplyKill, EveryLevelFileIsOldOrCompleteAndARerunFinishesTheJob) {
  testing::TempDir dir;
  RecordingFeedback fb;
  MakeDemoInstallation({dir / "pristine", 3, 1024}, fb);
  const auto original = Levels(dir / "pristine");

  // The uninterrupted run, and how long it takes.
  CopyInstallation(dir / "pristine", dir / "reference");
  const auto start = Clock::now();
  const int status = WaitFor(StartInstaller(dir / "reference"));
  const auto duration = Clock::now() - start;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const auto complete = Levels(dir / "reference");
  for (int k = 0; k < 6; ++k) ASSERT_NE(complete[k], original[k]) << k;

  int interrupted = 0;
  for (double at : {0.1, 0.3, 0.45, 0.55, 0.65, 0.8}) {
    SCOPED_TRACE("killed at " + std::to_string(at));
    const fs::path trial = dir / ("trial" + std::to_string(int(at * 100)));
    CopyInstallation(dir / "pristine", trial);
    const pid_t pid = StartInstaller(trial);
    std::this_thread::sleep_for(std::chrono::duration_cast<Clock::duration>(duration * at));
    kill(pid, SIGKILL);
    const int killed = WaitFor(pid);
    interrupted += WIFSIGNALED(killed);
    const auto levels = Levels(trial);
    for (int k = 0; k < 6; ++k)
      EXPECT_TRUE(levels[k] == original[k] || levels[k] == complete[k]) << "THEATER.L" << k << " is half written";

    ASSERT_TRUE(WIFEXITED(WaitFor(StartInstaller(trial))));
    const auto rerun = Levels(trial);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(rerun[k], complete[k]) << "THEATER.L" << k << " after the second run";
    // The second run removes what the killed one left of its writes.
    for (const auto& entry : fs::directory_iterator(DemoLayout(trial).terrainDir))
      EXPECT_EQ(entry.path().filename().string().rfind(".tessaret-", 0), std::string::npos) << entry.path();
    fs::remove_all(trial);
  }
  EXPECT_GT(interrupted, 0) << "no run was killed before it ended";
}

// Every file below a folder with its bytes, to compare whole trees.
std::map<std::string, std::vector<uint8_t>> Snapshot(const fs::path& root) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    files[fs::relative(e.path(), root).string()] = e.is_regular_file() ? ReadBytes(e.path()) : std::vector<uint8_t>{};
  return files;
}

struct KilledApply : ::testing::Test {
  static void SetUpTestSuite() {
    RecordingFeedback fb;
    MakeDemoInstallation({Root() / "pristine", 3, 1024}, fb);
    original = Levels(Root() / "pristine");
    CopyInstallation(Root() / "pristine", Root() / "reference");
    const int status = WaitFor(StartInstaller(Root() / "reference"));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    complete = Levels(Root() / "reference");
  }
  static void TearDownTestSuite() { fs::remove_all(Root()); }
  static fs::path Root() { return fs::temp_directory_path() / ("tessaret-killed-apply-" + std::to_string(::getpid())); }
  static inline std::vector<std::vector<uint8_t>> original, complete;
};

// The installer killed after k of its six renames: the killed run leaves a
// mixture, and the next start, before anything else (here a run that then
// stops early for want of its mesh), puts the rest of the new terrain in
// place and says so; the first backups are the original files.
TEST_F(KilledApply, ARunKilledBetweenItsRenamesIsCompletedByTheNextStart) {
  for (int k : {0, 1, 4, 6}) {
    SCOPED_TRACE(::testing::Message() << "killed after " << k << " renames");
    const fs::path trial = Root() / ("renames" + std::to_string(k));
    CopyInstallation(Root() / "pristine", trial);
    const DemoInstallation demo = DemoLayout(trial);
    const int killed = WaitFor(StartInstaller(trial, {.env = {"TESSARET_TEST_KILL_AFTER_RENAMES=" + std::to_string(k)}}));
    ASSERT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGKILL) << killed;
    const auto mixture = Levels(trial);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(mixture[i], i < k ? complete[i] : original[i]) << "THEATER.L" << i;
    EXPECT_FALSE(fs::exists(demo.terrainDir / "KelmInstalledDoNotDelete"));

    const fs::path mesh = demo.exeDir / "terrain" / "terrain.dat", log = trial / "next.log";
    fs::rename(mesh, trial / "terrain.dat");
    const int next = WaitFor(StartInstaller(trial, {.args = {"--log=" + log.string()}}));
    EXPECT_TRUE(WIFEXITED(next) && WEXITSTATUS(next) == 4) << next;
    EXPECT_EQ(Levels(trial), complete);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(ReadBytes(demo.terrainDir / ("backupTHEATER.L" + std::to_string(i))), original[i]) << i;
    const std::string text = testing::ReadText(log);
    const std::string found = "An earlier run was stopped while it replaced the level files (THEATER.L0, THEATER.L1, "
                              "THEATER.L2, THEATER.L3, THEATER.L4, THEATER.L5): ";
    const std::string done = k == 6 ? "all 6 were new already, and its journal has been removed."
                                    : std::to_string(k) + " of 6 were new; the other " + std::to_string(6 - k) +
                                          " have now been put in place from its complete new files, so the theater "
                                          "holds that run's terrain throughout.";
    EXPECT_NE(text.find(found + done), std::string::npos) << text;
    EXPECT_LT(text.find("An earlier run was stopped"), text.find("Apply(")) << "the recovery comes first";
    for (const auto& entry : fs::directory_iterator(demo.terrainDir)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name.rfind(".tessaret-", 0) == std::string::npos && name != "tessaret-commit.journal") << name;
    }
    fs::remove_all(trial);
  }
}

// A disk that fills while the new level files are written (a cap on the
// file size stands in for it): the theater stays as it was, without new
// files, backups or marker, and the message says so, with the reason.
TEST_F(KilledApply, AFullDiskLeavesTheGameAsItWasAndSaysSo) {
  const fs::path trial = Root() / "full";
  CopyInstallation(Root() / "pristine", trial);
  const DemoInstallation demo = DemoLayout(trial);
  WriteApplyRecord(demo.terrainDir, {true, true, false});  // an earlier Apply's record is put back too
  const auto before = Snapshot(demo.prefix);
  const auto sizes = Levels(trial);
  const rlim_t cap = (sizes[0].size() + sizes[1].size()) / 2;  // only level 0 does not fit
  const int status = WaitFor(StartInstaller(trial, {.fileSizeLimit = cap, .errors = trial / "errors"}));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(Snapshot(demo.prefix), before);
  const std::string errors = testing::ReadText(trial / "errors");
  EXPECT_NE(errors.find("THEATER.L0\": File too large. Nothing has been changed."), std::string::npos) << errors;

  // Without the cap the same installation takes the new terrain.
  EXPECT_EQ(WaitFor(StartInstaller(trial)), 0);
  EXPECT_EQ(Levels(trial), complete);
}

}  // namespace
}  // namespace tessaret
