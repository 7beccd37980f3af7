/*
 * Adds folders to zip archives and inspects the results with the external unzip and zipinfo
 * programs, so that the archives are judged by an independent reader. Each test works in its own
 * temporary folder and is skipped where unzip is missing. Later steps of a test often reuse the
 * archive that earlier ones wrote, so their order matters. Failed additions are checked by
 * comparing the archive's bytes before and after.
 */
#include "platform/zip_archive.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "fixtures/temp_dir.h"
#include "outside_programs.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

std::string Output(const std::string& command) { return testing::CommandOutput(command); }

class ZipArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::HaveProgram("unzip")) GTEST_SKIP() << "unzip is not installed";
  }
  // Error output is merged in, so a broken archive shows unzip's complaint in the failed
  // comparison instead of an empty list.
  std::string list(const fs::path& zip) { return Output("unzip -Z1 '" + zip.string() + "' 2>&1"); }
  std::string entry(const fs::path& zip, const std::string& name) {
    return Output("unzip -p '" + zip.string() + "' '" + name + "'");
  }
  TempDir tmp;
};

TEST_F(ZipArchive, CreatesAMissingArchiveWithBareNamesAtTheHighestLevel) {
  const std::string big(20000, 'a');
  WriteText(tmp / "tiles" / "H1.dds", big);
  WriteText(tmp / "tiles" / "h2.dds", "second");
  WriteText(tmp / "tiles" / ".hidden", "not added");
  WriteText(tmp / "tiles" / "sub" / "deep.dds", "not added");
  // The hidden file and the one in the subfolder are neither added nor counted.
  EXPECT_EQ(AddFolderToArchive(tmp / "tiles", tmp / "new.zip"), 2u);
  EXPECT_EQ(list(tmp / "new.zip"), "H1.dds\nh2.dds\n");
  EXPECT_EQ(entry(tmp / "new.zip", "H1.dds"), big);
  // zipinfo marks entries deflated at the highest level "defX".
  const std::string info = Output("zipinfo '" + (tmp / "new.zip").string() + "' H1.dds");
  EXPECT_NE(info.find("defX"), std::string::npos) << info;
}

TEST_F(ZipArchive, ReplacesEntriesOfTheSameNameWithoutRegardToCase) {
  WriteText(tmp / "first" / "TILE.DDS", "old tile");
  WriteText(tmp / "first" / "keep.txt", "kept");
  AddFolderToArchive(tmp / "first", tmp / "texture.zip");
  WriteText(tmp / "second" / "tile.dds", "new tile");
  WriteText(tmp / "second" / "added.dds", "added");
  EXPECT_EQ(AddFolderToArchive(tmp / "second", tmp / "texture.zip"), 2u);
  // The order is part of the check: the untouched entry, then the replacement, then the new name.
  // TILE.DDS must be gone, since the replacement takes the spelling of the file added last.
  EXPECT_EQ(list(tmp / "texture.zip"), "keep.txt\ntile.dds\nadded.dds\n");
  EXPECT_EQ(entry(tmp / "texture.zip", "tile.dds"), "new tile");
  EXPECT_EQ(entry(tmp / "texture.zip", "keep.txt"), "kept");
  EXPECT_EQ(Output("unzip -tq '" + (tmp / "texture.zip").string() + "'").find("No errors"), 0u);
}

TEST_F(ZipArchive, EmptyFolderGivesAnEmptyArchiveOrLeavesOneAlone) {
  fs::create_directories(tmp / "empty");
  EXPECT_EQ(AddFolderToArchive(tmp / "empty", tmp / "e.zip"), 0u);
  // An archive without entries is just the end of central directory record: its four signature
  // bytes and 18 zeros.
  std::vector<uint8_t> eocd(22, 0);
  eocd[0] = 'P', eocd[1] = 'K', eocd[2] = 5, eocd[3] = 6;
  EXPECT_EQ(ReadBytes(tmp / "e.zip"), eocd);

  WriteText(tmp / "one" / "a.txt", "a");
  // This also shows that an archive without entries is accepted as one to add to.
  AddFolderToArchive(tmp / "one", tmp / "e.zip");
  const auto before = ReadBytes(tmp / "e.zip");
  AddFolderToArchive(tmp / "empty", tmp / "e.zip");
  EXPECT_EQ(ReadBytes(tmp / "e.zip"), before);
}

TEST_F(ZipArchive, FailuresLeaveTheArchiveAsItWas) {
  WriteText(tmp / "one" / "a.txt", "a");
  AddFolderToArchive(tmp / "one", tmp / "texture.zip");
  const auto good = ReadBytes(tmp / "texture.zip");

  // A file that cannot be read while the archive is written.
  WriteText(tmp / "bad" / "b.txt", "b");
  // On Linux this opens like a regular file, but reading from its start fails because nothing is
  // mapped at address 0. The error therefore comes from the read and not from the open.
  fs::create_symlink("/proc/self/mem", tmp / "bad" / "unreadable.dds");
  EXPECT_THROW(AddFolderToArchive(tmp / "bad", tmp / "texture.zip"), FileError);
  EXPECT_EQ(ReadBytes(tmp / "texture.zip"), good);

  WriteText(tmp / "notzip.zip", "this is no archive");
  EXPECT_THROW(AddFolderToArchive(tmp / "one", tmp / "notzip.zip"), FileError);
  EXPECT_EQ(ReadText(tmp / "notzip.zip"), "this is no archive");

  EXPECT_THROW(AddFolderToArchive(tmp / "missing", tmp / "texture.zip"), FileError);
  EXPECT_EQ(ReadBytes(tmp / "texture.zip"), good);

  std::vector<std::string> left;
  // Only regular files are compared, which leaves out the source folders. Directory order is
  // unspecified, hence the sort.
  for (const auto& e : fs::directory_iterator(tmp.path()))
    if (e.is_regular_file()) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"notzip.zip", "texture.zip"}));  // no temporaries left
}

}  // namespace
}  // namespace tessaret
