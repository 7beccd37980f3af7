#include "core/commit_journal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// "<word> <name>": the contents of the old and new files of the tests.
std::string Tagged(const char* word, const std::string& name) { return std::string(word).append(" ").append(name); }

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(CommitJournal, ReadsBackWhatItWrites) {
  const std::vector<PendingReplace> entries = {{"THEATER.L0.tmp-41", "THEATER.L0", "backupTHEATER.L0"},
                                               {"THEATER.L1.tmp-41-2", "THEATER.L1", ""}};
  const std::string text = JournalText(entries);
  EXPECT_EQ(text, "tessaret commit journal 1\nTHEATER.L0.tmp-41\tTHEATER.L0\tbackupTHEATER.L0\n"
                  "THEATER.L1.tmp-41-2\tTHEATER.L1\t\nend\n");
  EXPECT_EQ(ParseJournal(Bytes(text), "j"), entries);
  EXPECT_THROW(JournalText({{"../x.tmp-1", "../x", ""}}), FileError);
}

// Journals this program does not write are refused, with what is wrong,
// before any file is touched.
TEST(CommitJournal, RefusesEveryJournalItDoesNotWrite) {
  const std::string head = "tessaret commit journal 1\n";
  struct Case {
    std::string text, why;
  };
  const std::vector<Case> cases = {
      {"", "its first line"},
      {"tessaret commit journal 2\nend\n", "its first line"},
      {head + "A.tmp-1\tA\t\n", "without its closing line"},
      {head + "A.tmp-1\tA\t\nend", "without its closing line"},
      {head + "A.tmp-1\tA\t\nend\nB.tmp-1\tB\t\nend\n", "not three names"},
      {head + "A.tmp-1\tA\nend\n", "not three names"},
      {head + "A.tmp-1\tA\t\t\nend\n", "not three names"},
      {head + "../A.tmp-1\t../A\t\nend\n", "outside its folder"},
      {head + "A.tmp-1\tA\t/etc/passwd\nend\n", "outside its folder"},
      {head + "A.tmp-1\tA\t..\nend\n", "outside its folder"},
      {head + "B.tmp-1\tA\t\nend\n", "not name a new file beside"},
      {head + "A.tmp-x\tA\t\nend\n", "not name a new file beside"},
      {head + "A\tA\t\nend\n", "not name a new file beside"},
      {head + "A.tmp-1\tA\tA\nend\n", "not name a new file beside"},
      {head + "A.tmp-1\tA\t\nA.tmp-1\tA\t\nend\n", "a second time"},
      {head + "A.tmp-1\tA\tB\nB.tmp-1\tB\t\nend\n", "a second time"},
      {head + std::string(70000, 'x'), "more than the 65536"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    try {
      ParseJournal(Bytes(c.text), "/t/tessaret-commit.journal");
      ADD_FAILURE() << "accepted";
    } catch (const FileError& e) {
      EXPECT_EQ(e.path(), "/t/tessaret-commit.journal");
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
  }
  std::string many = head;
  for (int i = 0; i < 65; ++i) {
    const std::string name = std::string("F").append(std::to_string(i));
    many.append(name).append(".tmp-1\t").append(name).append("\t\n");
  }
  EXPECT_THROW(ParseJournal(Bytes(many + "end\n"), "j"), FileError);
}

// A child process replaces three files and is killed after k renames; the
// recovery then completes the change: every file new, every backup the old
// file, nothing else left.
TEST(CommitJournal, AChangeKilledBetweenItsRenamesIsCompleted) {
  for (int k = 0; k <= 3; ++k) {
    SCOPED_TRACE(::testing::Message() << "killed after " << k << " renames");
    TempDir dir;
    const std::vector<std::string> files = {"THEATER.L0", "THEATER.L1", "THEATER.L2"};
    for (const auto& f : files) WriteText(dir / f, Tagged("old", f));
    const pid_t child = ::fork();
    if (child == 0) {
      ::setenv("TESSARET_TEST_KILL_AFTER_RENAMES", std::to_string(k).c_str(), 1);
      CommitQueue queue;
      for (const auto& f : files) {
        NewFileBeside file(dir / f);
        const std::string text = Tagged("new", f);
        file.writeAt(0, Bytes(text));
        queue.add(std::move(file), std::string("backup").append(f));
      }
      queue.finish();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(ReadText(dir / files[i]), Tagged(i < k ? "new" : "old", files[i]));
      EXPECT_EQ(ReadText(dir / std::string("backup").append(files[i])), Tagged("old", files[i]))
          << "backups come before the first rename";
    }
    ASSERT_TRUE(fs::exists(dir / kCommitJournalName));

    const CommitRecovery r = RecoverCommitJournal(dir.path());
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.alreadyDone, k);
    EXPECT_EQ(r.completed, 3 - k);
    EXPECT_EQ(r.targets, files);
    for (const auto& f : files) {
      EXPECT_EQ(ReadText(dir / f), Tagged("new", f));
      EXPECT_EQ(ReadText(dir / std::string("backup").append(f)), Tagged("old", f));
    }
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"THEATER.L0", "THEATER.L1", "THEATER.L2", "backupTHEATER.L0",
                                                           "backupTHEATER.L1", "backupTHEATER.L2"}));
  }
}

// The recovery of a journal whose new files are gone before their backups
// were made (a kill before the first rename cannot do that, but a journal
// can be copied or made by hand): the backups are made then, from the old
// files, and a link planted in the place of a new file is refused.
TEST(CommitJournal, RecoveryMakesMissingBackupsAndRefusesALinkForANewFile) {
  TempDir dir;
  WriteText(dir / "A", "old A");
  WriteText(dir / "A.tmp-7", "new A");
  WriteText(dir / "B", "old B");
  WriteText(dir / "outside", "not ours");
  fs::create_symlink(dir / "outside", dir / "B.tmp-7");
  WriteText(dir / kCommitJournalName, JournalText({{"A.tmp-7", "A", "backupA"}, {"B.tmp-7", "B", ""}}));
  EXPECT_THROW(RecoverCommitJournal(dir.path()), FileError);
  EXPECT_EQ(ReadText(dir / "A"), "old A");
  EXPECT_EQ(ReadText(dir / "B"), "old B");
  EXPECT_EQ(ReadText(dir / "outside"), "not ours");
  EXPECT_FALSE(fs::exists(dir / "backupA"));

  fs::remove(dir / "B.tmp-7");  // B had been renamed already
  const CommitRecovery r = RecoverCommitJournal(dir.path());
  EXPECT_EQ(r.backupsMade, 1);
  EXPECT_EQ(ReadText(dir / "A"), "new A");
  EXPECT_EQ(ReadText(dir / "backupA"), "old A");
  EXPECT_FALSE(fs::exists(dir / kCommitJournalName));
}

// A journal whose new files are gone in part while their targets are still
// the old files (the files of their keeping names, or without those the
// same files as their backups): the change cannot go forward, so it goes
// back. The targets already replaced get their old files again, from their
// keeping names or else their backups; one with neither is named as left
// new.
TEST(CommitJournal, RecoveryWithNewFilesGoneUndoesTheChange) {
  TempDir dir;
  for (const char* f : {"A", "B", "C", "D"}) WriteText(dir / f, std::string("new ") + f);
  // F was replaced and its old file kept (its backup is from an earlier
  // change); G was not replaced, its new file is gone, its old file kept.
  WriteText(dir / "F", "new F");
  WriteText(dir / ".tessaret-old-7-F", "old F");
  WriteText(dir / "backupF", "first F");
  WriteText(dir / "G", "old G");
  fs::create_hard_link(dir / "G", dir / ".tessaret-old-7-G");
  WriteText(dir / "backupG", "first G");
  // A and C were replaced (their backups hold the old files); B was not,
  // and its new file is gone; D, replaced, has no backup to go back to.
  WriteText(dir / "backupA", "old A");
  fs::create_hard_link(dir / "B", dir / "backupB");
  WriteText(dir / "backupC", "old C");
  WriteText(dir / ".tessaret-new-7-E", "new E");
  WriteText(dir / "E", "old E");
  fs::create_hard_link(dir / "E", dir / "backupE");
  WriteText(dir / kCommitJournalName,
            JournalText({{".tessaret-new-7-A", "A", "backupA"}, {".tessaret-new-7-B", "B", "backupB"},
                         {".tessaret-new-7-C", "C", "backupC"}, {".tessaret-new-7-D", "D", ""},
                         {".tessaret-new-7-E", "E", "backupE"}, {".tessaret-new-7-F", "F", "backupF"},
                         {".tessaret-new-7-G", "G", "backupG"}}));
  const CommitRecovery r = RecoverCommitJournal(dir.path());
  EXPECT_TRUE(r.wentBack);
  EXPECT_EQ(r.restored, 3);
  EXPECT_EQ(r.notReplaced, 3);
  EXPECT_EQ(r.lost, (std::vector<std::string>{"B", "G"}));
  EXPECT_EQ(ReadText(dir / "F"), "old F");
  EXPECT_EQ(ReadText(dir / "G"), "old G");
  EXPECT_EQ(ReadText(dir / "backupF"), "first F");
  EXPECT_FALSE(fs::exists(dir / ".tessaret-old-7-F"));
  EXPECT_FALSE(fs::exists(dir / ".tessaret-old-7-G"));
  EXPECT_EQ(r.stillNew, std::vector<std::string>{"D"});
  EXPECT_EQ(ReadText(dir / "A"), "old A");
  EXPECT_EQ(ReadText(dir / "C"), "old C");
  EXPECT_EQ(ReadText(dir / "E"), "old E");
  EXPECT_EQ(ReadText(dir / "D"), "new D");
  // The backups stay, and nothing of the change is left.
  EXPECT_EQ(ReadText(dir / "backupA"), "old A");
  EXPECT_FALSE(fs::exists(dir / ".tessaret-new-7-E"));
  EXPECT_FALSE(fs::exists(dir / kCommitJournalName));
}

// A change cut short while its old files got their keeping names, its new
// files then gone: no rename had run, so no target is put back from its
// backup, not even one whose keeping name was not made yet.
TEST(CommitJournal, RecoveryCutShortBeforeTheRenamesChangesNoTarget) {
  TempDir dir;
  WriteText(dir / "A", "later A");
  fs::create_hard_link(dir / "A", dir / ".tessaret-old-7-A");
  WriteText(dir / "B", "later B");
  WriteText(dir / "backupA", "first A");
  WriteText(dir / "backupB", "first B");
  WriteText(dir / kCommitJournalName,
            JournalText({{".tessaret-new-7-A", "A", "backupA"}, {".tessaret-new-7-B", "B", "backupB"}}));
  const CommitRecovery r = RecoverCommitJournal(dir.path());
  EXPECT_TRUE(r.wentBack);
  EXPECT_EQ(r.restored, 0);
  EXPECT_EQ(r.lost, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(ReadText(dir / "A"), "later A");
  EXPECT_EQ(ReadText(dir / "B"), "later B");
  EXPECT_EQ(ReadText(dir / "backupB"), "first B");
  EXPECT_FALSE(fs::exists(dir / ".tessaret-old-7-A"));
}

// The journal's size is checked before it is read: a huge (sparse) one is
// refused with its size, and the folder is left as it is.
TEST(CommitJournal, AJournalLargerThanAnyOfOursIsRefusedUnread) {
  TempDir dir;
  WriteText(dir / kCommitJournalName, "");
  fs::resize_file(dir / kCommitJournalName, uint64_t(1) << 36);
  try {
    RecoverCommitJournal(dir.path());
    ADD_FAILURE() << "the journal was taken";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("it holds 68719476736 bytes, more than the 65536"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(fs::exists(dir / kCommitJournalName));
}

}  // namespace
}  // namespace tessaret
