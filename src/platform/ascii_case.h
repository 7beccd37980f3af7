// Case-insensitive comparison of names as the program's file systems and
// registry compare them (ASCII letters fold; other bytes compare as they are).
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace tessaret {

inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string ToAsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

// Order of names in a Windows folder listing: by the upper-case form, so
// that "_" sorts after the letters; ties broken by the bytes.
inline bool LessNoCase(std::string_view a, std::string_view b) {
  const auto r = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(AsciiUpper(x)) < static_cast<unsigned char>(AsciiUpper(y));
  });
  if (r) return true;
  if (EqualsNoCase(a, b)) return a < b;
  return false;
}

}  // namespace tessaret
