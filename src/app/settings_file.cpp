#include "app/settings_file.h"

#include <cstdlib>
#include <system_error>

#include "core/errors.h"
#include "core/file_io.h"
#include "platform/ascii_case.h"

namespace tessaret {

namespace fs = std::filesystem;

namespace {

// Keys of [settings]; each becomes the command-line setting of its name.
constexpr const char* kValueKeys[] = {"exe-dir", "wine-prefix", "registry", "hitiles-dir"};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A value may stand in double quotes, so that its spaces are kept visibly.
std::string Unquote(const std::string& v) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
  return v;
}

// "~" and "~/…" stand for the home folder, as in a shell; without HOME they
// stay as written (and are then refused as folders that do not exist).
std::string ExpandHome(const std::string& v) {
  if (v != "~" && v.rfind("~/", 0) != 0) return v;
  const char* home = std::getenv("HOME");
  if (!home || !*home) return v;
  return std::string(home) + v.substr(1);
}

std::string SettingsArgument(const std::string& key, const std::string& value) {
  for (const char* k : kValueKeys)
    if (key == k) return "--" + key + "=" + value;
  if (key == "no-wait") {
    if (value == "true") return "--no-wait";
    if (value == "false") return {};
    throw UsageError("no-wait takes true or false, not '" + value + "'");
  }
  std::string known;
  for (const char* k : kValueKeys) known += std::string(k) + ", ";
  throw UsageError("unknown setting '" + key + "' (known: " + known + "no-wait)");
}

// The command-line form of one key=value line of `section`; empty for a
// setting that adds nothing.
std::string EntryArgument(const std::string& section, const std::string& key, const std::string& value) {
  if (value.empty()) throw UsageError(key + " has no value");
  if (section == "drives") {
    const bool letter = (key.size() == 1 || (key.size() == 2 && key[1] == ':')) && IsLetter(key[0]);
    if (!letter) throw UsageError("'" + key + "' is not a drive letter (a to z)");
    return "--drive=" + key.substr(0, 1) + ":=" + value;
  }
  if (section == "settings") return SettingsArgument(key, value);
  throw UsageError("'" + key + "=' stands before any section; expected [drives] or [settings] first");
}

}  // namespace

fs::path SettingsFilePath() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return fs::path(xdg) / "tessaret/settings.ini";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".config/tessaret/settings.ini";
  return {};
}

SettingsFile ReadSettingsFile(const fs::path& path) {
  SettingsFile file;
  file.path = path;
  std::error_code ec;
  if (path.empty() || !fs::exists(fs::status(path, ec))) return file;
  file.found = true;
  // Far more than any settings file needs; a larger one is no settings file.
  const std::vector<std::string> lines = ReadTextFileLines(path, 1 << 20);
  std::string section;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int lineNo = static_cast<int>(i + 1);
    try {
      const std::string line = Trim(lines[i]);
      if (line.empty() || line[0] == ';' || line[0] == '#') continue;
      if (line.front() == '[') {
        if (line.back() != ']') throw UsageError("a section header must end with ']': " + line);
        section = ToAsciiLower(Trim(line.substr(1, line.size() - 2)));
        if (section != "drives" && section != "settings")
          throw UsageError("unknown section [" + section + "] (known: [drives], [settings])");
        continue;
      }
      const auto eq = line.find('=');
      if (eq == std::string::npos) throw UsageError("expected key=value, not '" + line + "'");
      const std::string arg =
          EntryArgument(section, ToAsciiLower(Trim(line.substr(0, eq))),
                        ExpandHome(Unquote(Trim(line.substr(eq + 1)))));
      if (!arg.empty()) file.entries.push_back({arg, lineNo});
    } catch (const UsageError& e) {
      throw UsageError(path.string() + ", line " + std::to_string(lineNo) + ": " + e.what());
    }
  }
  return file;
}

}  // namespace tessaret
