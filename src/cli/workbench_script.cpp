/*
 * Turns text into command calls. ReadScript() passes each line through SplitScriptLine() and then
 * SplitCommandCalls(), which also serves the command line. A script line may therefore hold
 * several calls joined by "+", but a call cannot run on into the next line.
 */
#include "cli/workbench_script.h"

#include "core/errors.h"
#include "core/file_io.h"

namespace tessaret {

std::vector<CommandCall> SplitCommandCalls(const std::vector<std::string>& words) {
  std::vector<CommandCall> calls;
  bool expectCommand = true;
  for (const std::string& w : words) {
    if (w == "+") {
      // Refuses a leading "+" and two in a row; the test after the loop refuses a trailing one.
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
    // The first '=' ends the name, so --a=b=c sets "a" to "b=c". A repeated name keeps its last
    // value.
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
      // Marks a word even if nothing is inside the quotes, so "" gives an empty word. Quotes may
      // also open within a word: --a="x y" is one word.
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
  const std::vector<std::string> lines = ReadLines(path);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A bad line is refused with the script and line number, so that it can
    // be found in a long script.
    try {
      const auto words = SplitScriptLine(lines[i]);
      if (words.empty()) continue;
      for (auto& c : SplitCommandCalls(words)) calls.push_back(std::move(c));
    } catch (const UsageError& e) {
      throw UsageError(path + ", line " + std::to_string(i + 1) + ": " + e.what());
    }
  }
  return calls;
}

}  // namespace tessaret
