#include "core/file_io.h"

#include <gtest/gtest.h>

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
