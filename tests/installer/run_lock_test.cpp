// One run at a time on a theater: the lock between installer runs.
#include "installer/run_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <functional>

#include "core/errors.h"
#include "core/recording_feedback.h"
#include "fixtures/run_program.h"
#include "installer/installer_processes.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ReadText;
using testing::WriteText;
using testing::TempDir;

// Reads the six level files, L0 to L5, as bytes, so that two snapshots compare equal only when no
// level has changed.
std::vector<std::vector<uint8_t>> Levels(const DemoInstallation& demo) {
  std::vector<std::vector<uint8_t>> out;
  for (int k = 0; k < 6; ++k) out.push_back(ReadBytes(demo.terrainDir / ("THEATER.L" + std::to_string(k))));
  return out;
}

// Runs three real installers against one theater: an Apply that holds the lock, an Unapply that
// may not wait, and an Unapply that may. The order of the starts matters, as the later two must
// find the Apply at work.
TEST(RunLock, AnUnapplyDuringAnApplyWaitsForItAndANoWaitRunIsRefused) {
  TempDir tmp;
  RecordingFeedback made;
  const DemoInstallation demo = MakeDemoInstallation({tmp / "demo", 3, 512}, made);
  const auto original = Levels(demo);
  const fs::path lockFile = demo.terrainDir / kRunLockFile;

  // The Apply holds the theater through its 3 s pause and the 2 s of -auto.
  const pid_t apply = testing::StartInstaller(demo, {"-auto", "--quiet"}, tmp / "apply.err");
  ASSERT_GT(apply, 0);
  // Starting the process is not enough: until its pid stands in the lock file, an Unapply started
  // now could get the lock first and would be neither refused nor made to wait.
  ASSERT_TRUE(testing::WaitUntil([&] { return ReadRunLockHolder(lockFile).pid == apply; }));
  EXPECT_EQ(ReadRunLockHolder(lockFile).program, "tessaret");

  // With --no-wait a busy theater ends the run with status 6, and the message names the holder's
  // pid so that the player can find it.
  const pid_t refused = testing::StartInstaller(demo, {"--unapply", "--no-wait", "--quiet"}, tmp / "refused.err");
  EXPECT_EQ(testing::ExitStatusOf(refused), 6);
  EXPECT_NE(ReadText(tmp / "refused.err").find("is in use by tessaret (pid " + std::to_string(apply) + ")"),
            std::string::npos)
      << ReadText(tmp / "refused.err");

  // Without --no-wait the same command queues behind the Apply. It is also started without
  // --quiet, and its waiting notice is looked for in its standard error below.
  const pid_t unapply = testing::StartInstaller(demo, {"--unapply"}, tmp / "unapply.err");
  EXPECT_EQ(testing::ExitStatusOf(apply), 0) << ReadText(tmp / "apply.err");
  EXPECT_EQ(testing::ExitStatusOf(unapply), 0) << ReadText(tmp / "unapply.err");
  EXPECT_NE(ReadText(tmp / "unapply.err")
                .find("Waiting for tessaret (pid " + std::to_string(apply) + "), which is working on the theater in"),
            std::string::npos)
      << ReadText(tmp / "unapply.err");
  // The Unapply came after the whole Apply: the theater is the original.
  EXPECT_EQ(Levels(demo), original);
  // Equal levels alone would not show that the Unapply cleaned up after itself, so the backups
  // must be gone as well, and then the lock file.
  for (int k = 0; k < 6; ++k) EXPECT_FALSE(fs::exists(demo.terrainDir / ("backupTHEATER.L" + std::to_string(k))));
  EXPECT_FALSE(fs::exists(lockFile));
}

TEST(RunLock, AWorkbenchCommandThatWritesTheTheaterTakesItsTurnToo) {
  TempDir tmp;
  RecordingFeedback made;
  const DemoInstallation demo = MakeDemoInstallation({tmp / "demo", 3, 512}, made);
  const auto original = Levels(demo);
  // The test process itself is the holder here, which is why the message below names
  // test_installer and this pid. The lock must stay in scope until the workbench has ended;
  // --no-wait keeps the workbench from waiting for a lock that this test would not give up
  // meanwhile.
  const RunLock held = RunLock::Take(demo.terrainDir, LockWait::Refuse, made);
  const auto r = testing::RunProgram({testing::BuiltProgram("tessaret-workbench").string(),
                                      "--wine-prefix=" + demo.prefix.string(), "--exe-dir=" + demo.exeDir.string(),
                                      "--no-wait", "apply"});
  EXPECT_NE(r.exitStatus, 0);
  EXPECT_NE(r.err.find("is in use by test_installer (pid " + std::to_string(::getpid()) + ")"), std::string::npos)
      << r.err;
  // The refusal has to come before the first write, so the levels still match the snapshot.
  EXPECT_EQ(Levels(demo), original);
}

// A child process that takes the lock of `dir`, says so through a pipe,
// and holds it for `holdMs` (forever when 0).
pid_t LockInChild(const fs::path& dir, int holdMs) {
  // The pipe lets the parent know when the lock is really held; returning right after fork would
  // leave it open which process takes the lock first.
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    RecordingFeedback fb;
    RunLock lock = RunLock::Take(dir, LockWait::Refuse, fb);
    [[maybe_unused]] const ssize_t n = ::write(ready[1], "x", 1);
    // pause() sleeps until a signal comes, so with 0 the child keeps the lock until the test kills
    // it.
    if (holdMs == 0) ::pause();
    ::usleep(holdMs * 1000);
    ::_exit(0);
  }
  // Blocks until the child has written its byte, which it does only after Take has returned.
  char c;
  [[maybe_unused]] const ssize_t n = ::read(ready[0], &c, 1);
  ::close(ready[0]);
  ::close(ready[1]);
  return pid;
}

// Covers the two ways a lock gets free: its holder is killed, or its holder ends while another run
// waits.
TEST(RunLock, AKilledHolderReleasesTheLockAndAWaiterTakesItWhenFreed) {
  TempDir tmp;
  const pid_t killed = LockInChild(tmp.path(), 0);
  ASSERT_GT(killed, 0);
  RecordingFeedback fb;
  try {
    RunLock::Take(tmp.path(), LockWait::Refuse, fb);
    ADD_FAILURE() << "the lock was taken twice";
  } catch (const TheaterBusy& e) {
    EXPECT_NE(std::string(e.what()).find("(pid " + std::to_string(killed) + ")"), std::string::npos) << e.what();
  }
  // The refused run leaves the holder's file alone.
  EXPECT_EQ(ReadRunLockHolder(tmp / kRunLockFile).pid, killed);
  ::kill(killed, SIGKILL);
  // SIGKILL is 9, so the status is 137. Waiting for the child here also makes sure that it is gone
  // before the next Take, which would otherwise be refused.
  EXPECT_EQ(testing::ExitStatusOf(killed), 128 + SIGKILL);
  {
    // The killed run's file is still there, with its pid: no matter.
    RunLock lock = RunLock::Take(tmp.path(), LockWait::Refuse, fb);
    EXPECT_TRUE(lock.held());
    EXPECT_EQ(ReadRunLockHolder(tmp / kRunLockFile).pid, ::getpid());
  }
  // Leaving the block destroyed the lock, and that removes the file too.
  EXPECT_FALSE(fs::exists(tmp / kRunLockFile));

  // The child holds the lock for 300 ms after reporting it, which gives the Take below time to
  // find it busy and announce that it waits.
  const pid_t brief = LockInChild(tmp.path(), 300);
  RecordingFeedback waiter;
  RunLock lock = RunLock::Take(tmp.path(), LockWait::Wait, waiter);
  EXPECT_TRUE(lock.held());
  ASSERT_FALSE(waiter.statuses().empty());
  // rfind with position 0 looks only at the start of the text, so 0 means that the status begins
  // with these words.
  EXPECT_EQ(waiter.statuses().front().rfind("Waiting for ", 0), 0u);
  EXPECT_NE(waiter.statuses().front().find("(pid " + std::to_string(brief) + ")"), std::string::npos);
  EXPECT_EQ(testing::ExitStatusOf(brief), 0);
}

// A holder's pid is 0 when the first word is not a usable number: negative, zero, too large or
// followed by letters. The program name is still read in those cases. The name of 100000 letters
// comes back as 254, which with "8 " before it makes 256 bytes.
TEST(RunLock, ALockFileOfAnyContentGivesAHolderThatIsSafeToShow) {
  TempDir tmp;
  struct Case {
    std::string bytes;
    pid_t pid;
    std::string program;
  } cases[] = {
      {"1234 tessaret\n", 1234, "tessaret"},
      {"1234 tessaret-workbench\nmore lines\n", 1234, "tessaret-workbench"},
      {"", 0, ""},
      {"1234", 1234, ""},
      {"-5 x\n", 0, "x"},
      {"0 x\n", 0, "x"},
      {"99999999999999999999 x\n", 0, "x"},
      {"4194305 x\n", 0, "x"},
      {"12ab x\n", 0, "x"},
      {std::string("7 a\x1b[2Jb\0c\n", 14), 7, "a[2Jbc"},
      {"8 " + std::string(100000, 'n'), 8, std::string(254, 'n')},
  };
  for (const Case& c : cases) {
    // Cuts the trace to 40 bytes, as one case is over 100000 bytes long.
    SCOPED_TRACE(c.bytes.substr(0, 40));
    testing::WriteText(tmp / kRunLockFile, c.bytes);
    const RunLockHolder holder = ReadRunLockHolder(tmp / kRunLockFile);
    EXPECT_EQ(holder.pid, c.pid);
    EXPECT_EQ(holder.program, c.program);
  }
}

TEST(RunLock, AFolderWithoutATheaterNeedsNoLock) {
  TempDir tmp;
  RecordingFeedback fb;
  // A missing folder is not an error even with Refuse: Take returns a lock that is not held and
  // logs one line with the path it would have used.
  const RunLock lock = RunLock::Take(tmp / "missing", LockWait::Refuse, fb);
  EXPECT_FALSE(lock.held());
  ASSERT_EQ(fb.logLines().size(), 1u);
  EXPECT_EQ(fb.logLines()[0].rfind("No run lock taken: " + (tmp / "missing" / kRunLockFile).string(), 0), 0u);
}

// What lies at the lock's name and is no lock file of ours (a link, a second
// name of a file elsewhere, a FIFO) is never written through: it is replaced
// by a fresh lock file, with a log line. A folder there is refused.
TEST(RunLock, APlantedNameIsReplacedByAFreshLockAndNothingElseIsWritten) {
  TempDir tmp;
  const fs::path lockFile = tmp / kRunLockFile, elsewhere = tmp / "elsewhere";
  struct Case {
    const char* name;
    std::function<void()> plant;
    const char* found;
  } cases[] = {
      {"link to nothing", [&] { fs::create_symlink(tmp / "missing", lockFile); }, "a symbolic link"},
      {"link to a file", [&] { fs::create_symlink(elsewhere, lockFile); }, "a symbolic link"},
      {"hard link", [&] { fs::create_hard_link(elsewhere, lockFile); }, "2 names (hard links)"},
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(lockFile.c_str(), 0644), 0); }, "a named pipe (FIFO)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written afresh for each case, so that a change made through one planted name cannot be
    // mistaken for the work of another.
    WriteText(elsewhere, "a file of the player's");
    c.plant();
    RecordingFeedback fb;
    {
      const RunLock lock = RunLock::Take(tmp.path(), LockWait::Refuse, fb);
      EXPECT_TRUE(lock.held());
      // symlink_status does not follow links, so a link left in place would fail here even if it
      // led to a regular file.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lockFile)));
    }
    EXPECT_EQ(ReadText(elsewhere), "a file of the player's");
    // Opening the dangling link for writing could have created its target, so the target must
    // still be absent.
    EXPECT_FALSE(fs::exists(tmp / "missing"));
    ASSERT_FALSE(fb.logLines().empty());
    EXPECT_NE(fb.logLines()[0].find(c.found), std::string::npos) << fb.logLines()[0];
    // Asks about the name itself, since plain exists() follows links and would call a dangling one
    // absent. The name must also be free for the next case to plant its own.
    EXPECT_FALSE(fs::exists(fs::symlink_status(lockFile)));
  }
  // Unlike the planted names above, a folder is not replaced, as it may hold files; the player is
  // told to move it.
  fs::create_directory(lockFile);
  RecordingFeedback fb;
  try {
    RunLock::Take(tmp.path(), LockWait::Refuse, fb);
    ADD_FAILURE() << "a folder at the lock's name was taken";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("it is a folder, not a file; move it out of the terrain folder"),
              std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace tessaret
