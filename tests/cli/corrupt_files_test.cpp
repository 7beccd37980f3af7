// Damaged workbench scripts and settings files: a clear error naming the
// file (and the line), never a crash, for any bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/command_line.h"
#include "cli/settings_file.h"
#include "cli/workbench_script.h"
#include "core/errors.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

using testing::TempDir;
using testing::WriteText;

// The folder with a file's name covers a path that exists but cannot be read as text, which may
// fail at a later step than a missing file.
TEST(CorruptScript, UnreadableScriptsAreFileErrorsNamingThem) {
  TempDir dir;
  std::filesystem::create_directories(dir / "folder.txt");
  for (const char* name : {"missing.txt", "folder.txt"}) {
    const std::string path = (dir / name).string();
    try {
      ReadScript(path);
      ADD_FAILURE() << name;
    } catch (const FileError& e) {
      EXPECT_EQ(e.path(), path);
    }
  }
}

// An array rather than a pointer, so that sizeof knows the length past the embedded NUL. The users
// subtract 1 for the terminator the compiler adds.
constexpr char kNulLine[] = "a\0b --x=1\nc value\n";
constexpr char kOddBytes[] = "\xff\xfe\0cmd\t--a=\x01\x02 # rest\n\n\n";

TEST(CorruptScript, BadLinesNameTheScriptAndTheLine) {
  struct Case {
    std::string text, line;
  } cases[] = {
      {"load-250m\r\nsave-250m --name=\"open\r\n", "line 2: unclosed quote"},
      {"load-250m\r\r+\r", "line 3: "},
      {"# fine\n--y-end=4 remove-lines\n", "line 2: expected a command before --y-end=4"},
      {std::string(kNulLine, sizeof kNulLine - 1), "line 2: c: expected --name=value, not 'value'"},
  };
  TempDir dir;
  const std::string path = (dir / "run.txt").string();
  for (const Case& c : cases) {
    // ADD_FAILURE below has no text of its own; the trace tells which case failed.
    SCOPED_TRACE(c.line);
    WriteText(path, c.text);
    try {
      ReadScript(path);
      ADD_FAILURE();
    } catch (const UsageError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(path + ", " + c.line, 0), 0u) << e.what();
    }
  }
}

// The tab separates words, the text from # on is dropped, and the blank lines add no call, so a
// single command remains.
TEST(CorruptScript, AnyBytesOutsideQuotesAreWordsOfTheirLine) {
  TempDir dir;
  const std::string path = (dir / "run.txt").string();
  WriteText(path, std::string(kOddBytes, sizeof kOddBytes - 1));
  const auto calls = ReadScript(path);
  ASSERT_EQ(calls.size(), 1u);
  // The explicit length 6 keeps the NUL: two high bytes, the NUL and the three letters of "cmd".
  EXPECT_EQ(calls[0].command, std::string("\xff\xfe\0cmd", 6));
  EXPECT_EQ(calls[0].params.at("a"), "\x01\x02");
}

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
      // Made anew for each case, so nothing an earlier case set before its error carries over.
      Session session;
      TerminalOptions terminal;
      std::vector<std::pair<std::string, std::string>> dialogs;
      // Either the reading or the applying may throw. The test accepts both, but the message must
      // begin with the file and line even when the fault shows only on applying, as with a folder
      // that does not exist.
      ApplySettingsFile(ReadSettingsFile(path), session, terminal, dialogs);
      ADD_FAILURE();
    } catch (const UsageError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(path + ", " + c.error, 0), 0u) << e.what();
    }
  }
}

// A folder stands where the file should be, so the path exists but has no text to read. The error
// must carry the path exactly as given.
TEST(CorruptSettingsFile, AnUnreadableFileIsAFileErrorNamingIt) {
  TempDir dir;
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
