// What `COMMAND --help` tells of every command of the workbench.
#include <gtest/gtest.h>

#include <map>
#include <string>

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

// Every command has a short plain line of what it does, each its own, and
// --help opens with it.
TEST(CommandHelp, EveryCommandHasAOneLineDescriptionOpeningItsHelp) {
  std::map<std::string, std::string> seen;
  for (const Operation& op : AllOperations()) {
    const std::string& d = op.description;
    EXPECT_FALSE(d.empty()) << op.command << " has no description";
    EXPECT_LE(d.size(), 70u) << op.command << ": " << d;
    EXPECT_EQ(d.find_first_of("\n\r\t"), std::string::npos) << op.command << ": " << d;
    EXPECT_FALSE(!d.empty() && (d.front() == ' ' || d.back() == ' ' || d.back() == '.')) << op.command << ": " << d;
    EXPECT_TRUE(seen.emplace(d, op.command).second) << op.command << " and " << seen[d] << " share: " << d;
    const std::string help = CommandHelp(op, NumberFormat{});
    EXPECT_EQ(help.substr(0, help.find('\n')).rfind(op.command + " — " + d + "; \"" + op.caption + "\"", 0), 0u)
        << help;
  }
}

}  // namespace
}  // namespace tessaret
