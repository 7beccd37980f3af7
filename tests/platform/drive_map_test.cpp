/*
 * Checks path translation between Windows and native form, in both directions, on a throwaway Wine
 * prefix. The fixture builds folders and drive links first and reads the map last, so its tests
 * start with drives c and z. They may add files later, since names are matched against the disk at
 * the time of the call. The tests for an empty map and for the text of a drive setting need no
 * prefix and stand outside the fixture.
 */
#include "platform/drive_map.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/errors.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteText;

// A Wine-style prefix with the theater's folders in mixed case.
class DriveMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The root is freed of symbolic links, so that expected paths built from it compare equal to
    // results in which links were resolved.
    root = fs::canonical(tmp.path());
    prefix = root / "prefix";
    driveC = prefix / "drive_c";
    WriteText(driveC / "Falcon" / "Balkans" / "TerrData" / "terrain" / "THEATER.O2", "o2");
    fs::create_directories(prefix / "dosdevices");
    // The relative target counts from dosdevices, not from the current folder, so c: leads to
    // prefix/drive_c.
    fs::create_symlink("../drive_c", prefix / "dosdevices" / "c:");
    fs::create_symlink("/", prefix / "dosdevices" / "z:");
    fs::create_symlink("/dev/null", prefix / "dosdevices" / "c::");  // raw device, not a drive
    fs::create_symlink("/dev/null", prefix / "dosdevices" / "com1");
    map = DriveMap::FromWinePrefix(prefix);
  }
  TempDir tmp;
  fs::path root, prefix, driveC;
  DriveMap map;
};

TEST_F(DriveMapTest, ReadsOnlyDriveLinksOfThePrefix) {
  // Four links were made, but only a single letter with one colon counts as a drive, so c:: and
  // com1 drop out.
  ASSERT_EQ(map.drives().size(), 2u);
  EXPECT_EQ(map.drives().at('c'), driveC);
  EXPECT_EQ(map.drives().at('z'), fs::path("/"));
  EXPECT_TRUE(map.has('C'));
  EXPECT_FALSE(map.has('d'));
  EXPECT_TRUE(DriveMap::FromWinePrefix(root / "no-such-prefix").drives().empty());
}

TEST_F(DriveMapTest, WindowsPathsBecomeNativePathsWithExistingCaseMatched) {
  const fs::path terrain = driveC / "Falcon" / "Balkans" / "TerrData" / "terrain";
  struct Case {
    std::string windows;
    fs::path native;
  } cases[] = {
      {"C:\\Falcon\\Balkans\\TerrData\\terrain\\THEATER.O2", terrain / "THEATER.O2"},
      {"c:\\FALCON\\balkans\\terrdata\\TERRAIN\\theater.o2", terrain / "THEATER.O2"},
      {"C:\\falcon\\balkans\\terrdata\\terrain\\New File.L0", terrain / "New File.L0"},  // new: case as given
      {"C:\\falcon\\NewDir\\Sub\\x.TXT", driveC / "Falcon" / "NewDir" / "Sub" / "x.TXT"},
      {"C:\\Falcon\\.\\nothing\\..\\balkans\\", driveC / "Falcon" / "Balkans"},
      {"C:\\..\\..\\falcon", driveC / "Falcon"},  // never above the drive
      {"C:", driveC},
      {"C:\\", driveC},
      {"C:/falcon//balkans", driveC / "Falcon" / "Balkans"},
      {"Q:\\data\\x.hgt", fs::path("/dev/null/unmapped-drive-q/data/x.hgt")},
      {(prefix / "DRIVE_C" / "falcon").string(), driveC / "Falcon"},  // native path: case matched only
      {"", fs::path()},
  };
  // Once a part of the path has no match on disk, the rest keeps the case given, as in
  // NewDir\Sub\x.TXT. The parts . and .. are worked out on the text: "nothing" does not exist, yet
  // the .. after it cancels it, and balkans then matches Balkans.
  for (const auto& c : cases) EXPECT_EQ(map.native(c.windows), c.native) << c.windows;
}

TEST_F(DriveMapTest, AnUnmappedDriveIsNamedAndItsPathCanNeverBeCreated) {
  // The answer is the lower-case letter, or 0 both for a mapped drive and for a path that names no
  // drive.
  EXPECT_EQ(map.unmappedDrive("H:\\wip\\x"), 'h');
  EXPECT_EQ(map.unmappedDrive("q:"), 'q');
  EXPECT_EQ(map.unmappedDrive("c:\\falcon"), 0);
  EXPECT_EQ(map.unmappedDrive("/data/x"), 0);
  EXPECT_EQ(map.unmappedDrive("rel\\x"), 0);
  EXPECT_NE(UnmappedDriveText('H').find("drive H:, which is not mapped: map it with --drive=h:=DIR or a line h=DIR under "
                                        "[drives]"),
            std::string::npos);
  // Even a user allowed to write anywhere cannot make this folder.
  std::error_code ec;
  // native() puts H: below /dev/null, which is a device and not a folder, so creation fails
  // whatever the permissions are.
  fs::create_directories(map.native("H:\\wip\\SrtmDev\\out"), ec);
  EXPECT_TRUE(ec);
  EXPECT_FALSE(fs::exists(map.native("H:\\wip")));
}

TEST_F(DriveMapTest, RelativePathsAreTakenFromTheCurrentFolder) {
  const fs::path here = fs::current_path();
  // The current folder belongs to the whole process, so it is put back at the end; otherwise later
  // tests would run inside a folder of this one.
  fs::current_path(driveC / "Falcon" / "Balkans");
  EXPECT_EQ(map.native("..\\x.hgt"), driveC / "Falcon" / "x.hgt");
  EXPECT_EQ(map.native("terrdata/TERRAIN"), driveC / "Falcon" / "Balkans" / "TerrData" / "terrain");
  EXPECT_EQ(map.native("out.png"), driveC / "Falcon" / "Balkans" / "out.png");
  fs::current_path(here);
}

TEST_F(DriveMapTest, ExactNameWinsOverOtherCasesThenByteOrder) {
  // The three names differ only in case, so this needs a file system that tells cases apart. Abc
  // has no exact match, and ABC comes first in byte order because capitals sort before small
  // letters.
  WriteText(driveC / "abc", "1");
  WriteText(driveC / "ABC", "2");
  WriteText(driveC / "aBc", "3");
  EXPECT_EQ(map.native("C:\\abc"), driveC / "abc");
  EXPECT_EQ(map.native("C:\\aBc"), driveC / "aBc");
  EXPECT_EQ(map.native("C:\\Abc"), driveC / "ABC");
  EXPECT_EQ(MatchCase(driveC / "ABc"), driveC / "ABC");
}

TEST_F(DriveMapTest, NativePathsMapBackThroughTheLongestDrive) {
  // D: now lies inside C:, so Falcon/x.exe fits c, d and z, and the deepest folder must win.
  map.add('D', driveC / "Falcon");
  WriteText(root / "elsewhere" / "f.txt", "x");
  fs::create_symlink(driveC, root / "link-to-c");
  struct Case {
    fs::path native;
    std::string windows;
  } cases[] = {
      {driveC / "Falcon" / "x.exe", "D:\\x.exe"},
      {driveC / "Other" / "y", "C:\\Other\\y"},
      {driveC, "C:\\"},
      {driveC / "Other" / "", "C:\\Other"},
      {root / "link-to-c" / "Other", "C:\\Other"},  // through a link to the drive
      {root / "elsewhere" / "f.txt", "Z:" + (root / "elsewhere" / "f.txt").string()},
  };
  for (auto& c : cases) {
    // The expected Z: path was built from a native string, so its slashes are turned here before
    // comparing.
    for (char& ch : c.windows)
      if (ch == '/') ch = '\\';
    EXPECT_EQ(map.windows(c.native), c.windows) << c.native;
  }
  // And back again.
  const fs::path o2 = driveC / "Falcon" / "Balkans" / "TerrData" / "terrain" / "THEATER.O2";
  // The way out goes through D:, as D:\Balkans\TerrData\terrain\THEATER.O2, so the way back tests
  // the added drive too.
  EXPECT_EQ(map.native(map.windows(o2)), o2);
}

TEST(DriveMapNoDrives, PathUnderNoDriveGetsTheWholeFileSystemDrive) {
  DriveMap empty;
  EXPECT_EQ(empty.windows("/data/srtm/N45E012.hgt"), "Z:\\data\\srtm\\N45E012.hgt");
}

TEST(DriveSetting, ParsesLetterAndFolderAndRefusesBadOnes) {
  TempDir tmp;
  const fs::path dir = fs::canonical(tmp.path());
  EXPECT_EQ(ParseDriveSetting("H:=" + dir.string()), std::make_pair('h', dir));
  EXPECT_EQ(ParseDriveSetting("h=" + dir.string() + "/"), std::make_pair('h', dir));

  struct Bad {
    std::string value, message;
  } bad[] = {
      {"h:=", "--drive=h:=: no folder given for drive H:"},
      {"h:", "--drive=h:: expected a drive letter and a folder, as in --drive=h:=/data"},
      {"hh:=/tmp", "--drive=hh:=/tmp: expected a drive letter and a folder, as in --drive=h:=/data"},
      {"1:=/tmp", "--drive=1:=/tmp: expected a drive letter and a folder, as in --drive=h:=/data"},
      {"h:=" + (dir / "missing").string(),
       "--drive=h:=" + (dir / "missing").string() + ": the folder \"" + (dir / "missing").string() +
           "\" does not exist"},
  };
  for (const auto& b : bad) {
    try {
      ParseDriveSetting(b.value);
      // Without this line a bad setting that is accepted would pass unnoticed, as the message is
      // compared only in the catch.
      ADD_FAILURE() << b.value;
    } catch (const UsageError& e) {
      EXPECT_EQ(std::string(e.what()), b.message);
    }
  }
  DriveMap m;
  // add() checks the letter and the folder itself, so drives that do not come through
  // ParseDriveSetting are held to these rules too.
  EXPECT_THROW(m.add('1', dir), UsageError);
  EXPECT_THROW(m.add('x', fs::path()), UsageError);
}

}  // namespace
}  // namespace tessaret
