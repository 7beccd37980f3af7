#include "cli/workbench_script.h"

#include "core/errors.h"
#include "core/file_io.h"

namespace tessaret {

std::vector<CommandCall> SplitCommandCalls(const std::vector<std::string>& words) {
  std::vector<CommandCall> calls;
  bool expectCommand = true;
  for (const std::string& w : words) {
    if (w == "+") {
      if (expectCommand) throw UsageError("'+' must stand between two commands");
      expectCommand = true;
      continue;
    }
    if (expectCommand) {
      if (w.rfind("--", 0) == 0) throw UsageError("expected a command before " + w);
      calls.push_back({w, {}, false});
      expectCommand = false;
      continue;
    }
    if (w == "--help" || w == "-h") {
      calls.back().help = true;
      continue;
    }
    if (w.rfind("--", 0) != 0 || w.size() < 3)
      throw UsageError(calls.back().command + ": expected --name=value, not '" + w + "'");
    const auto eq = w.find('=');
    const std::string name = w.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    calls.back().params[name] = eq == std::string::npos ? "true" : w.substr(eq + 1);
  }
  if (!calls.empty() && expectCommand) throw UsageError("a command must follow the last '+'");
  return calls;
}

std::vector<std::string> SplitScriptLine(const std::string& line) {
  std::vector<std::string> words;
  std::string cur;
  bool inQuotes = false, have = false;
  for (char c : line) {
    if (c == '"') {
      inQuotes = !inQuotes;
      have = true;
    } else if (!inQuotes && c == '#') {
      break;
    } else if (!inQuotes && (c == ' ' || c == '\t')) {
      if (have) words.push_back(cur);
      cur.clear();
      have = false;
    } else {
      cur += c;
      have = true;
    }
  }
  if (inQuotes) throw UsageError("unclosed quote in script line: " + line);
  if (have) words.push_back(cur);
  return words;
}

std::vector<CommandCall> ReadScript(const std::string& path) {
  std::vector<CommandCall> calls;
  for (const std::string& line : ReadLines(path)) {
    const auto words = SplitScriptLine(line);
    if (words.empty()) continue;
    for (auto& c : SplitCommandCalls(words)) calls.push_back(std::move(c));
  }
  return calls;
}

}  // namespace tessaret
