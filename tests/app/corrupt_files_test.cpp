// Damaged settings files: a clear error naming the file and the line, never
// a crash, for any bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/settings.h"
#include "app/settings_file.h"
#include "core/errors.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

using testing::TempDir;
using testing::WriteText;

// The zero byte sits inside the key, so the text must be built with its length. sizeof also counts
// the literal's closing zero, hence the - 1 in the case below. A string made from the pointer
// alone would end after "exe-dir".
constexpr char kNulKey[] = "[settings]\nexe-dir\0=x\n";

TEST(CorruptSettingsFile, BadLinesNameTheFileAndTheLine) {
  struct Case {
    std::string text, error;
  } cases[] = {
      {"h=/data\n", "line 1: 'h=' stands before any section"},
      {"[drives]\n\n[settings\n", "line 3: a section header must end with ']'"},
      {"[paths]\n", "line 1: unknown section [paths]"},
      {"[drives]\nh /data\n", "line 2: expected key=value, not 'h /data'"},
      {"[drives]\nhh=/data\n", "line 2: 'hh' is not a drive letter"},
      {"[drives]\n1=/data\n", "line 2: '1' is not a drive letter"},
      {"[drives]\nh=\n", "line 2: h has no value"},
      {"[drives]\nh=/no/such/folder\n", "line 2: --drive=h:=/no/such/folder: the folder \"/no/such/folder\" does not exist"},
      {"[settings]\r\nwine-prefx=/p\r\n", "line 2: unknown setting 'wine-prefx'"},
      {"[settings]\nno-wait=maybe\n", "line 2: no-wait takes true or false"},
      {std::string(kNulKey, sizeof kNulKey - 1), "line 2: unknown setting"},
  };
  TempDir dir;
  const std::string path = (dir / "settings.ini").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    WriteText(path, c.text);
    try {
      Session session;
      FrontEndSettings settings;
      // Reading and applying share one try block, so the error counts whichever step raises it.
      ApplySettingsFile(ReadSettingsFile(path), session, settings);
      ADD_FAILURE();
    } catch (const UsageError& e) {
      // rfind from position 0 returns 0 only if the message begins with the path, a comma and the
      // expected text, so a case may list just the opening of a longer message.
      EXPECT_EQ(std::string(e.what()).rfind(path + ", " + c.error, 0), 0u) << e.what();
    }
  }
}

TEST(CorruptSettingsFile, AnUnreadableFileIsAFileErrorNamingIt) {
  TempDir dir;
  // A folder at the file's path cannot be read as text, even by a user whom permission bits would
  // not stop.
  std::filesystem::create_directories(dir / "settings.ini");
  try {
    ReadSettingsFile(dir / "settings.ini");
    ADD_FAILURE();
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), (dir / "settings.ini").string());
  }
}

}  // namespace
}  // namespace tessaret
