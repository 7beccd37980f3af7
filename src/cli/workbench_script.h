// The workbench's command calls: "cmd --a=1 + cmd2" on the command line, or
// one call per line of a script file.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tessaret {

struct CommandCall {
  std::string command;
  std::map<std::string, std::string> params;  // --name=value; --name alone is "true"
  bool help = false;                          // COMMAND --help
};

// Splits words into calls at "+". UsageError on a word that is not --name[=value].
std::vector<CommandCall> SplitCommandCalls(const std::vector<std::string>& words);
// Words of one script line: blanks separate, double quotes group, '#' outside quotes ends the line.
std::vector<std::string> SplitScriptLine(const std::string& line);
// One call per non-empty line; FileError when the file cannot be read,
// UsageError naming the file and line for a line that is not a call.
std::vector<CommandCall> ReadScript(const std::string& path);

}  // namespace tessaret
