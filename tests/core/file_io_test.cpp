#include "core/file_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <thread>

#include "core/errors.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

using testing::TempDir;

TEST(FileIo, LinesWithAnyLineEnd) {
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\r\n\r\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(JoinLines({"x", "y"}), "x\r\ny\r\n");
}

TEST(FileIo, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
  TempDir dir;
  const auto p = dir / "out.txt";
  WriteLines(p, {"first"});
  WriteLines(p, {"second", "third"});
  EXPECT_EQ(testing::ReadText(p), "second\r\nthird\r\n");
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST(FileIo, FailedReplaceLeavesTargetAndNoTemporary) {
  // The target is a folder with content: the rename fails, nothing changes.
  TempDir dir;
  const auto target = dir / "THEATER.L0";
  std::filesystem::create_directory(target);
  testing::WriteText(target / "inside", "x");
  EXPECT_THROW(WriteFileAtomic(target, std::string("new")), FileError);
  EXPECT_TRUE(std::filesystem::is_directory(target));
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) entries += 1 + 0 * e.is_regular_file();
  EXPECT_EQ(entries, 1);
}

// The names in `dir`, sorted.
std::vector<std::string> Names(const TempDir& dir) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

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
    for (std::size_t at : {200000u, 0u, 100000u})
      writers.emplace_back([&, at] { file.writeAt(at, std::span(bytes).subspan(at, 100000)); });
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
    NewFileBeside dropped(target), discarded(target.string() + "x");
    dropped.writeAt(0, Bytes(10, 1));
    discarded.discard();
  }
  EXPECT_EQ(testing::ReadBytes(target), bytes);
  EXPECT_EQ(Names(dir), std::vector<std::string>{"THEATER.L1"});
  EXPECT_THROW(NewFileBeside(dir / "no-such-folder" / "x"), FileError);
}

// Files committed in the order added; after a failed commit the later files
// are dropped and the failure comes out of finish().
TEST(FileIo, CommitQueueCommitsInOrderAndStopsAtTheFirstFailure) {
  TempDir dir;
  std::filesystem::create_directory(dir / "B");  // a folder with content: its commit fails
  testing::WriteText(dir / "B" / "inside", "x");
  testing::WriteText(dir / "C", "old C");
  auto made = [&](const std::string& name, uint8_t seed) {
    NewFileBeside f(dir / name);
    f.writeAt(0, Bytes(5000, seed));
    return f;
  };
  {
    CommitQueue queue;
    queue.add(made("A", 1));
    queue.add(made("B", 2));
    queue.add(made("C", 3));
    try {
      queue.finish();
      ADD_FAILURE() << "the commit of B did not fail";
    } catch (const FileError& e) {
      EXPECT_EQ(e.path(), (dir / "B").string());
    }
    EXPECT_THROW(queue.add(made("D", 4)), FileError) << "nothing is taken after a failure";
  }
  EXPECT_EQ(testing::ReadBytes(dir / "A"), Bytes(5000, 1));
  EXPECT_EQ(testing::ReadText(dir / "C"), "old C");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"A", "B", "C"}));

  {  // dropped without finish(): what was added is committed all the same
    CommitQueue queue;
    for (uint8_t k = 0; k < 4; ++k) queue.add(made("E" + std::to_string(k), uint8_t(10 + k)));
  }
  for (uint8_t k = 0; k < 4; ++k) EXPECT_EQ(testing::ReadBytes(dir / ("E" + std::to_string(k))), Bytes(5000, uint8_t(10 + k)));
  EXPECT_EQ(Names(dir).size(), 7u);
}

TEST(FileIo, MappedFileHoldsTheBytes) {
  TempDir dir;
  testing::WriteBytes(dir / "m", Bytes(70000, 5));
  testing::WriteBytes(dir / "empty", {});
  const MappedFile m = MappedFile::Open(dir / "m");
  EXPECT_TRUE(std::ranges::equal(m.bytes(), Bytes(70000, 5)));
  EXPECT_TRUE(MappedFile::Open(dir / "empty").bytes().empty());
  EXPECT_THROW(MappedFile::Open(dir / "missing"), FileError);
  EXPECT_THROW(MappedFile::Open(dir.path()), FileError);
}

TEST(FileIo, MissingFileNamesPathAndAction) {
  try {
    ReadFileBytes("/nonexistent/x.bin");
    FAIL();
  } catch (const FileError& e) {
    EXPECT_EQ(e.action(), "open");
    EXPECT_NE(std::string(e.what()).find("/nonexistent/x.bin"), std::string::npos);
  }
}

TEST(FileIo, AFolderIsNoFileToRead) {
  TempDir dir;
  EXPECT_THROW(ReadFileBytes(dir.path()), FileError);
}

TEST(FileIo, LittleEndianFields) {
  uint8_t b[8] = {};
  PutU16(b, 0xBEEF);
  PutU32(b + 2, 0x01020304);
  EXPECT_EQ(b[0], 0xEF);
  EXPECT_EQ(b[2], 0x04);
  EXPECT_EQ(GetI16(b), static_cast<int16_t>(0xBEEF));
  EXPECT_EQ(GetU32(b + 2), 0x01020304u);
  ByteWriter w;
  w.i16(-2);
  w.f64(250.0);
  EXPECT_EQ(w.bytes().size(), 10u);
  EXPECT_EQ(GetF64(w.bytes().data() + 2), 250.0);
}

}  // namespace
}  // namespace tessaret
