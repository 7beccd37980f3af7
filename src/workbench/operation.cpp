/*
 * Checks the text values of an operation's parameters, reads them as typed values or native paths,
 * and writes the command's help. CheckParamValue holds the rules for a value; CheckGivenParams and
 * the Params constructor both go through it, so the getters of Params parse given text that has
 * already passed. Defaults do not take that route and are first parsed when a getter asks for
 * them. Relative paths depend on their origin: a given one starts at the current folder, a default
 * one at ExeDir.
 */
#include "workbench/operation.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "platform/drive_map.h"

namespace tessaret {

namespace {

// Typed in the user's notation; the point is accepted too.
double ParseNumber(const std::string& v, NumberFormat fmt) {
  // With a decimal comma, "1,5" is read in the user's notation, while "1.5" holds no comma and is
  // read with the point.
  if (v.find(fmt.decimal) != std::string::npos) return StrToFloat(v, fmt);
  return StrToFloat(v, NumberFormat{'.'});
}

// The words are matched exactly, so "TRUE" is refused. An empty value means false, which lets a
// flag be declared with an empty default.
bool FlagValue(const std::string& name, const std::string& v) {
  if (v == "1" || v == "true" || v == "yes" || v == "on") return true;
  if (v.empty() || v == "0" || v == "false" || v == "no" || v == "off") return false;
  throw UsageError("--" + name + " takes true or false, not '" + v + "'");
}

const char* KindName(ParamKind k) {
  switch (k) {
    case ParamKind::Text: return "text";
    case ParamKind::Flag: return "true|false";
    case ParamKind::Integer: return "integer";
    case ParamKind::Number: return "number";
    case ParamKind::Path: return "path";
    case ParamKind::Longitude: return "longitude (W129 or -129)";
    case ParamKind::Latitude: return "latitude (N43 or 43)";
  }
  return "";
}

// "an integer from 0 to 256", the kind and range a value must have.
std::string Takes(const ParamDecl& d, NumberFormat fmt) {
  const std::string kind = d.kind == ParamKind::Integer ? "an integer" : "a number";
  return d.range.declared ? kind + " " + RangeText(d.range, fmt) : kind;
}

// "1e999": written as a number, but beyond every double.
bool BeyondDoubles(std::string text, NumberFormat fmt) {
  for (char& c : text)
    if (c == fmt.decimal) c = '.';
  // Keeps out words such as "inf" and "nan" and hexadecimal digits, which strtod would otherwise
  // accept as numbers.
  if (text.empty() || text.find_first_not_of("0123456789+-eE.") != std::string::npos) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  // ERANGE is also set on underflow; the test for infinity leaves out values such as "1e-999",
  // which are too small rather than too large.
  return end == text.c_str() + text.size() && errno == ERANGE && std::isinf(v);
}

std::string ChoiceList(const std::vector<std::string>& choices) {
  std::string text;
  // Three choices read "a, b or c", two read "a or b", and a single one stands alone because k ==
  // 0 is tested first.
  for (std::size_t k = 0; k < choices.size(); ++k)
    text += (k == 0 ? "" : k + 1 == choices.size() ? " or " : ", ") + choices[k];
  return text;
}

bool InRange(const ValueRange& r, double v) {
  // Without a declared range the min and max fields mean nothing here, so any finite value passes.
  if (!r.declared) return std::isfinite(v);
  return v >= r.min && v <= r.max;
}

}  // namespace

std::string RangeText(const ValueRange& r, NumberFormat fmt) {
  std::string text = "from " + FormatGeneral(r.min, fmt) + " to " + FormatGeneral(r.max, fmt);
  if (r.multipleOf > 1) text += ", a multiple of " + IntToStr(r.multipleOf);
  return text;
}

// Returns quietly when the value suits the declaration and throws UsageError otherwise. The parsed
// result is dropped; the getters parse the text again.
void CheckParamValue(const ParamDecl& d, const std::string& value, NumberFormat fmt) {
  const std::string given = "--" + d.name + "=" + value;
  switch (d.kind) {
    case ParamKind::Flag:
      FlagValue(d.name, value);
      return;
    case ParamKind::Integer: {
      int64_t v = 0;
      try {
        v = StrToInt64(value);
      } catch (const ConversionError&) {
        throw UsageError(given + " is not an integer: --" + d.name + " takes " + Takes(d, fmt));
      }
      // Parsed in 64 bits so that a value beyond 32 bits is reported as out of range, not as no
      // integer. The 32-bit limits hold even when no range is declared, since integer() returns an
      // int32_t.
      const bool inRange = v >= INT32_MIN && v <= INT32_MAX && InRange(d.range, double(v));
      // With a range of 0 to 256 in multiples of 16, 40 lies inside but leaves 8 and is refused.
      if (!inRange || (d.range.multipleOf > 1 && v % d.range.multipleOf != 0))
        throw UsageError(given + " is out of range: --" + d.name + " takes " + Takes(d, fmt));
      return;
    }
    case ParamKind::Number: {
      double v = 0;
      try {
        v = ParseNumber(value, fmt);
      } catch (const ConversionError&) {
        // A number too large for a double fails to parse just as a word does; BeyondDoubles tells
        // the two apart so that the message fits.
        throw UsageError(given + (BeyondDoubles(value, fmt) ? " is out of range" : " is not a number") + ": --" +
                         d.name + " takes " + Takes(d, fmt));
      }
      if (!std::isfinite(v) || !InRange(d.range, v))
        throw UsageError(given + " is out of range: --" + d.name + " takes " + Takes(d, fmt));
      return;
    }
    case ParamKind::Longitude:
    case ParamKind::Latitude: {
      // Bad spelling is refused inside BoundDegrees. The message below can read the range limits
      // because InRange fails a whole degree only when a range is declared.
      const int v = BoundDegrees(d.name, d.kind, value);
      if (!InRange(d.range, v))
        throw UsageError(given + " is out of range: --" + d.name + " takes a bound from " +
                         LetteredBound(d.kind, int(d.range.min)) + " to " + LetteredBound(d.kind, int(d.range.max)));
      return;
    }
    case ParamKind::Text:
      // An empty list of choices means free text. The comparison is exact, so case matters.
      if (!d.choices.empty() && std::find(d.choices.begin(), d.choices.end(), value) == d.choices.end())
        throw UsageError(given + " is not a choice: --" + d.name + " takes " + ChoiceList(d.choices));
      return;
    case ParamKind::Path:
      return;
  }
}

ParamDecl ChoiceParam(std::string name, std::string defaultValue, std::string control, std::string help,
                      std::vector<std::string> choices) {
  ParamDecl d{std::move(name), ParamKind::Text, std::move(defaultValue), std::move(control), std::move(help)};
  d.choices = std::move(choices);
  return d;
}

// Reads one leading letter or sign, then one to three digits: "W129" gives -129 and "S07" gives
// -7. The kind picks the letters, so "N43" is refused as a longitude.
int BoundDegrees(const std::string& name, ParamKind kind, const std::string& value) {
  const char* letters = kind == ParamKind::Longitude ? "EWew" : "NSns";
  std::string digits = value;
  int sign = 1;
  if (!digits.empty() && std::strchr(letters, digits[0])) {
    // In both letter sets the odd positions, W and w or S and s, are the negative directions.
    sign = (digits[0] == letters[1] || digits[0] == letters[3]) ? -1 : 1;
    digits.erase(0, 1);
  } else if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
    sign = digits[0] == '-' ? -1 : 1;
    digits.erase(0, 1);
  }
  // Only digits may remain, so a letter followed by a sign, as in "W-5", is refused. The limit of
  // three digits also keeps stoi from overflowing.
  if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos) {
    const std::string example = kind == ParamKind::Longitude ? "W129, E005 or -129" : "N43, S07 or -7";
    throw UsageError("--" + name + "=" + value + " is not a bound: --" + name + " takes whole degrees, as in " +
                     example);
  }
  return sign * std::stoi(digits);
}

std::string LetteredBound(ParamKind kind, int degrees) {
  const bool lon = kind == ParamKind::Longitude;
  std::string v = std::to_string(degrees < 0 ? -degrees : degrees);
  // Pads longitudes to three digits and latitudes to two: -5 becomes "W005" or "S05". The min
  // stops the unsigned subtraction from wrapping when the number is already longer.
  v.insert(0, (lon ? 3 : 2) - std::min<std::size_t>(v.size(), lon ? 3 : 2), '0');
  return (lon ? (degrees < 0 ? "W" : "E") : (degrees < 0 ? "S" : "N")) + v;
}

// Keeps the pointer to the declarations, not a copy, so the list must outlive this object. An
// unknown name or a bad value throws here, before any getter can be called.
Params::Params(const std::vector<ParamDecl>* decls, std::map<std::string, std::string> given, NumberFormat fmt)
    : decls_(decls), given_(std::move(given)), fmt_(fmt) {
  for (const auto& [name, value] : given_) CheckParamValue(decl(name), value, fmt_);
}

const ParamDecl& Params::decl(const std::string& name) const {
  auto it = std::find_if(decls_->begin(), decls_->end(), [&](const ParamDecl& d) { return d.name == name; });
  if (it == decls_->end()) throw UsageError("unknown parameter --" + name);
  return *it;
}

// A value given empty is still given and hides the default; a name that is not declared throws
// from decl.
std::string Params::text(const std::string& name) const {
  const ParamDecl& d = decl(name);
  auto it = given_.find(name);
  return it != given_.end() ? it->second : d.defaultValue;
}

bool Params::flag(const std::string& name) const { return FlagValue(name, text(name)); }

int32_t Params::integer(const std::string& name) const { return StrToInt(text(name)); }

double Params::number(const std::string& name) const { return ParseNumber(text(name), fmt_); }

int Params::degrees(const std::string& name) const { return BoundDegrees(name, decl(name).kind, text(name)); }

// Applies the same checks as the Params constructor, but needs no Params object and puts the
// command's name in front of each message. It stops at the first bad entry, in the map's name
// order.
void CheckGivenParams(const Operation& op, const std::map<std::string, std::string>& given, NumberFormat fmt) {
  for (const auto& entry : given) {
    const std::string& name = entry.first;
    auto it = std::find_if(op.params.begin(), op.params.end(), [&](const ParamDecl& d) { return d.name == name; });
    if (it == op.params.end())
      throw UsageError(op.command + ": unknown parameter --" + name + " (see " + op.command + " --help)");
    try {
      CheckParamValue(*it, entry.second, fmt);
    } catch (const UsageError& e) {
      throw UsageError(op.command + ": " + e.what());
    }
  }
}

// Lists the drive letters in upper case, each once, in order of appearance: "c:\a D:\b c:\d" gives
// C and D.
std::vector<char> DriveLetters(const std::string& text) {
  std::vector<char> letters;
  // Written as i + 2 < size because size - 2 would wrap round for a text shorter than two
  // characters.
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    // A letter that follows a letter or digit is the end of a longer word, not a drive.
    const bool starts = i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1]));
    if (starts && c >= 'A' && c <= 'Z' && text[i + 1] == ':' && text[i + 2] == '\\' &&
        std::find(letters.begin(), letters.end(), c) == letters.end())
      letters.push_back(c);
  }
  return letters;
}

namespace {

// The line that says which drive letters of the default paths need a
// mapping, or nothing.
std::string DriveMappingLine(const Operation& op) {
  std::string all = op.files;
  // The spaces matter: without them a path at the start of one text could touch the last letter of
  // the text before, and DriveLetters would pass over it.
  for (const auto& p : op.params) all += " " + p.defaultValue + " " + p.help;
  const std::vector<char> letters = DriveLetters(all);
  if (letters.empty()) return {};
  std::string names;
  for (char c : letters) names += std::string(names.empty() ? "" : ", ") + c + ":";
  return "  the default paths on " + names + " need " + (letters.size() > 1 ? "those letters" : "that letter") +
         " mapped to a folder: --drive=" + letters.front() + ":=DIR, or [drives] in the settings file\n";
}

// The given value wins over the declared default; a flag that the operation does not declare
// counts as off.
bool FlagSet(const Operation& op, const std::map<std::string, std::string>& given, const std::string& flag) {
  const auto it = given.find(flag);
  if (it != given.end()) return FlagValue(flag, it->second);
  for (const auto& d : op.params)
    if (d.name == flag) return FlagValue(flag, d.defaultValue);
  return false;
}

bool RelativePath(const std::string& v) {
  // An empty value is not relative, so no folder is put in front of it. Anything with a colon in
  // second place counts as having a drive, even "C:x" without a backslash.
  return !v.empty() && v[0] != '/' && v[0] != '\\' && !(v.size() > 1 && v[1] == ':');
}

}  // namespace

std::filesystem::path UserPath(const Paths& paths, const std::string& value) {
  if (!RelativePath(value)) return paths.native(value);
  std::string forward = value;
  // Where only '/' separates folders, "a\b" would otherwise be joined to the current folder as one
  // single name.
  for (char& c : forward)
    if (c == '\\') c = '/';
  // The dots are resolved in the text alone, without looking at links: "..\out" typed in /home/w
  // gives /home/out.
  return paths.native((std::filesystem::current_path() / forward).lexically_normal().string());
}

std::filesystem::path ParamPath(const Paths& paths, const Params& p, const std::string& name) {
  const std::string value = p.text(name);
  // Only a default goes to ExeDir; the same text typed by the user is taken from the current
  // folder. The two strings are simply joined, so ExeDir has to end in a separator.
  if (!p.given(name) && RelativePath(value)) return paths.native(paths.ExeDir + value);
  return UserPath(paths, value);
}

void RequireMappedDrive(const Paths& paths, const std::string& path, const std::string& what) {
  if (const char letter = UnmappedDriveOf(paths, path))
    throw UsageError(what + " " + path + " lies on " + UnmappedDriveText(letter));
}

void CheckPathDrives(const Operation& op, const std::map<std::string, std::string>& given, const Paths& paths) {
  for (const auto& d : op.params) {
    if (d.kind != ParamKind::Path) continue;
    const auto it = given.find(d.name);
    // The default of a path whose flag is off is skipped, so that an unmapped drive the run does
    // not use cannot stop it. A given path is checked whatever the flag says.
    if (it == given.end() && !d.usedWith.empty() && !FlagSet(op, given, d.usedWith)) continue;
    const std::string value = it != given.end() ? it->second : d.defaultValue;
    const std::string shown =
        it != given.end() ? "--" + d.name + "=" + value : "--" + d.name + " (default " + value + ")";
    if (const char letter = UnmappedDriveOf(paths, value))
      throw UsageError(op.command + ": " + shown + " lies on " + UnmappedDriveText(letter));
  }
}

const std::vector<std::string>& SharedControls() {
  static const std::vector<std::string> names{"center-lon", "center-lat", "left", "right", "upper", "lower", "name"};
  return names;
}

// Given values are stored in `remembered`, and missing ones are filled from it, so a later command
// can leave them out. A given value, even an empty one, replaces the remembered one.
std::map<std::string, std::string> WithRemembered(const Operation& op, std::map<std::string, std::string> given,
                                                  std::map<std::string, std::string>& remembered) {
  for (const std::string& name : SharedControls()) {
    const bool declared =
        std::any_of(op.params.begin(), op.params.end(), [&](const ParamDecl& d) { return d.name == name; });
    // Names the operation does not declare are left out; filling them in would make the check for
    // unknown parameters refuse the command.
    if (!declared) continue;
    const auto it = given.find(name);
    if (it != given.end()) remembered[name] = it->second;
    else if (remembered.count(name)) given[name] = remembered[name];
  }
  return given;
}

std::string CommandHelp(const Operation& op, NumberFormat fmt) {
  std::string text = op.command + " — ";
  if (!op.description.empty()) text.append(op.description).append("; ");
  text.append("\"").append(op.caption).append("\" (").append(op.handler).append("), tab ").append(op.tab);
  if (!op.group.empty()) text.append(", ").append(op.group);
  text += "\n";
  if (!op.files.empty()) text.append("  ").append(op.files).append("\n");
  if (op.params.empty()) text += "  no parameters\n";
  for (const auto& p : op.params) {
    text.append("  --").append(p.name).append("=").append(KindName(p.kind));
    const bool bound = p.kind == ParamKind::Longitude || p.kind == ParamKind::Latitude;
    // Bounds are shown in the lettered form, so limits of -180 and 180 on a longitude read "from
    // W180 to E180".
    if (bound && p.range.declared)
      text.append(" from ").append(LetteredBound(p.kind, int(p.range.min))).append(" to ").append(
          LetteredBound(p.kind, int(p.range.max)));
    else if (p.range.declared)
      text.append(" ").append(RangeText(p.range, fmt));
    if (!p.choices.empty()) text.append(": ").append(ChoiceList(p.choices));
    text.append("  (default \"").append(p.defaultValue).append("\"");
    if (!p.control.empty()) text.append(", ").append(p.control);
    text.append(")  ").append(p.help).append("\n");
  }
  return text + DriveMappingLine(op);
}

}  // namespace tessaret
