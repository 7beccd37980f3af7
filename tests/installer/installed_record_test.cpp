/*
 * Checks that the record of installed level files and backup sizes survives a trip to disk, and
 * that a bad one is turned down. The first test sends a record through WriteInstalledRecord and
 * ReadInstalledRecord in a temporary folder. The second feeds bad text to ParseInstalledRecord,
 * which throws a FileError, and then puts unusable things at the record's name, for which
 * ReadInstalledRecord logs the reason and returns nothing.
 */
#include "installer/installed_record.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;

TEST(InstalledRecord, WhatIsWrittenReadsBackAndAFileOfItsLevelsMatches) {
  testing::TempDir dir;
  testing::WriteText(dir / "THEATER.L0", "level zero");
  InstalledRecord record;
  record.installed["THEATER.L0"] = FingerprintOf(dir / "THEATER.L0");
  // No THEATER.L5 exists in the folder, so an entry does not need its file to be written or read.
  // The hash has its top bit set and fills 64 bits, so a signed or shorter conversion on the way
  // would show.
  record.installed["THEATER.L5"] = {7, 0xFEDCBA9876543210ull};
  record.backupSizes["backupTHEATER.L0"] = 12;
  WriteInstalledRecord(dir.path(), record);
  RecordingFeedback fb;
  const auto back = ReadInstalledRecord(dir.path(), fb);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->installed, record.installed);
  EXPECT_EQ(back->backupSizes, record.backupSizes);
  EXPECT_EQ(back->installed.at("THEATER.L0").size, 10u);
  // This text is 10 bytes long like "level zero", so the sizes agree and only the hash can tell
  // the two files apart.
  testing::WriteText(dir / "THEATER.L0", "level 0ero");
  EXPECT_NE(FingerprintOf(dir / "THEATER.L0"), record.installed["THEATER.L0"]);
  // A missing record is an ordinary state: the read gives nothing and logs nothing, unlike the
  // refusals in the next test.
  RemoveInstalledRecord(dir.path());
  EXPECT_FALSE(ReadInstalledRecord(dir.path(), fb));
  EXPECT_TRUE(fb.logLines().empty());
}

// A record that is not one of ours is refused with its line and why, and a
// run then judges the level files without it (logged).
TEST(InstalledRecord, DamagedRecordsAreRefusedWithTheLineAndCountAsNone) {
  const std::string head = "[installed]\r\n";
  struct Case {
    const char* name;
    std::string text;
    const char* why;
  } cases[] = {
      {"line before a section", "THEATER.L0=1 2\r\n", "line 1 is not a name and its value in a section"},
      {"unknown level", head + "THEATER.L6=1 2\r\n", "line 2 is not a level file"},
      {"other file", head + "../THEATER.L0=1 2\r\n", "line 2 is not a level file"},
      {"no hash", head + "THEATER.L0=12\r\n", "line 2 is not a level file"},
      {"hash not hex", head + "THEATER.L0=12 xyz\r\n", "line 2 is not a level file"},
      {"size too long", head + "THEATER.L0=123456789012345678901 1\r\n", "line 2 is not a level file"},
      {"twice", head + "THEATER.L0=1 2\r\nTHEATER.L0=1 2\r\n", "line 3 names THEATER.L0 a second time"},
      {"backup of no level", "[backups]\r\nTHEATER.L0=5\r\n", "line 2 is not a backup with its size"},
      {"negative size", "[backups]\r\nbackupTHEATER.L0=-5\r\n", "line 2 is not a backup with its size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ParseInstalledRecord(c.text, "record");
      ADD_FAILURE() << "accepted";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
  }
  testing::TempDir dir;
  RecordingFeedback fb;
  fs::create_directory(dir / kInstalledRecordName);
  EXPECT_FALSE(ReadInstalledRecord(dir.path(), fb));
  testing::WriteText(dir / "big", std::string(5000, 'x'));
  fs::remove(dir / kInstalledRecordName);
  fs::rename(dir / "big", dir / kInstalledRecordName);
  EXPECT_FALSE(ReadInstalledRecord(dir.path(), fb));
  // Both refusals went to the same feedback, so the folder's line comes first and the big file's
  // second.
  ASSERT_EQ(fb.logLines().size(), 2u);
  EXPECT_NE(fb.logLines()[0].find("it is a folder, not an ordinary file"), std::string::npos) << fb.logLines()[0];
  EXPECT_NE(fb.logLines()[1].find("it holds 5000 bytes, more than the 4096"), std::string::npos) << fb.logLines()[1];
  EXPECT_NE(fb.logLines()[1].find("the level files are judged without it"), std::string::npos);
}

}  // namespace
}  // namespace tessaret
