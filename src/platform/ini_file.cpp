/*
 * Holds an ini file as a list of sections, each a list of lines, and answers lookups and edits on
 * that list. Parse keeps the raw text of a line beside the key and value cut from it; reads use
 * the cut parts, while text() and save() put out the raw lines, so what was not written to comes
 * back as it stood. Index 0 of the list is reserved for the lines before the first header, and the
 * name searches start at 1. Reads and writes go through the same find and findEntry, so a repeated
 * section or key resolves to its first occurrence for both.
 */
#include "platform/ini_file.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <system_error>

#include "core/errors.h"
#include "core/file_io.h"
#include "platform/ascii_case.h"

namespace tessaret {

namespace {

// Strips blanks and tabs only; text made of nothing else gives an empty string.
std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// Integer text as the runtime's StrToIntDef reads it: optional sign, then
// decimal digits, or hexadecimal after "$" or "0x".
bool ParseInteger(const std::string& text, int& out) {
  std::string s = Trim(text);
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.erase(0, 1);
  }
  int base = 10;
  if (!s.empty() && s[0] == '$') {
    base = 16;
    s.erase(0, 1);
  } else if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.erase(0, 2);
  }
  if (s.empty()) return false;
  // Each character is checked before strtoll sees it, because strtoll would itself accept leading
  // blanks, a second sign or another prefix: "--5" and "- 5" are refused here.
  for (char c : s) {
    const bool digit = base == 10 ? (c >= '0' && c <= '9') : std::isxdigit(static_cast<unsigned char>(c)) != 0;
    if (!digit) return false;
  }
  errno = 0;
  const long long v = std::strtoll(s.c_str(), nullptr, base);
  if (errno == ERANGE) return false;
  const long long signedV = negative ? -v : v;
  if (base == 10 && (signedV < INT_MIN || signedV > INT_MAX)) return false;
  if (base == 16 && v > 0xFFFFFFFFLL) return false;
  // Hexadecimal covers the full 32 bits and wraps into the sign: "$FF" gives 255, "0xFFFFFFFF"
  // gives -1. Decimal must fit an int as it stands.
  out = base == 16 ? static_cast<int>(static_cast<uint32_t>(signedV)) : static_cast<int>(signedV);
  return true;
}

}  // namespace

IniFile IniFile::Parse(const std::string& text) {
  IniFile ini;
  ini.sections_.push_back({});  // lines before the first section
  std::string body = text;
  // Every leading byte-order mark goes (editors sometimes add a second one):
  // text() writes none, so a mark left in the first line would make a saved
  // file read differently.
  while (body.rfind("\xEF\xBB\xBF", 0) == 0) body.erase(0, 3);
  for (const auto& line : SplitLines(body)) {
    const std::string t = Trim(line);
    // The closing bracket must be the last character, so "[A] ; note" opens no section and stays
    // an ordinary line of the current one.
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
      ini.sections_.push_back({Trim(t.substr(1, t.size() - 2)), line, {}});
      continue;
    }
    Entry e{{}, {}, line};
    const auto eq = t.find('=');
    // The first "=" splits the line: "a = b = c" has the key "a" and the value "b = c". Comments
    // and lines starting with "=" keep an empty key, which marks them as text to be kept only.
    if (!t.empty() && t[0] != ';' && t[0] != '#' && eq != std::string::npos && eq > 0) {
      e.key = Trim(t.substr(0, eq));
      e.value = Trim(t.substr(eq + 1));
    }
    ini.sections_.back().entries.push_back(std::move(e));
  }
  return ini;
}

IniFile IniFile::Load(const std::filesystem::path& path) {
  std::error_code ec;
  const auto type = std::filesystem::status(path, ec).type();
  if (type == std::filesystem::file_type::not_found) return IniFile{};
  if (type != std::filesystem::file_type::regular)
    throw FileError("open", path.string(), ec ? ec.message() : "not an ordinary file");
  const auto bytes = ReadFileBytes(path);
  return Parse(std::string(bytes.begin(), bytes.end()));
}

IniFile::Section* IniFile::find(const std::string& name) {
  for (std::size_t i = 1; i < sections_.size(); ++i)
    if (EqualsNoCase(sections_[i].name, name)) return &sections_[i];
  return nullptr;
}

// The cast is only there to share one search; the non-const overload changes nothing itself.
const IniFile::Section* IniFile::find(const std::string& name) const { return const_cast<IniFile*>(this)->find(name); }

IniFile::Entry* IniFile::findEntry(const std::string& section, const std::string& key) {
  Section* s = find(section);
  if (!s) return nullptr;
  for (auto& e : s->entries)
    if (!e.key.empty() && EqualsNoCase(e.key, key)) return &e;
  return nullptr;
}

const IniFile::Entry* IniFile::findEntry(const std::string& section, const std::string& key) const {
  return const_cast<IniFile*>(this)->findEntry(section, key);
}

std::string IniFile::readString(const std::string& section, const std::string& key, const std::string& def) const {
  const Entry* e = findEntry(section, key);
  return e ? e->value : def;
}

int IniFile::readInteger(const std::string& section, const std::string& key, int def) const {
  int v = 0;
  const Entry* e = findEntry(section, key);
  return e && ParseInteger(e->value, v) ? v : def;
}

void IniFile::writeString(const std::string& section, const std::string& key, const std::string& value) {
  const std::string k = Trim(key);
  const std::string line = k + "=" + value;
  if (Entry* e = findEntry(section, k)) {
    // The value is stored trimmed, as Parse would store it, so a read gives the same before saving
    // and after loading again. The line is rebuilt, so "a = 1" becomes "a=2".
    e->value = Trim(value);
    e->line = line;
    return;
  }
  // An ini made without Parse has no sections at all; the reserved first one must exist before a
  // named one is added, or that one would land at index 0 and never be found.
  if (sections_.empty()) sections_.push_back({});
  Section* s = find(section);
  if (!s) {
    // A new section at the end, separated from the text before by a blank
    // line and ended by one, as every section a memory ini file writes.
    Section& last = sections_.back();
    const bool anyText = sections_.size() > 1 || !last.entries.empty();
    const std::string& lastLine = last.entries.empty() ? last.header : last.entries.back().line;
    if (anyText && !Trim(lastLine).empty()) last.entries.push_back({{}, {}, ""});
    sections_.push_back({section, "[" + section + "]", {Entry{{}, {}, ""}}});
    // Taken only after the push_back, which may move the sections and leave earlier references
    // dangling.
    s = &sections_.back();
  }
  // After the last key of the section, before its trailing blank lines.
  std::size_t at = s->entries.size();
  while (at > 0 && Trim(s->entries[at - 1].line).empty()) --at;
  // With the lines "x=1", "", "" the index is 1, so the new key follows "x=1" and both blank lines
  // stay at the end.
  s->entries.insert(s->entries.begin() + static_cast<std::ptrdiff_t>(at), Entry{k, Trim(value), line});
}

void IniFile::writeInteger(const std::string& section, const std::string& key, int value) {
  writeString(section, key, std::to_string(value));
}

bool IniFile::sectionExists(const std::string& section) const { return find(section) != nullptr; }

bool IniFile::valueExists(const std::string& section, const std::string& key) const {
  return findEntry(section, key) != nullptr;
}

std::vector<std::string> IniFile::sections() const {
  std::vector<std::string> names;
  for (std::size_t i = 1; i < sections_.size(); ++i) {
    bool seen = false;
    // Names differing only in case count as one; the first spelling is returned.
    for (const auto& n : names) seen = seen || EqualsNoCase(n, sections_[i].name);
    if (!seen) names.push_back(sections_[i].name);
  }
  return names;
}

std::vector<std::string> IniFile::keys(const std::string& section) const {
  std::vector<std::string> out;
  if (const Section* s = find(section))
    for (const auto& e : s->entries)
      if (!e.key.empty()) out.push_back(e.key);
  return out;
}

std::string IniFile::text() const {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    // The reserved section has no header line to write.
    if (i > 0) lines.push_back(sections_[i].header);
    for (const auto& e : sections_[i].entries) lines.push_back(e.line);
  }
  return JoinLines(lines);
}

void IniFile::save(const std::filesystem::path& path) const { WriteFileAtomic(path, text()); }

}  // namespace tessaret
