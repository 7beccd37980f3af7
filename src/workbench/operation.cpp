#include "workbench/operation.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "core/errors.h"

namespace tessaret {

namespace {

// Typed in the user's notation; the point is accepted too.
double ParseNumber(const std::string& v, NumberFormat fmt) {
  if (v.find(fmt.decimal) != std::string::npos) return StrToFloat(v, fmt);
  return StrToFloat(v, NumberFormat{'.'});
}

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
  if (text.empty() || text.find_first_not_of("0123456789+-eE.") != std::string::npos) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && errno == ERANGE && std::isinf(v);
}

bool InRange(const ValueRange& r, double v) {
  if (!r.declared) return std::isfinite(v);
  return v >= r.min && v <= r.max;
}

}  // namespace

std::string RangeText(const ValueRange& r, NumberFormat fmt) {
  std::string text = "from " + FormatGeneral(r.min, fmt) + " to " + FormatGeneral(r.max, fmt);
  if (r.multipleOf > 1) text += ", a multiple of " + IntToStr(r.multipleOf);
  return text;
}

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
      const bool inRange = v >= INT32_MIN && v <= INT32_MAX && InRange(d.range, double(v));
      if (!inRange || (d.range.multipleOf > 1 && v % d.range.multipleOf != 0))
        throw UsageError(given + " is out of range: --" + d.name + " takes " + Takes(d, fmt));
      return;
    }
    case ParamKind::Number: {
      double v = 0;
      try {
        v = ParseNumber(value, fmt);
      } catch (const ConversionError&) {
        throw UsageError(given + (BeyondDoubles(value, fmt) ? " is out of range" : " is not a number") + ": --" +
                         d.name + " takes " + Takes(d, fmt));
      }
      if (!std::isfinite(v) || !InRange(d.range, v))
        throw UsageError(given + " is out of range: --" + d.name + " takes " + Takes(d, fmt));
      return;
    }
    case ParamKind::Text:
    case ParamKind::Path:
      return;
  }
}

Params::Params(const std::vector<ParamDecl>* decls, std::map<std::string, std::string> given, NumberFormat fmt)
    : decls_(decls), given_(std::move(given)), fmt_(fmt) {
  for (const auto& [name, value] : given_) CheckParamValue(decl(name), value, fmt_);
}

const ParamDecl& Params::decl(const std::string& name) const {
  auto it = std::find_if(decls_->begin(), decls_->end(), [&](const ParamDecl& d) { return d.name == name; });
  if (it == decls_->end()) throw UsageError("unknown parameter --" + name);
  return *it;
}

std::string Params::text(const std::string& name) const {
  const ParamDecl& d = decl(name);
  auto it = given_.find(name);
  return it != given_.end() ? it->second : d.defaultValue;
}

bool Params::flag(const std::string& name) const { return FlagValue(name, text(name)); }

int32_t Params::integer(const std::string& name) const { return StrToInt(text(name)); }

double Params::number(const std::string& name) const { return ParseNumber(text(name), fmt_); }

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

std::vector<char> DriveLetters(const std::string& text) {
  std::vector<char> letters;
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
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
  for (const auto& p : op.params) all += " " + p.defaultValue + " " + p.help;
  const std::vector<char> letters = DriveLetters(all);
  if (letters.empty()) return {};
  std::string names;
  for (char c : letters) names += std::string(names.empty() ? "" : ", ") + c + ":";
  return "  the default paths on " + names + " need " + (letters.size() > 1 ? "those letters" : "that letter") +
         " mapped to a folder: --drive=" + letters.front() + ":=DIR, or [drives] in the settings file\n";
}

}  // namespace

std::string CommandHelp(const Operation& op, NumberFormat fmt) {
  std::string text = op.command + " — \"" + op.caption + "\" (" + op.handler + "), tab " + op.tab;
  if (!op.group.empty()) text.append(", ").append(op.group);
  text += "\n";
  if (!op.files.empty()) text.append("  ").append(op.files).append("\n");
  if (op.params.empty()) text += "  no parameters\n";
  for (const auto& p : op.params) {
    text.append("  --").append(p.name).append("=").append(KindName(p.kind));
    if (p.range.declared) text.append(" ").append(RangeText(p.range, fmt));
    text.append("  (default \"").append(p.defaultValue).append("\"");
    if (!p.control.empty()) text.append(", ").append(p.control);
    text.append(")  ").append(p.help).append("\n");
  }
  return text + DriveMappingLine(op);
}

}  // namespace tessaret
