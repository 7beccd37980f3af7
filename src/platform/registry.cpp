/*
 * Reads, looks up and edits string values of the machine's keys in a registry text file, holding
 * the file as a list of lines so that an edit touches only the lines it must. Parsing splits the
 * bytes into lines, tells the form from the first line and builds an index of key sections.
 * Lookups normalise the key, visit the matching sections and decode values from the lines on
 * demand. Sections are just line numbers, so a change to the lines has to be followed by a new
 * index before the next lookup. Edits stay in memory until they are saved.
 */
#include "platform/registry.h"

#include <chrono>
#include <cstdio>

#include "core/errors.h"
#include "core/file_io.h"
#include "platform/ascii_case.h"
#include "platform/registry_text.h"

namespace tessaret {

namespace rt = registry_text;

namespace {

constexpr std::string_view kWineHeader = "WINE REGISTRY Version 2";
constexpr std::string_view kRegedit5Header = "Windows Registry Editor Version 5.00";
constexpr std::string_view kRegedit4Header = "REGEDIT4";
constexpr std::string_view kWineRoot = ";; All keys relative to ";
constexpr std::string_view kMachineRoot = "HKEY_LOCAL_MACHINE";
// The machine root as Wine names it: current Wine writes "REGISTRY\\Machine",
// older Wine "\\Machine" (backslashes doubled, as everywhere in the file).
constexpr std::string_view kWineMachineRoots[] = {"REGISTRY\\\\Machine", "\\\\Machine"};
// Marks sections that belong to no key of the machine (other hives, deletions).
constexpr std::string_view kForeign = "\x01";

std::string TrimRight(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t')) --n;
  return std::string(s.substr(0, n));
}

// The size test comes first, so a text shorter than the prefix is simply no match.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

bool IsWineMachineRoot(std::string_view root) {
  for (std::string_view machine : kWineMachineRoots)
    if (EqualsNoCase(root, machine)) return true;
  return false;
}

// "\\User\\S-1-5-…" or "REGISTRY\\User\\…": user.reg and userdef.reg.
bool IsWineUserRoot(std::string_view root) {
  // The prefix has to end at a backslash or at the end of the root: "\\User\\S-1-5" matches,
  // "\\Users" does not.
  for (std::string_view user : {std::string_view("\\\\User"), std::string_view("REGISTRY\\\\User")})
    if (StartsWithNoCase(root, user) && (root.size() == user.size() || root[user.size()] == '\\')) return true;
  return false;
}

// Empty parts are dropped, so leading, trailing and doubled backslashes vanish: "\Software\\X\"
// gives "Software" and "X". An empty key gives no parts.
std::vector<std::string> KeyParts(std::string_view key) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= key.size()) {
    std::size_t end = key.find('\\', start);
    if (end == std::string_view::npos) end = key.size();
    if (end > start) parts.emplace_back(key.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// JoinKey(KeyParts(key)) tidies the separators but keeps the case, which appendSection needs for
// the name it writes.
std::string JoinKey(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) {
    if (!out.empty()) out += '\\';
    out += p;
  }
  return out;
}

// Lower case, single backslashes, no empty parts.
std::string NormalKey(std::string_view key) { return ToAsciiLower(JoinKey(KeyParts(key))); }

// "Software\X" -> "Software\Wow6432Node\X", for keys under Software only.
std::optional<std::string> WowKey(const std::string& key) {
  auto parts = KeyParts(key);
  // "Software" alone has no copy, and a key already under Wow6432Node must not get the part a
  // second time. Callers take nullopt as "only the key itself counts".
  if (parts.size() < 2 || !EqualsNoCase(parts[0], "Software") || EqualsNoCase(parts[1], "Wow6432Node"))
    return std::nullopt;
  parts.insert(parts.begin() + 1, "Wow6432Node");
  return JoinKey(parts);
}

// Bytes of "hex:" data ("43,00,3a,00"), blanks and line breaks removed.
std::optional<std::string> HexBytes(std::string_view hex) {
  std::string bytes;
  std::string digits;
  // Turns the digits gathered so far into one byte. The limit of two digits keeps the number
  // within 0 to 255, and nothing gathered counts as success, so data may end with a comma.
  const auto flush = [&]() -> bool {
    if (digits.empty()) return true;
    if (digits.size() > 2) return false;
    bytes += static_cast<char>(std::stoi(digits, nullptr, 16));
    digits.clear();
    return true;
  };
  for (char c : hex) {
    if (std::isxdigit(static_cast<unsigned char>(c))) {
      digits += c;
    } else if (c == ',') {
      // A comma must follow at least one digit: "43,,00" is rejected as a whole rather than read
      // with a byte left out.
      if (digits.empty() || !flush()) return std::nullopt;
    } else if (c != ' ' && c != '\t' && c != '\\' && c != '\r' && c != '\n') {
      return std::nullopt;
    }
  }
  // The last byte has no comma after it, so it is still waiting here.
  if (!flush()) return std::nullopt;
  return bytes;
}

// Wine's key time stamps: seconds since 1970 on the key line, FILETIME below.
std::pair<std::string, std::string> WineKeyTimes() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  // FILETIME counts steps of 100 ns since 1601: microseconds times 10 gives the steps since 1970,
  // and the constant adds the time between the two years.
  const unsigned long long filetime =
      static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count() * 10) +
      116444736000000000ULL;
  char buf[32];
  // The low half is padded to eight digits because it follows the high half directly: halves 0x1db
  // and 0x5 must give 1db00000005, not 1db5.
  std::snprintf(buf, sizeof buf, "#time=%x%08x", unsigned(filetime >> 32), unsigned(filetime & 0xFFFFFFFFu));
  return {std::to_string(seconds), buf};
}

}  // namespace

RegistryFile RegistryFile::Load(const std::filesystem::path& path) {
  std::error_code ec;
  // With the error code a path that cannot be examined does not throw here; it goes on to
  // ReadFileBytes.
  if (std::filesystem::is_directory(path, ec)) throw FileError("open", path.string(), "it is a folder");
  const auto bytes = ReadFileBytes(path);
  RegistryFile reg;
  reg.path_ = path;
  reg.parse(std::string(bytes.begin(), bytes.end()));
  return reg;
}

RegistryFile RegistryFile::Empty(const std::filesystem::path& path, Format format) {
  RegistryFile reg;
  reg.path_ = path;
  reg.format_ = format;
  if (format == Format::WineSystemReg) {
    // What current Wine writes for a new 64-bit prefix.
    reg.lines_ = {{std::string(kWineHeader), "\n"},
                  {std::string(kWineRoot) + std::string(kWineMachineRoots[0]), "\n"},
                  {"", "\n"},
                  {"#arch=win64", "\n"}};
    reg.win64_ = true;
  } else {
    // Set by hand because parse, which otherwise derives encoding and line end from the bytes,
    // does not run for a new file.
    reg.encoding_ = Encoding::Utf16Le;
    reg.newline_ = "\r\n";
    reg.lines_ = {{std::string(kRegedit5Header), "\r\n"}, {"", "\r\n"}};
  }
  reg.index();
  return reg;
}

// Fills a fresh object: encoding from the byte-order mark, then lines, form, line end and, last,
// the section index. A file without a mark keeps its bytes undecoded, since they may be ANSI.
void RegistryFile::parse(const std::string& bytes) {
  std::string text;
  if (bytes.rfind("\xFF\xFE", 0) == 0) {
    encoding_ = Encoding::Utf16Le;
    text = rt::Utf16LeBytesToUtf8(std::string_view(bytes).substr(2));
  } else if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) {
    encoding_ = Encoding::Utf8Bom;
    text = bytes.substr(3);
  } else {
    text = bytes;
  }
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = text.find_first_of("\r\n", i);
    if (end == std::string::npos) {
      lines_.push_back({text.substr(i), ""});
      break;
    }
    // Each line keeps its own ending, so files with mixed endings are written back as they were.
    // "\r\n" counts as one ending, a lone "\r" or "\n" as one too.
    const std::size_t endLen = text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
    lines_.push_back({text.substr(i, end - i), text.substr(end, endLen)});
    i = end + endLen;
  }

  // An empty file has no lines; its empty first line matches no header, so it is refused below
  // before lines_[0] is used.
  const std::string first = lines_.empty() ? std::string() : TrimRight(lines_[0].text);
  if (first == kWineHeader) {
    format_ = Format::WineSystemReg;
  } else if (first == kRegedit5Header || first == kRegedit4Header) {
    format_ = Format::RegeditExport;
    regedit4_ = first == kRegedit4Header;
  } else {
    throw UsageError("\"" + path_.string() + "\" is not a registry file: its first line is neither \"" +
                     std::string(kWineHeader) + "\" nor \"" + std::string(kRegedit5Header) + "\" nor \"" +
                     std::string(kRegedit4Header) + "\"");
  }
  // New lines take the ending of the first line; a file of one unended line gets the usual ending
  // of its form.
  newline_ = !lines_[0].end.empty() ? lines_[0].end : format_ == Format::WineSystemReg ? "\n" : "\r\n";
  if (format_ == Format::WineSystemReg) {
    // The root and architecture lines stand before the first key, so the search stops at the first
    // "[". A file without a root line is accepted.
    for (const auto& line : lines_) {
      if (line.text.rfind(kWineRoot, 0) == 0) {
        const std::string root = TrimRight(std::string_view(line.text).substr(kWineRoot.size()));
        if (IsWineUserRoot(root))
          throw UsageError("\"" + path_.string() + "\" holds the registry of a user (keys relative to " + root +
                           "), not that of the machine: use the prefix's system.reg");
        if (!IsWineMachineRoot(root))
          throw UsageError("\"" + path_.string() + "\" holds keys relative to " + root +
                           ", not to the machine (REGISTRY\\\\Machine): use the prefix's system.reg");
      }
      if (TrimRight(line.text) == "#arch=win64") win64_ = true;
      if (!line.text.empty() && line.text[0] == '[') break;
    }
  }
  index();
}

// Rebuilds all sections from the lines. Pointers and references to earlier sections are invalid
// afterwards.
void RegistryFile::index() {
  sections_.clear();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::string& t = lines_[i].text;
    if (t.empty() || t[0] != '[') continue;
    // A section ends where the next header begins; until one is found, its end is the end of the
    // file, as set below.
    if (!sections_.empty()) sections_.back().end = i;
    std::string key(kForeign);
    if (format_ == Format::WineSystemReg) {
      // QuotedAt skips escaped characters, so an escaped "]" inside a Wine key name does not close
      // it. A header that is not closed stays foreign.
      if (auto q = rt::QuotedAt(t, 0, ']')) key = NormalKey(rt::WineUnescape(q->first));
    } else if (t.size() > 1 && t[1] != '-') {  // "[-key]" deletes a key on import
      // Key names in exports carry no escapes, so the last "]" closes the header:
      // "[HKEY_LOCAL_MACHINE\a]b]" is the key "a]b".
      const std::size_t close = t.rfind(']');
      const std::string body = close == std::string::npos ? t.substr(1) : t.substr(1, close - 1);
      if (StartsWithNoCase(body, kMachineRoot) && (body.size() == kMachineRoot.size() || body[kMachineRoot.size()] == '\\'))
        key = NormalKey(std::string_view(body).substr(kMachineRoot.size()));
    }
    // Foreign sections are listed too, so that their values are not counted to the machine key
    // before them.
    sections_.push_back({key, i, lines_.size()});
  }
}

const RegistryFile::Section* RegistryFile::findSection(const std::string& key) const {
  const std::string k = NormalKey(key);
  const Section* found = nullptr;
  for (const auto& s : sections_)
    if (s.key == k) found = &s;  // the last of repeated sections, as an import would leave it
  return found;
}

bool RegistryFile::keyExists(const std::string& key) const {
  // A key exists when a section has its name or lies below it. Comparing with the backslash added
  // lets "software\foo" match "software\foo\bar" but not "software\foobar". The empty key matches
  // any section of the machine.
  const auto exists = [&](const std::string& k) {
    const std::string n = NormalKey(k);
    for (const auto& s : sections_)
      if (s.key == n || (s.key.size() > n.size() && s.key.compare(0, n.size() + 1, n + "\\") == 0) ||
          (n.empty() && s.key != kForeign))
        return true;
    return false;
  };
  const auto wow = WowKey(key);
  return exists(key) || (wow && exists(*wow));
}

std::optional<std::string> RegistryFile::decodeData(const std::string& data) const {
  const bool wine = format_ == Format::WineSystemReg;
  std::string_view d = data;
  // Wine marks typed strings this way; without the seven characters of the prefix the quoted text
  // is read like a plain string.
  if (wine && (StartsWithNoCase(d, "str(1):") || StartsWithNoCase(d, "str(2):"))) d.remove_prefix(7);
  if (!d.empty() && d[0] == '"') {
    const auto q = rt::QuotedAt(d, 0);
    if (!q) return std::nullopt;
    if (wine) return rt::WineUnescape(q->first);
    // Text of a UTF-16 file was converted when it was parsed; other files still hold the bytes as
    // read, so they are decoded here.
    return rt::RegeditUnescape(encoding_ == Encoding::Utf16Le ? std::string(q->first) : rt::AnsiToUtf8(q->first));
  }
  for (std::string_view prefix : {"hex(1):", "hex(2):"}) {
    if (!StartsWithNoCase(d, prefix)) continue;
    auto bytes = HexBytes(d.substr(prefix.size()));
    if (!bytes) return std::nullopt;
    // REGEDIT4 stores the bytes of such strings as ANSI, the other forms as UTF-16LE.
    std::string s = regedit4_ ? rt::AnsiToUtf8(*bytes) : rt::Utf16LeBytesToUtf8(*bytes);
    // The stored bytes include the terminator: "43,00,3a,00,00,00" decodes to "C:" and a NUL, and
    // is cut to "C:".
    if (const auto nul = s.find('\0'); nul != std::string::npos) s.resize(nul);
    return s;
  }
  return std::nullopt;  // numbers, binary data, lists, deletions
}

// Reads name, "=" and data from one line; nullopt means the line is no value, such as a comment or
// "#time". A value whose data is not a string is still returned, with its data empty, so that
// callers know it is there.
std::optional<RegistryFile::ValueLine> RegistryFile::parseValue(std::size_t line) const {
  const std::string& t = lines_[line].text;
  std::size_t p = t.find_first_not_of(" \t");
  if (p == std::string::npos) return std::nullopt;
  ValueLine v;
  if (t[p] == '@') {
    ++p;
  } else if (t[p] == '"') {
    const auto q = rt::QuotedAt(t, p);
    if (!q) return std::nullopt;
    v.name = format_ == Format::WineSystemReg ? rt::WineUnescape(q->first) : rt::RegeditUnescape(q->first);
    p = q->second;
  } else {
    return std::nullopt;
  }
  p = t.find_first_not_of(" \t", p);
  if (p == std::string::npos || t[p] != '=') return std::nullopt;
  p = t.find_first_not_of(" \t", p + 1);
  std::string data = p == std::string::npos ? std::string() : t.substr(p);

  // Hex data may go on over lines that end with a backslash.
  v.first = v.last = line;
  if (StartsWithNoCase(data, "hex")) {
    // The test for an empty line must precede back(). A header ends the data even after a
    // backslash, so a broken value cannot swallow the next key. Backslashes and indents stay in
    // the joined data, where HexBytes skips them.
    while (!TrimRight(lines_[v.last].text).empty() && TrimRight(lines_[v.last].text).back() == '\\' &&
           v.last + 1 < lines_.size() && (lines_[v.last + 1].text.empty() || lines_[v.last + 1].text[0] != '[')) {
      ++v.last;
      data += lines_[v.last].text;
    }
  }
  v.data = decodeData(data);
  return v;
}

std::vector<RegistryFile::ValueLine> RegistryFile::values(const Section& s) const {
  std::vector<ValueLine> out;
  for (std::size_t i = s.header + 1; i < s.end; ++i) {
    if (auto v = parseValue(i)) {
      i = v->last;
      out.push_back(std::move(*v));
    }
  }
  return out;
}

std::optional<std::string> RegistryFile::readExact(const std::string& key, const std::string& value) const {
  const std::string k = NormalKey(key);
  // Later definitions overwrite earlier ones across repeated sections. If the last one is not a
  // string, the result is nullopt even when an earlier one was.
  std::optional<std::string> result;
  for (const auto& s : sections_) {
    if (s.key != k) continue;
    for (auto& v : values(s))
      if (EqualsNoCase(v.name, value)) result = v.data;
  }
  return result;
}

std::optional<std::string> RegistryFile::readString(const std::string& key, const std::string& value) const {
  // The fallback works per value, not per key: a Wow6432Node section without this value does not
  // hide the plain key's.
  if (const auto wow = WowKey(key))
    if (auto found = readExact(*wow, value)) return found;
  return readExact(key, value);
}

std::string RegistryFile::valueLine(const std::string& value, const std::string& data) const {
  const auto quote = [&](const std::string& s) {
    std::string body = rt::WineEscape(s);
    if (format_ == Format::RegeditExport) {
      body = rt::RegeditEscape(s);
      if (encoding_ != Encoding::Utf16Le) body = rt::Utf8ToAnsi(body);
    }
    std::string quoted(1, '"');
    quoted += body;
    quoted += '"';
    return quoted;
  };
  // An empty name is written as "@", the form parseValue reads back as the empty name.
  return (value.empty() ? std::string("@") : quote(value)) + "=" + quote(data);
}

void RegistryFile::appendSection(const std::string& key) {
  // An unended last line must be ended first, or the new header would be joined to it on saving.
  if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = newline_;
  if (!lines_.empty() && !TrimRight(lines_.back().text).empty()) lines_.push_back({"", newline_});
  const std::string name = JoinKey(KeyParts(key));
  if (format_ == Format::WineSystemReg) {
    const auto [seconds, time] = WineKeyTimes();
    std::string header(1, '[');
    // Escaping doubles the backslashes and guards brackets in the name, so that index() finds the
    // same key again.
    header += rt::WineEscape(name, '[', ']');
    header += "] ";
    header += seconds;
    lines_.push_back({header, newline_});
    lines_.push_back({time, newline_});
  } else {
    lines_.push_back({"[" + std::string(kMachineRoot) + "\\" + name + "]", newline_});
    lines_.push_back({"", newline_});  // exports end every key with a blank line
  }
  index();
}

void RegistryFile::writeString(const std::string& key, const std::string& value, const std::string& data) {
  const auto wow = WowKey(key);
  std::string target = key;
  // An existing Wow6432Node section wins, then an existing plain one. Only sections of exactly
  // that name count here, not parents known just from their subkeys as in keyExists.
  if (wow && (findSection(*wow) || (!findSection(key) && format_ == Format::WineSystemReg && win64_))) target = *wow;

  // Replace the value where it stands (its last definition, when repeated).
  const std::string k = NormalKey(target);
  std::optional<ValueLine> existing;
  for (const auto& s : sections_)
    if (s.key == k)
      for (auto& v : values(s))
        if (EqualsNoCase(v.name, value)) existing = v;
  if (existing) {
    // The ending comes from the value's last line, as that line may be the end of the file. It is
    // copied before the erase removes the continuation lines.
    const std::string end = lines_[existing->last].end;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(existing->first + 1),
                 lines_.begin() + static_cast<std::ptrdiff_t>(existing->last + 1));
    lines_[existing->first] = {valueLine(value, data), end};
    index();
    return;
  }

  if (!findSection(target)) appendSection(target);
  // The reference is taken after appendSection, which rebuilds the index, and is used only until
  // the index() call below.
  const Section& s = *findSection(target);
  // Blank lines before the next header stay behind the new value. The search stops at the header
  // at the latest, so an empty section gets the value directly below it.
  std::size_t after = s.end - 1;  // after the section's last line that is not blank
  while (after > s.header && TrimRight(lines_[after].text).empty()) --after;
  Line line{valueLine(value, data), newline_};
  // The swap gives the old last line a line end and leaves the new one without, so the file still
  // ends unended.
  if (lines_[after].end.empty()) std::swap(lines_[after].end, line.end);  // it was the file's last line
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after + 1), std::move(line));
  index();
}

void RegistryFile::save() const {
  std::string text;
  // Joining each text with its own ending restores the untouched lines; the switch then puts back
  // the encoding and mark found on loading.
  for (const auto& l : lines_) text += l.text + l.end;
  switch (encoding_) {
    case Encoding::Utf16Le: text = "\xFF\xFE" + rt::Utf8ToUtf16LeBytes(text); break;
    case Encoding::Utf8Bom: text = "\xEF\xBB\xBF" + text; break;
    case Encoding::Plain: break;
  }
  WriteFileAtomic(path_, text);
}

}  // namespace tessaret
