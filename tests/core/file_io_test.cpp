#include "core/file_io.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <span>
#include <thread>

#include "core/commit_journal.h"
#include "core/errors.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

using testing::TempDir;

TEST(FileIo, LinesWithAnyLineEnd) {
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  // The pair \r\n ends one line, not two. An empty line in the middle is kept, while the line end
  // after "b" adds no empty line at the end.
  EXPECT_EQ(SplitLines("a\r\n\r\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(JoinLines({"x", "y"}), "x\r\ny\r\n");
}

// Files from outside are read only when they are ordinary files of a size
// their reader accepts, checked before anything is read: a FIFO does not
// hold the reader up, a huge file is not read into memory.
TEST(FileIo, BoundedReadsRefuseWhatIsNoFileOrTooLargeBeforeReading) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  testing::WriteText(dir / "huge", "");
  std::filesystem::resize_file(dir / "huge", uint64_t(20) << 30);  // sparse
  std::filesystem::create_directory(dir / "folder");
  struct Case {
    const char* name;
    const char* why;
  } cases[] = {
      {"fifo", "it is a named pipe (FIFO), not an ordinary file"},
      {"folder", "it is a folder, not an ordinary file"},
      {"huge", "it holds 21474836480 bytes, more than the 1048576 such a file can have"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ReadTextFileLines(dir / c.name, 1 << 20);
      ADD_FAILURE() << "read";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find((dir / c.name).string()), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
  }
  // The unbounded reader, too, refuses the FIFO rather than wait on it.
  EXPECT_THROW(ReadFileBytes(dir / "fifo"), FileError);
  // A byte-order mark is no part of the first line.
  testing::WriteText(dir / "bom.ini", "\xEF\xBB\xBF[settings]\r\nx=1\r\n");
  EXPECT_EQ(ReadTextFileLines(dir / "bom.ini", 1 << 20), (std::vector<std::string>{"[settings]", "x=1"}));
}

TEST(FileIo, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
  TempDir dir;
  const auto p = dir / "out.txt";
  WriteLines(p, {"first"});
  WriteLines(p, {"second", "third"});
  EXPECT_EQ(testing::ReadText(p), "second\r\nthird\r\n");
  int files = 0;
  // The bool adds 1 for each ordinary file, so a temporary left by either write would raise the
  // count to 2.
  for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST(FileIo, FailedReplaceLeavesTargetAndNoTemporary) {
  // The target is a folder with content: the rename fails, nothing changes.
  TempDir dir;
  const auto target = dir / "THEATER.L0";
  std::filesystem::create_directory(target);
  testing::WriteText(target / "inside", "x");
  for (const auto& write : {std::function<void()>([&] { WriteFileAtomic(target, std::string("new")); }),
                            std::function<void()>([&] { WriteFileReplacing(target, std::string("new")); })}) {
    EXPECT_THROW(write(), FileError);
    EXPECT_TRUE(std::filesystem::is_directory(target));
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) entries += 1 + 0 * e.is_regular_file();
    EXPECT_EQ(entries, 1);
  }
}

// The names in `dir`, sorted.
std::vector<std::string> Names(const TempDir& dir) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Repeatable content that differs by seed and position. With seed 3, byte 0 is 3, byte 1 is 10,
// and byte 251 is 3 + 1757 + 1 = 1761, cut to eight bits: 225. The i / 251 term breaks the period
// of 256 that i * 7 alone would have, so a block written at the wrong offset shows.
std::vector<uint8_t> Bytes(std::size_t n, uint8_t seed) {
  std::vector<uint8_t> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = uint8_t(seed + i * 7 + i / 251);
  return out;
}

TEST(FileIo, NewFileBesideReplacesTheOldOnlyOnCommit) {
  TempDir dir;
  const auto target = dir / "THEATER.L1";
  testing::WriteText(target, "old");
  const std::vector<uint8_t> bytes = Bytes(300000, 3);
  {
    NewFileBeside file(target);
    // Pieces written out of order and from several threads at once.
    std::vector<std::jthread> writers;
    // The three pieces of 100000 bytes cover the 300000 without overlap. Each thread needs its own
    // copy of `at`, because the loop variable is gone or changed by the time the thread may run.
    for (std::size_t at : {200000u, 0u, 100000u})
      writers.emplace_back([&, at] { file.writeAt(at, std::span(bytes).subspan(at, 100000)); });
    // Destroying the jthreads joins them, so every piece is written before the checks and the
    // commit below.
    writers.clear();
    EXPECT_EQ(testing::ReadText(target), "old");
    EXPECT_EQ(Names(dir).size(), 2u) << "the new file lies beside the old one";
    file.commit();
    EXPECT_TRUE(file.empty());
    file.commit();  // nothing left to commit
  }
  EXPECT_EQ(testing::ReadBytes(target), bytes);
  EXPECT_EQ(Names(dir), std::vector<std::string>{"THEATER.L1"});

  {  // dropped without commit, or discarded: the old file stays, nothing is left beside
    // Two different targets keep the two cases apart. The second target never existed, so the name
    // list below also shows that discard() did not create it.
    NewFileBeside dropped(target), discarded(target.string() + "x");
    dropped.writeAt(0, Bytes(10, 1));
    discarded.discard();
  }
  EXPECT_EQ(testing::ReadBytes(target), bytes);
  EXPECT_EQ(Names(dir), std::vector<std::string>{"THEATER.L1"});
  // The error comes on construction, before there is anything to write or commit.
  EXPECT_THROW(NewFileBeside(dir / "no-such-folder" / "x"), FileError);
}

// Identifies the file behind a name, which tells a second link to the same file from a copy with
// equal bytes. lstat looks at the name itself and does not follow a symbolic link.
ino_t Inode(const std::filesystem::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_ino;
}

// A new file with 5000 known bytes, written but not committed. It is returned by value so that
// CommitQueue::add can take it over; the target stays untouched until the queue finishes.
NewFileBeside Made(const std::filesystem::path& path, uint8_t seed) {
  NewFileBeside f(path);
  f.writeAt(0, Bytes(5000, seed));
  return f;
}

// All the files of a queue change together: each old file keeps its bytes
// under its backup name (the same file, not a copy), an existing backup
// stays, and nothing else is left in the folder.
TEST(FileIo, CommitQueueReplacesEveryFileAndLinksTheOldOnesAsBackups) {
  TempDir dir;
  for (const char* name : {"A", "B", "C"}) testing::WriteText(dir / name, std::string("old ") + name);
  testing::WriteText(dir / "backupC", "the first backup of C");
  const ino_t oldA = Inode(dir / "A");
  CommitQueue queue;
  queue.add(Made(dir / "A", 1), "backupA");
  queue.add(Made(dir / "B", 2), "backupB");
  queue.add(Made(dir / "C", 3), "backupC");
  queue.finish();
  // Three files were queued, but backupC was there already, so only A and B gained a backup.
  EXPECT_EQ(queue.backupsMade(), 2);
  // k picks both the name and the seed: k = 1 stands for file B, made with seed 2.
  for (uint8_t k = 0; k < 3; ++k) EXPECT_EQ(testing::ReadBytes(dir / std::string(1, char('A' + k))), Bytes(5000, uint8_t(k + 1)));
  EXPECT_EQ(testing::ReadText(dir / "backupA"), "old A");
  // The old file is linked under the backup name before the new one is renamed over A. The rename
  // then takes only the name A away, and the inode lives on as backupA.
  EXPECT_EQ(Inode(dir / "backupA"), oldA);
  EXPECT_EQ(testing::ReadText(dir / "backupB"), "old B");
  EXPECT_EQ(testing::ReadText(dir / "backupC"), "the first backup of C");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"A", "B", "C", "backupA", "backupB", "backupC"}));
  EXPECT_THROW(queue.add(Made(dir.path() / "sub" / "D", 4)), std::exception) << "one folder per queue";
}

// Before the first rename, a failure leaves every old file, and takes away
// the new files and the backups made; a queue dropped unfinished changes
// nothing either.
TEST(FileIo, CommitQueueChangesNothingWhenItFailsBeforeTheFirstRename) {
  TempDir dir;
  testing::WriteText(dir / "A", "old A");
  std::filesystem::create_directory(dir / "B");  // no backup can be made of a folder
  testing::WriteText(dir / "B" / "inside", "x");
  {
    CommitQueue queue;
    // A is queued ahead of the folder, so a backup of A made before B fails would show in the
    // names checked below.
    queue.add(Made(dir / "A", 1), "backupA");
    queue.add(Made(dir / "B", 2), "backupB");
    try {
      queue.finish();
      ADD_FAILURE() << "the backup of the folder B did not fail";
    } catch (const FileError& e) {
      // CommitInterrupted is kept for failures after renames have begun, as in the next test. Here
      // nothing was renamed, so a handler must be able to tell the two apart; EXPECT_THROW alone
      // would accept either.
      EXPECT_EQ(dynamic_cast<const CommitInterrupted*>(&e), nullptr) << e.what();
      EXPECT_NE(std::string(e.what()).find("not an ordinary file"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(testing::ReadText(dir / "A"), "old A");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"A", "B"}));
  {
    CommitQueue dropped;
    dropped.add(Made(dir / "A", 1));
  }
  EXPECT_EQ(testing::ReadText(dir / "A"), "old A");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"A", "B"}));
}

// A rename that fails after others ran: the journal stays, and the recovery
// puts the rest in place once the cause is gone.
TEST(FileIo, CommitQueueInterruptedBetweenRenamesIsCompletedByTheRecovery) {
  TempDir dir;
  testing::WriteText(dir / "A", "old A");
  std::filesystem::create_directory(dir / "B");  // a folder with content: the rename over it fails
  testing::WriteText(dir / "B" / "inside", "x");
  testing::WriteText(dir / "C", "old C");
  CommitQueue queue;
  queue.add(Made(dir / "A", 1));
  queue.add(Made(dir / "B", 2));
  queue.add(Made(dir / "C", 3));
  EXPECT_THROW(queue.finish(), CommitInterrupted);
  // The renames run in the order of the queue: A has its new bytes before B fails, and C is still
  // waiting.
  EXPECT_EQ(testing::ReadBytes(dir / "A"), Bytes(5000, 1));
  EXPECT_TRUE(std::filesystem::exists(dir / kCommitJournalName));
  // A recovery that fails must keep the journal and the waiting files, or the second attempt below
  // would have nothing to work from.
  EXPECT_THROW(RecoverCommitJournal(dir.path()), FileError) << "the folder is still in the way";
  EXPECT_EQ(RemoveLeftoverFiles(dir.path()), std::vector<std::string>{}) << "the new files are still needed";

  std::filesystem::remove_all(dir / "B");
  const CommitRecovery r = RecoverCommitJournal(dir.path());
  EXPECT_TRUE(r.found);
  // A was renamed before the interruption and counts as already done; B and C are the two
  // completed now.
  EXPECT_EQ(r.alreadyDone, 1);
  EXPECT_EQ(r.completed, 2);
  for (uint8_t k = 0; k < 3; ++k) EXPECT_EQ(testing::ReadBytes(dir / std::string(1, char('A' + k))), Bytes(5000, uint8_t(k + 1)));
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"A", "B", "C"}));
  // A completed recovery removes its journal, so running it again finds nothing to do.
  EXPECT_FALSE(RecoverCommitJournal(dir.path()).found);
}

// A link planted at the name of a new file is neither followed nor
// replaced: the file it points to keeps its bytes, and the target becomes
// an ordinary file.
TEST(FileIo, NewFilesNeverFollowALinkAtTheirName) {
  TempDir dir;
  testing::WriteText(dir / "outside", "not ours");
  const std::string pid = std::to_string(::getpid());
  // The links sit at the names a temporary of this process would take: target name, ".tmp-",
  // process number. Opening such a name without an exclusive create would write through the link
  // into "outside".
  std::filesystem::create_symlink(dir / "outside", dir / ("THEATER.L3.tmp-" + pid));
  std::filesystem::create_symlink(dir / "outside", dir / ("backupTHEATER.L3.tmp-" + pid));
  testing::WriteText(dir / "THEATER.L3", "old level");

  WriteFileAtomic(dir / "THEATER.L3", std::string("new level"));
  // This works only while the backup name is free. The same call at the end of the test must
  // throw, whereas WriteFileAtomic above replaces an existing target.
  CopyFileNew(dir / "THEATER.L3", dir / "backupTHEATER.L3");
  EXPECT_EQ(testing::ReadText(dir / "outside"), "not ours");
  for (const char* name : {"THEATER.L3", "backupTHEATER.L3"}) {
    EXPECT_FALSE(std::filesystem::is_symlink(dir / name)) << name;
    EXPECT_EQ(testing::ReadText(dir / name), "new level") << name;
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir / ("THEATER.L3.tmp-" + pid)));
  EXPECT_THROW(CopyFileNew(dir / "THEATER.L3", dir / "backupTHEATER.L3"), FileError) << "an existing copy stays";
}

// A process number that no longer runs.
pid_t EndedProcess() {
  const pid_t pid = ::fork();
  // The child leaves by _exit, so it runs none of the exit handlers it inherited from the test
  // program. The parent must then reap it with waitpid, since an unreaped child keeps its number
  // and would still look like a process.
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

TEST(FileIo, LeftoversOfEndedRunsAreRemovedAndNothingElse) {
  TempDir dir;
  const std::string dead = std::to_string(EndedProcess()), alive = std::to_string(::getpid());
  testing::WriteText(dir / "outside", "not ours");
  // The new files of this version, an old file it kept while a change ran,
  // and a level file's new file of an older version.
  const std::vector<std::string> leftovers = {".tessaret-new-" + dead + "-THEATER.L0",
                                              ".tessaret-new-" + dead + ".2-backupKOREA.THR",
                                              ".tessaret-old-" + dead + "-THEATER.L2", "THEATER.L3.tmp-" + dead};
  // A player's own files of that look, a running process's, and names
  // that are not quite ours.
  const std::vector<std::string> kept = {"mission.tmp-" + dead,
                                         "THEATER.L1.tmp-" + alive,
                                         ".tessaret-new-" + alive + "-THEATER.L1",
                                         ".tessaret-new-" + dead + "-",
                                         ".tessaret-new-" + dead + ".x-THEATER.L2",
                                         ".tessaret-new-x" + dead + "-THEATER.L2",
                                         "THEATER.L4.tmp-" + dead + "-",
                                         "THEATER.L5",
                                         "outside"};
  for (const auto& name : leftovers) testing::WriteText(dir / name, "left");
  for (const auto& name : kept) testing::WriteText(dir / name, "kept");
  std::filesystem::create_symlink(dir / "outside", dir / (".tessaret-new-" + dead + "-link"));
  std::filesystem::create_directory(dir / (".tessaret-new-" + dead + "-folder"));

  std::vector<std::string> removed = RemoveLeftoverFiles(dir.path(), {"THEATER.L1", "THEATER.L3", "THEATER.L4"});
  std::sort(removed.begin(), removed.end());
  std::vector<std::string> expected = leftovers;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(removed, expected);
  for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
  EXPECT_TRUE(std::filesystem::is_symlink(dir / (".tessaret-new-" + dead + "-link")));
  EXPECT_TRUE(std::filesystem::is_directory(dir / (".tessaret-new-" + dead + "-folder")));
  EXPECT_EQ(testing::ReadText(dir / "outside"), "kept");
}

TEST(FileIo, MappedFileHoldsTheBytes) {
  TempDir dir;
  testing::WriteBytes(dir / "m", Bytes(70000, 5));
  testing::WriteBytes(dir / "empty", {});
  const MappedFile m = MappedFile::Open(dir / "m");
  EXPECT_TRUE(std::ranges::equal(m.bytes(), Bytes(70000, 5)));
  // mmap refuses a length of zero, so an empty file is a case of its own: it opens and gives an
  // empty range.
  EXPECT_TRUE(MappedFile::Open(dir / "empty").bytes().empty());
  EXPECT_THROW(MappedFile::Open(dir / "missing"), FileError);
  EXPECT_THROW(MappedFile::Open(dir.path()), FileError);
}

TEST(FileIo, MissingFileNamesPathAndAction) {
  try {
    ReadFileBytes("/nonexistent/x.bin");
    FAIL();
  } catch (const FileError& e) {
    // The action names the step that failed, so a message can tell a file that would not open from
    // one that failed later.
    EXPECT_EQ(e.action(), "open");
    EXPECT_NE(std::string(e.what()).find("/nonexistent/x.bin"), std::string::npos);
  }
}

TEST(FileIo, AFolderIsNoFileToRead) {
  TempDir dir;
  // On POSIX systems a folder can be opened for reading, so a successful open is not enough to
  // rule it out.
  EXPECT_THROW(ReadFileBytes(dir.path()), FileError);
}

TEST(FileIo, LittleEndianFields) {
  uint8_t b[8] = {};
  PutU16(b, 0xBEEF);
  PutU32(b + 2, 0x01020304);
  // The low byte comes first: 0xBEEF is stored as EF BE and 0x01020304 as 04 03 02 01. Read back
  // as signed, the first is 48879 - 65536 = -16657.
  EXPECT_EQ(b[0], 0xEF);
  EXPECT_EQ(b[2], 0x04);
  EXPECT_EQ(GetI16(b), static_cast<int16_t>(0xBEEF));
  EXPECT_EQ(GetU32(b + 2), 0x01020304u);
  ByteWriter w;
  w.i16(-2);
  w.f64(250.0);
  // Two bytes and eight bytes with no padding between them, so the double starts at offset 2 and
  // has to be readable from an unaligned address.
  EXPECT_EQ(w.bytes().size(), 10u);
  EXPECT_EQ(GetF64(w.bytes().data() + 2), 250.0);
}

}  // namespace
}  // namespace tessaret
