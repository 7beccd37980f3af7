// What `COMMAND --help` tells of every command of the workbench.
#include <gtest/gtest.h>

#include "workbench/operation.h"
#include "workbench/operation_table.h"

namespace tessaret {
namespace {

TEST(CommandHelp, DriveLettersOfWindowsPathsAreFound) {
  const struct {
    const char* text;
    std::vector<char> letters;
  } cases[] = {
      {"SRTMPath (\"E:\\WIP\\SrtmDev\\SRTM\\data fixed\\\")", {'E'}},
      {"h:\\wip\\SrtmDev\\GSHHS\\littleendian.b and F:\\theater\\terrain\\theater.l0, E:\\x, e:\\y", {'H', 'F', 'E'}},
      {"ExeDir + \"theater\\theater.250\"", {}},
      {"a ratio 3:\\ or AB:\\x", {}},
      {"C:", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(DriveLetters(c.text), c.letters) << c.text;
}

// A command whose default paths lie on a drive letter says that the letter
// needs a mapping; the others do not mention it.
TEST(CommandHelp, EveryDefaultPathOnADriveLetterSaysItNeedsAMapping) {
  for (const Operation& op : AllOperations()) {
    std::string defaults = op.files;
    for (const auto& p : op.params) defaults += " " + p.defaultValue + " " + p.help;
    const std::vector<char> letters = DriveLetters(defaults);
    const std::string help = CommandHelp(op, NumberFormat{});
    const auto at = help.find("mapped to a folder: --drive=");
    EXPECT_EQ(at != std::string::npos, !letters.empty()) << help;
    for (char c : letters) EXPECT_NE(help.find(std::string(1, c) + ":"), std::string::npos) << help;
  }
}

// Every command says what it reads and writes, or that it works in memory.
TEST(CommandHelp, EveryCommandNamesTheFilesItReadsAndWrites) {
  for (const Operation& op : AllOperations()) {
    EXPECT_FALSE(op.files.empty()) << op.command << " says nothing of its files";
    const std::string help = CommandHelp(op, NumberFormat{});
    EXPECT_TRUE(help.find("reads") != std::string::npos || help.find("writes") != std::string::npos) << help;
  }
}

}  // namespace
}  // namespace tessaret
