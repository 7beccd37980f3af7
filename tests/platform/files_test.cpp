/*
 * Exercises the file helpers on real files in a temporary folder: wildcard matching, listing,
 * copying, moving, deleting and creating folders. Copying, moving and deleting report failure
 * through a false result, so the tests also look at the disk to see what a refused call left
 * behind. Entries reads a folder without the helpers under test, so hidden files and leftovers
 * show up as well.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // Directory iteration has no set order, so the names are sorted to be comparable with a fixed
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

// "*.*" also matches a name without a dot, such as N45E012, but "*.hgt" does not match "hgt". A
// "?" needs exactly one character here, and a "*" may stand for none, as in "*.dds*" against
// x.dds.
TEST(WildcardMatch, FollowsWindowsRulesWithoutRegardToCase) {
  struct Case {
    const char* name;
    const char* wildcard;
    bool match;
  } cases[] = {
      {"N45E012.hgt", "*.hgt", true},     {"N45E012.HGT", "*.hgt", true},   {"N45E012.hgt", "*.HGT", true},
      {"N45E012.hgt.bak", "*.hgt", false}, {"hgt", "*.hgt", false},          {"N45E012.hgt", "N4?E0*.*", true},
      {"N5E012.hgt", "N4?E0*.*", false},  {"N45E012", "N4?E0*.*", true},    {"N45E012", "*.*", true},
      {"", "*", true},                    {"abc", "a*b*c", true},           {"abXc", "a*b*c", true},
      {"abcb", "a*b", true},              {"abcbc", "a*b", false},          {"a", "?", true},
      {"", "?", false},                   {"file.dds", "*.d?s", true},      {"Texture.ZIP", "texture.zip", true},
      {"texture.zip", "texture.zi", false}, {"x.dds", "*.dds*", true},
  };
  // For "a*b" against abcb, stopping the star at the first b would leave "cb" over, so a longer
  // stretch has to be tried. In abcbc no stretch ends on a final b.
  for (const auto& c : cases) EXPECT_EQ(WildcardMatch(c.name, c.wildcard), c.match) << c.name << " ~ " << c.wildcard;
}

TEST(ListFiles, OrdinaryVisibleMatchingFilesInWindowsOrder) {
  TempDir tmp;
  for (const char* n : {"b.dds", "A.DDS", "_c.dds", "z.txt", ".hidden.dds"}) WriteText(tmp / n, n);
  fs::create_directories(tmp / "folder.dds");
  // A link to a file is listed like a file, while the dangling link and the folder with a matching
  // name are left out.
  fs::create_symlink(tmp / "b.dds", tmp / "link.dds");
  fs::create_symlink(tmp / "missing", tmp / "dangling.dds");

  // The underscore (0x5F) sorts after upper-case letters but before lower-case ones. Its place
  // after link.dds therefore fits a comparison in upper case; in lower case _c.dds would come
  // first.
  EXPECT_EQ(ListFiles(tmp.path(), "*.dds"), (std::vector<std::string>{"A.DDS", "b.dds", "link.dds", "_c.dds"}));
  // With one argument, the last part of the path is the wildcard.
  EXPECT_EQ(ListFiles(tmp / "*.TXT"), std::vector<std::string>{"z.txt"});
  EXPECT_TRUE(ListFiles(tmp / "missing", "*.*").empty());
  EXPECT_EQ(ListFolders(tmp.path()), std::vector<std::string>{"folder.dds"});
}

TEST(CopyFileTo, CopiesReplacesOrRefusesAndLeavesNoTemporaries) {
  TempDir tmp;
  WriteText(tmp / "src", "new bytes");
  ::chmod((tmp / "src").c_str(), 0640);
  WriteText(tmp / "old", "old");

  // The third argument decides about an existing target: true refuses and leaves it alone, false
  // replaces it.
  EXPECT_TRUE(CopyFileTo(tmp / "src", tmp / "fresh", true));
  EXPECT_EQ(ReadText(tmp / "fresh"), "new bytes");
  // The source has mode 0640, which a new file would not get under the common umask 022 (that
  // gives 0644), so equality shows that the mode was carried over.
  EXPECT_EQ(fs::status(tmp / "fresh").permissions(), fs::status(tmp / "src").permissions());

  EXPECT_FALSE(CopyFileTo(tmp / "src", tmp / "old", true));
  EXPECT_EQ(ReadText(tmp / "old"), "old");
  EXPECT_TRUE(CopyFileTo(tmp / "src", tmp / "old", false));
  EXPECT_EQ(ReadText(tmp / "old"), "new bytes");

  EXPECT_FALSE(CopyFileTo(tmp / "missing", tmp / "x", false));
  fs::create_directories(tmp / "dir");
  EXPECT_FALSE(CopyFileTo(tmp / "dir", tmp / "y", false));
  EXPECT_FALSE(CopyFileTo(tmp / "src", tmp / "no-such-dir" / "z", false));
  // Copying a file onto itself succeeds and must keep its content; opening the target for writing
  // first would empty the source.
  EXPECT_TRUE(CopyFileTo(tmp / "src", tmp / "src", false));
  EXPECT_EQ(ReadText(tmp / "src"), "new bytes");

  // The complete list shows that the refused copies left neither x nor y nor a temporary name.
  EXPECT_EQ(Entries(tmp.path()), (std::vector<std::string>{"dir", "fresh", "old", "src"}));
}

TEST(MoveFileTo, RenamesButNeverReplaces) {
  TempDir tmp;
  WriteText(tmp / "a", "A");
  WriteText(tmp / "b", "B");
  // A plain POSIX rename would silently replace b, so both contents are checked after the refusal.
  EXPECT_FALSE(MoveFileTo(tmp / "a", tmp / "b"));
  EXPECT_EQ(ReadText(tmp / "a"), "A");
  EXPECT_EQ(ReadText(tmp / "b"), "B");
  EXPECT_TRUE(MoveFileTo(tmp / "a", tmp / "c"));
  EXPECT_FALSE(FileExists(tmp / "a"));
  EXPECT_EQ(ReadText(tmp / "c"), "A");
  EXPECT_FALSE(MoveFileTo(tmp / "a", tmp / "d"));

  fs::create_directories(tmp / "dir" / "sub");
  EXPECT_TRUE(MoveFileTo(tmp / "dir", tmp / "done"));
  EXPECT_TRUE(DirectoryExists(tmp / "done" / "sub"));
}

// A rename cannot cross file systems, so here the move has to copy the file and then delete the
// source.
TEST(MoveFileTo, CopiesAndDeletesAcrossFileSystems) {
  TempDir tmp;
  const fs::path other = fs::path("/dev/shm") / ("tessaret-move-" + std::to_string(::getpid()));
  struct stat a {}, b {};
  // Equal device numbers mean a single file system, where a plain rename would do and this test
  // would prove nothing.
  if (::stat("/dev/shm", &b) != 0 || ::stat(tmp.path().c_str(), &a) != 0 || a.st_dev == b.st_dev)
    GTEST_SKIP() << "no second file system at hand";
  WriteText(tmp / "tile.hgt", "tile");
  ASSERT_TRUE(MoveFileTo(tmp / "tile.hgt", other));
  EXPECT_FALSE(FileExists(tmp / "tile.hgt"));
  EXPECT_EQ(ReadText(other), "tile");
  // This file lies outside the temporary folder, so it is removed by hand.
  fs::remove(other);
}

TEST(DeleteFiles, FilesOnlyAndFoldersAsTheProgramRemovesThem) {
  TempDir tmp;
  WriteText(tmp / "f", "x");
  fs::create_directories(tmp / "d");
  EXPECT_TRUE(DeleteFileAt(tmp / "f"));
  EXPECT_FALSE(DeleteFileAt(tmp / "f"));
  EXPECT_FALSE(DeleteFileAt(tmp / "d"));
  EXPECT_TRUE(DirectoryExists(tmp / "d"));

  // Read-only files go; the folder goes with them.
  const fs::path textures = tmp / "texture";
  WriteText(textures / "1.dds", "1");
  // On Linux, removing a file depends on the permissions of its folder, so the read-only mode set
  // next need not block it.
  WriteText(textures / "2.DDS", "2");
  ::chmod((textures / "2.DDS").c_str(), 0444);
  EXPECT_TRUE(DeleteFolder(textures));
  EXPECT_FALSE(fs::exists(textures));

  // Hidden files and sub-folders are not listed, so they and the folder stay.
  WriteText(textures / "1.dds", "1");
  WriteText(textures / ".keep", "k");
  WriteText(tmp / "other" / "sub" / "x.dds", "x");
  EXPECT_FALSE(DeleteFolder(textures));
  // The call returned false, yet 1.dds is gone: a failed DeleteFolder does not restore what it has
  // already deleted.
  EXPECT_EQ(Entries(textures), std::vector<std::string>{".keep"});
  EXPECT_FALSE(DeleteFolder(tmp / "other"));
  EXPECT_TRUE(FileExists(tmp / "other" / "sub" / "x.dds"));

  // Missing parent folders are created along the way.
  EXPECT_TRUE(CreateFolder(tmp / "p" / "q" / "r"));
  EXPECT_TRUE(DirectoryExists(tmp / "p" / "q" / "r"));
  WriteText(tmp / "f2", "");  // a file stands in the way
  EXPECT_FALSE(CreateFolder(tmp / "f2" / "x"));
}

}  // namespace
}  // namespace tessaret
