/*
 * Runs the backup and restore code in process on small text files in a temporary game tree, with
 * no installer process involved. A typical test writes files, makes backups and then the marker,
 * overwrites the files as an Apply would, calls Unapply and compares the tree with an earlier
 * snapshot. The backups have to come before the marker, since the marker stands for a finished
 * set. Conditions that would stick to the test process, such as dropped privileges or a file size
 * limit, are set up in a forked child that reports back through a pipe or a file.
 */
#include "installer/unapply.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "state/session.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"
#include "platform/drive_map.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Every file under a folder with its bytes, to compare whole trees.
std::map<std::string, std::vector<uint8_t>> Snapshot(const fs::path& root) {
  // Keyed by path relative to the root, so comparing two snapshots shows missing, extra, renamed
  // and changed files whatever order the folder is walked in. Empty folders and permissions do not
  // show.
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = ReadBytes(e.path());
  return files;
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Holds a game folder whose terrain and save paths are spelt out by hand, apart from those the
// session derives from F4Dir, so a wrong derivation shows up as files not found where the tests
// look.
class UnapplyTest : public ::testing::Test {
 protected:
  UnapplyTest() {
    session.paths.F4Dir = (tmp.path() / "game").string();
    session.paths.deriveTheaterPaths();
    terrain = tmp.path() / "game" / "balkans" / "terrdata" / "terrain";
    save = tmp.path() / "game" / "campaign" / "save";
  }

  // The files that Unapply restores, spelt as on disk.
  std::vector<fs::path> Restored(bool lowerCase = false) const {
    std::vector<fs::path> files;
    // The list has eight entries: six levels, the campaign save and THEATER.MEA. The save lies in
    // a different folder from the other seven.
    for (int k = 0; k <= 5; ++k) files.push_back(terrain / ((lowerCase ? "theater.l" : "THEATER.L") + std::to_string(k)));
    files.push_back(save / (lowerCase ? "korea.thr" : "KOREA.THR"));
    files.push_back(terrain / (lowerCase ? "theater.mea" : "THEATER.MEA"));
    return files;
  }

  void WriteAll(const std::vector<fs::path>& files, const std::string& tag) {
    // The file name is part of the content, for example "original THEATER.L3", so a backup
    // restored to the wrong level is noticed too.
    for (const fs::path& f : files) WriteBytes(f, Bytes(tag + " " + f.filename().string()));
  }

  // The backups as an Apply with external tools makes them, then the marker.
  void BackUpAsApplyDoes() {
    CopyBackupsWhereMissing(session.paths, BackupCopies::LevelFilesToo, fb);
    WriteInstalledMarker(session.paths, fb);
  }

  bool Logged(const std::string& line) const {
    return std::find(fb.logLines().begin(), fb.logLines().end(), line) != fb.logLines().end();
  }

  // These files are not in Restored(), so a snapshot taken with them shows that backing up and
  // restoring leave them alone.
  void WriteOffsets() {
    for (int k = 0; k <= 5; ++k) WriteBytes(terrain / ("THEATER.O" + std::to_string(k)), Bytes("offsets " + std::to_string(k)));
  }

  TempDir tmp;
  Session session;
  RecordingFeedback fb;
  fs::path terrain, save;
};

TEST_F(UnapplyTest, RestoresTheFirstBackupsByteForByteAndASecondUnapplyChangesNothing) {
  WriteAll(Restored(), "original");
  WriteOffsets();
  WriteBytes(tmp.path() / "game" / "installer-file.bin", Bytes("not ours to touch"));
  // Taken before any backup or marker exists. Equality after Unapply therefore needs the backups
  // and the marker to be gone as well as the old bytes to be back.
  const auto before = Snapshot(tmp.path());

  BackUpAsApplyDoes();
  EXPECT_TRUE(fs::exists(terrain / "KelmInstalledDoNotDelete"));
  EXPECT_EQ(ReadBytes(terrain / "backupTHEATER.L3"), Bytes("original THEATER.L3"));
  EXPECT_EQ(ReadBytes(save / "backupKOREA.THR"), Bytes("original KOREA.THR"));

  // Two Applies: the second must keep the backups of the first.
  WriteAll(Restored(), "applied once");
  // The files now read "applied once"; copying them over the existing backups would lose the
  // originals for good.
  BackUpAsApplyDoes();
  WriteAll(Restored(), "applied twice");
  EXPECT_EQ(ReadBytes(terrain / "backupTHEATER.MEA"), Bytes("original THEATER.MEA"));

  // No real Apply runs here, so the flag is set by hand; otherwise the check that Unapply clears
  // it would prove nothing.
  session.options.Applied = true;
  EXPECT_EQ(Unapply(session, fb), UnapplyOutcome::Restored);
  EXPECT_EQ(Snapshot(tmp.path()), before);
  EXPECT_FALSE(session.options.Applied);
  EXPECT_EQ(fb.statuses().back(), "Kel Terrain has been unapplied.");
  EXPECT_TRUE(fb.messages().empty());

  // Nothing is left to restore, and the second Unapply says so.
  RecordingFeedback second;
  EXPECT_EQ(Unapply(session, second), UnapplyOutcome::NothingFound);
  EXPECT_EQ(Snapshot(tmp.path()), before);
  EXPECT_EQ(second.statuses(), std::vector<std::string>{"Nothing was restored."});
}

TEST_F(UnapplyTest, WithoutBackupsNothingIsRestoredAndTheMarkerStays) {
  WriteAll(Restored(), "applied");
  WriteBytes(terrain / "KelmInstalledDoNotDelete", {});
  EXPECT_EQ(Unapply(session, fb), UnapplyOutcome::NothingFound);
  EXPECT_TRUE(fs::exists(terrain / "KelmInstalledDoNotDelete"));
  EXPECT_EQ(fb.messages(), std::vector<std::string>{
                               "Nothing was restored: no backup files (backupTHEATER.L0 ... backupTHEATER.L5, "
                               "backupTHEATER.MEA, backupKOREA.THR) were found beside the theater's files in " +
                               session.paths.native(session.paths.TerrainDir).string() + "."});
  EXPECT_EQ(ReadBytes(terrain / "THEATER.L0"), Bytes("applied THEATER.L0"));
}

// Runs Unapply in a child process that cannot write the theater's folders
// (as an unprivileged user when the tests run as root, who may write any
// folder); returns the outcome and the messages, one per line.
std::pair<int, std::string> UnapplyWithoutWriteAccess(Session& session, const fs::path& tmp,
                                                      const std::vector<fs::path>& readOnly) {
  // The unprivileged child must be able to pass through the temporary folder to reach the files
  // below it.
  fs::permissions(tmp, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  // Replacing or renaming a file needs write access to its folder, not to the file, so taking it
  // from the folder is enough to make restores fail.
  for (const fs::path& dir : readOnly) ::chmod(dir.c_str(), 0555);
  int out[2];
  if (::pipe(out) != 0) return {-1, "no pipe"};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups. Exit code 99 keeps a failed drop from passing for an Unapply result.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(99);
    RecordingFeedback fb;
    // The report starts with the outcome as a number on its own line, followed by the messages and
    // one line for the last status.
    std::string report = std::to_string(static_cast<int>(Unapply(session, fb))) + "\n";
    for (const std::string& m : fb.messages()) report += m + "\n";
    report += "status: " + (fb.statuses().empty() ? std::string() : fb.statuses().back()) + "\n";
    [[maybe_unused]] const ssize_t n = ::write(out[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string report;
  char buf[4096];
  // Reading ends only when no write end is open, which is why the parent closes its own first.
  // Draining the pipe before waitpid also keeps a long report from blocking the child for ever.
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Write access comes back before any return that follows the fork's result, so the folder can be
  // changed and removed again even when the child failed.
  for (const fs::path& dir : readOnly) ::chmod(dir.c_str(), 0755);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {-1, "child failed: " + std::to_string(status)};
  const std::size_t eol = report.find('\n');
  // Split at the first line end: "2\nA\nstatus: B\n" gives 2 and "A\nstatus: B\n".
  return {std::stoi(report.substr(0, eol)), report.substr(eol + 1)};
}

TEST_F(UnapplyTest, RestoresThatFailAreReportedWithTheirReasonAndKeepBackupsAndMarker) {
  WriteAll(Restored(), "applied");
  for (int k = 0; k <= 5; ++k)
    WriteBytes(terrain / ("backupTHEATER.L" + std::to_string(k)), Bytes("old L" + std::to_string(k)));
  WriteBytes(terrain / "KelmInstalledDoNotDelete", {});
  const auto before = Snapshot(tmp.path());

  // Only the terrain folder is locked. The save and THEATER.MEA have no backups here, so the
  // expected total is 6 files rather than 8.
  const auto [outcome, report] = UnapplyWithoutWriteAccess(session, tmp.path(), {terrain});
  ASSERT_EQ(outcome, static_cast<int>(UnapplyOutcome::Incomplete)) << report;
  EXPECT_EQ(Snapshot(tmp.path()), before);
  std::istringstream lines(report);
  std::string line;
  for (int k = 0; k <= 5; ++k) {
    const std::string name = "THEATER.L" + std::to_string(k);
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "Could not restore " + (terrain / name).string() + " from " + (terrain / ("backup" + name)).string() +
                        ": Permission denied. The backup stays where it is.");
  }
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "The terrain could not be unapplied: 6 of 6 files were not restored.");
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "status: The terrain could not be unapplied: 6 of 6 files were not restored.");
}

TEST_F(UnapplyTest, ACurrentFileWithoutBackupStaysAndAMissingMarkerDoesNotStopTheRestore) {
  WriteAll(Restored(), "applied");
  for (int k = 0; k <= 5; ++k)
    WriteBytes(terrain / ("backupTHEATER.L" + std::to_string(k)), Bytes("old L" + std::to_string(k)));
  // No marker, no backup of the campaign save or of THEATER.MEA.
  Unapply(session, fb);
  EXPECT_EQ(ReadBytes(terrain / "THEATER.L5"), Bytes("old L5"));
  // A restore uses up its backup, which is why a second Unapply finds nothing.
  EXPECT_FALSE(fs::exists(terrain / "backupTHEATER.L5"));
  EXPECT_EQ(ReadBytes(save / "KOREA.THR"), Bytes("applied KOREA.THR"));
  EXPECT_EQ(ReadBytes(terrain / "THEATER.MEA"), Bytes("applied THEATER.MEA"));
}

TEST_F(UnapplyTest, BackupsSkipMissingFilesAndKeepBackupsThatAlreadyExist) {
  for (int k = 0; k <= 5; ++k) WriteBytes(terrain / ("THEATER.L" + std::to_string(k)), Bytes("L"));
  WriteBytes(save / "backupKOREA.THR", Bytes("the player's own backup"));
  WriteBytes(save / "KOREA.THR", Bytes("current save"));
  // THEATER.MEA is missing.
  BackUpAsApplyDoes();
  EXPECT_EQ(ReadBytes(save / "backupKOREA.THR"), Bytes("the player's own backup"));
  EXPECT_FALSE(fs::exists(terrain / "backupTHEATER.MEA"));
  EXPECT_TRUE(fs::exists(terrain / "backupTHEATER.L0"));
  // The marker is written although THEATER.MEA has no backup: a file that does not exist needs
  // none. A file that exists without a backup does hold the marker back, as
  // TheMarkerWaitsForEveryBackup shows.
  EXPECT_TRUE(fs::exists(terrain / "KelmInstalledDoNotDelete"));
}

TEST_F(UnapplyTest, FilesOfAnotherCaseAreBackedUpAndRestoredUnderTheirOwnNames) {
  session.paths.resolver = std::make_shared<DriveMap>();
  WriteAll(Restored(/*lowerCase=*/true), "original");
  const auto before = Snapshot(tmp.path());
  BackUpAsApplyDoes();
  WriteAll(Restored(/*lowerCase=*/true), "applied");
  Unapply(session, fb);
  // The snapshot's keys are file names, so a level restored as THEATER.L0 instead of theater.l0
  // would fail here even with the right bytes.
  EXPECT_EQ(Snapshot(tmp.path()), before);
}

// A backup that cannot be written gives the system's reason and leaves
// nothing half written (a cap on the file size stands in for a full disk).
TEST_F(UnapplyTest, ABackupThatCannotBeWrittenGivesTheSystemsReason) {
  WriteAll(Restored(), "original");
  // At 64 KiB the save is the only file above the child's 16 KiB cap; the others hold a few bytes
  // and can be copied.
  WriteBytes(save / "KOREA.THR", std::vector<uint8_t>(64 * 1024, 7));
  const fs::path report = tmp.path() / "report";
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // The limit cannot be raised again without privilege, so it is set in the child. With SIGXFSZ
    // ignored, a write past it returns EFBIG, "File too large", instead of killing the process.
    const struct rlimit cap = {16 * 1024, 16 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &cap);
    try {
      CopyBackupsWhereMissing(session.paths, BackupCopies::SaveAndTheaterFileOnly, fb);
    } catch (const FileError& e) {
      // The message is far shorter than the cap, so it can still be written. Without an exception
      // there is no report file, which the parent takes as the copy not having failed.
      WriteBytes(report, Bytes(e.what()));
    }
    ::_exit(0);
  }
  ::waitpid(child, nullptr, 0);
  ASSERT_TRUE(fs::exists(report)) << "the copy did not fail";
  const std::string what = testing::ReadText(report);
  EXPECT_NE(what.find("KOREA.THR"), std::string::npos) << what;
  EXPECT_NE(what.find("backupKOREA.THR could not be made: File too large"), std::string::npos) << what;
  // Neither a partial backupKOREA.THR nor a temporary file may remain beside the save.
  for (const auto& e : fs::directory_iterator(save))
    EXPECT_EQ(e.path().filename(), "KOREA.THR") << "left behind: " << e.path();
}

TEST_F(UnapplyTest, TheMarkerWaitsForEveryBackup) {
  WriteAll(Restored(), "original");
  // A folder in the place of a backup: it is kept, it is no backup, and the
  // marker that would stand for it is not written.
  fs::create_directories(save / "backupKOREA.THR");
  BackUpAsApplyDoes();
  EXPECT_TRUE(fs::is_directory(save / "backupKOREA.THR"));
  EXPECT_FALSE(fs::exists(terrain / "KelmInstalledDoNotDelete"));
  // The log spells paths in the session's own form, F4Dir followed by backslashes, not as the path
  // on disk.
  const std::string saveDir = session.paths.F4Dir + "\\campaign\\save\\";
  EXPECT_TRUE(Logged(saveDir + "KOREA.THR has no backup " + saveDir + "backupKOREA.THR; KelmInstalledDoNotDelete is not written"));
  // Works because the folder is empty. The next call then adds the one missing backup, and the
  // marker follows.
  fs::remove(save / "backupKOREA.THR");
  BackUpAsApplyDoes();
  EXPECT_TRUE(fs::exists(terrain / "KelmInstalledDoNotDelete"));
}

}  // namespace
}  // namespace tessaret
