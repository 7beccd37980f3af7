// Damaged workbench scripts: a clear error naming the file (and the line),
// never a crash, for any bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/workbench_script.h"
#include "core/errors.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

using testing::TempDir;
using testing::WriteText;

// Covers a path with nothing there and a path that is a folder. Both fail as a whole, so the error
// carries the path and no line.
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

constexpr char kNulLine[] = "a\0b --x=1\nc value\n";
// The command is six bytes with a zero as the third, a tab parts it from its parameter, and '#'
// starts a comment. The empty lines at the end add no calls.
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

TEST(CorruptScript, AnyBytesOutsideQuotesAreWordsOfTheirLine) {
  TempDir dir;
  const std::string path = (dir / "run.txt").string();
  WriteText(path, std::string(kOddBytes, sizeof kOddBytes - 1));
  const auto calls = ReadScript(path);
  ASSERT_EQ(calls.size(), 1u);
  // Given with its length 6, since the literal would otherwise end at the zero byte.
  EXPECT_EQ(calls[0].command, std::string("\xff\xfe\0cmd", 6));
  EXPECT_EQ(calls[0].params.at("a"), "\x01\x02");
}

}  // namespace
}  // namespace tessaret
