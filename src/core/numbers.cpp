/*
 * Turns numbers into text and text into numbers, with a caller-chosen decimal separator for the
 * floating-point forms. Formatting prints with a '.', trims or measures the digits, and only then
 * swaps in the separator; parsing swaps it back to '.' before std::from_chars reads the value. The
 * printf calls take their point from the process-wide LC_NUMERIC, so the searches for '.' need
 * that locale to use one. Text that is not wholly a number ends in NotInteger or NotFloat, which
 * quote the caller's untrimmed input.
 */
#include "core/numbers.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/errors.h"

namespace tessaret {

NumberFormat NumberFormat::FromUserLocale() {
  NumberFormat fmt;
  locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr)) return fmt;
  const char* radix = nl_langinfo_l(RADIXCHAR, loc);
  // The field holds one char, so a radix of several bytes leaves the default '.'.
  if (radix && radix[0] && !radix[1]) fmt.decimal = radix[0];
  freelocale(loc);
  return fmt;
}

namespace {

std::string WithSeparator(std::string s, NumberFormat fmt) {
  if (fmt.decimal != '.')
    for (char& c : s)
      if (c == '.') c = fmt.decimal;
  return s;
}

// Removes trailing zeros of a fraction, and the point when nothing is left.
void StripFraction(std::string& digits) {
  // Without a point the zeros are significant: "100" must not become "1".
  if (digits.find('.') == std::string::npos) return;
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  if (!digits.empty() && digits.back() == '.') digits.pop_back();
}

}  // namespace

std::string FormatGeneral(double v, NumberFormat fmt) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  if (v == 0) return "0";
  // 15 significant digits in scientific form gives the rounded mantissa and
  // the decimal exponent after rounding.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", v);
  std::string s(buf);
  const auto epos = s.find('e');
  const int exponent = std::atoi(s.c_str() + epos + 1);
  std::string mantissa = s.substr(0, epos);
  // The rounded exponent decides: 999999999999999.9 prints as 1.00000000000000e+15 and so becomes
  // "1E15".
  const bool scientific = exponent >= 15 || exponent < -4;
  if (scientific) {
    StripFraction(mantissa);
    return WithSeparator(mantissa + "E" + std::to_string(exponent), fmt);
  }
  // Keeps 15 significant digits: 1234.5 has exponent 3, hence 11 decimals, and "1234.50000000000"
  // is stripped to "1234.5".
  const int decimals = std::max(0, 14 - exponent);
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string fixed(buf);
  StripFraction(fixed);
  if (fixed == "-0") fixed = "0";
  return WithSeparator(fixed, fmt);
}

std::string FormatFixed(double v, int digits, NumberFormat fmt) {
  // The largest double has 309 digits before its point, so up to 200 decimals fit; snprintf cuts
  // off anything longer.
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return WithSeparator(buf, fmt);
}

std::string IntToStr(int64_t v) { return std::to_string(v); }

namespace {

[[noreturn]] void NotInteger(std::string_view text) {
  throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
}
[[noreturn]] void NotFloat(std::string_view text) {
  throw ConversionError("'" + std::string(text) + "' is not a valid floating point value");
}

std::string_view TrimSpaces(std::string_view t) {
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
  return t;
}

}  // namespace

// Leading blanks are skipped but trailing ones are refused. The sign comes before the base prefix,
// so "-$10" gives -16.
int64_t StrToInt64(std::string_view text) {
  std::string_view t = text;
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  bool negative = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  int base = 10;
  if (!t.empty() && t.front() == '$') {
    base = 16;
    t.remove_prefix(1);
  } else if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    t.remove_prefix(2);
  }
  if (t.empty()) NotInteger(text);
  uint64_t magnitude = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), magnitude, base);
  if (ec != std::errc() || p != t.data() + t.size()) NotInteger(text);
  // The negative range reaches one further, to INT64_MIN; negating in unsigned arithmetic below
  // avoids signed overflow there.
  if (magnitude > (negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX))) NotInteger(text);
  return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

int32_t StrToInt(std::string_view text) {
  const int64_t v = StrToInt64(text);
  // "$FFFFFFFF" is 4294967295 here and is refused, not wrapped to -1.
  if (v < INT32_MIN || v > INT32_MAX) NotInteger(text);
  return static_cast<int32_t>(v);
}

double StrToFloat(std::string_view text, NumberFormat fmt) {
  std::string t(TrimSpaces(text));
  if (t.empty()) NotFloat(text);
  for (char& c : t) {
    if (c == fmt.decimal) c = '.';
    else if (c == '.' && fmt.decimal != '.') NotFloat(text);
  }
  // Only digits, one sign, one point and an exponent are accepted.
  for (char c : t)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E'))
      NotFloat(text);
  double v = 0;
  const char* first = t.data();
  // from_chars accepts a leading minus but no plus.
  if (*first == '+') ++first;
  auto [p, ec] = std::from_chars(first, t.data() + t.size(), v);
  // Also refuses values out of double's range, such as "1E400".
  if (ec != std::errc() || p != t.data() + t.size()) NotFloat(text);
  return v;
}

double StrToFloatEither(std::string_view text) {
  // A comma anywhere makes it the decimal separator: "1,234" reads as 1.234, and "1,234.5" is
  // refused for its point.
  return StrToFloat(text, NumberFormat{std::string_view(text).find(',') != std::string_view::npos ? ',' : '.'});
}

}  // namespace tessaret
