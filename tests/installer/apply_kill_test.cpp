// The installer killed in the middle of Apply: every level file is either as
// it was or complete, and a second run finishes the job with the bytes of an
// uninterrupted one.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "demo/demo_installation.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"

extern char** environ;

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::ReadBytes;

// Starts the installer on the demo installation below `root`, output discarded.
pid_t StartInstaller(const fs::path& root) {
  const DemoInstallation demo = DemoLayout(root);
  std::vector<std::string> args = {testing::BuiltProgram("tessaret").string(), "-texfix",
                                   "--wine-prefix=" + demo.prefix.string(), "--exe-dir=" + demo.exeDir.string(),
                                   "--no-wait", "--quiet"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(rc, 0) << "cannot start " << args[0];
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
      EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    fs::remove_all(trial);
  }
  EXPECT_GT(interrupted, 0) << "no run was killed before it ended";
}

}  // namespace
}  // namespace tessaret
