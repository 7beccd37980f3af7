#include "platform/registry_text.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace tessaret::registry_text {

namespace {

// Decodes one UTF-8 sequence at text[i]; nullopt when it is not valid.
// Surrogate code points (3-byte sequences) are accepted on purpose.
std::optional<std::pair<uint32_t, std::size_t>> DecodeUtf8(std::string_view text, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<uint8_t>(text[i + k]); };
  const uint8_t c = b(0);
  if (c < 0x80) return std::make_pair(uint32_t{c}, std::size_t{1});
  // The first byte gives the length. 0x80 to 0xC1 cannot start a sequence: they are continuation
  // bytes or would encode ASCII in two bytes.
  const std::size_t len = c >= 0xF0 ? (c <= 0xF4 ? 4 : 0) : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
  if (len == 0 || i + len > text.size()) return std::nullopt;
  // The mask keeps the payload bits of the first byte, and each further byte adds six. E2 82 AC
  // gives 0x2, then 0x82, then 0x20AC.
  uint32_t cp = c & (0xFF >> (len + 1));
  for (std::size_t k = 1; k < len; ++k) {
    if ((b(k) & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (b(k) & 0x3F);
  }
  // Smallest code point for each length, indexed by length, to refuse characters written with more
  // bytes than needed.
  const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < minimum[len] || cp > 0x10FFFF) return std::nullopt;
  return std::make_pair(cp, len);
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Windows-1252 0x80 … 0x9F; 0 where the code page has no character.
constexpr std::array<char16_t, 32> kAnsi80 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto d = DecodeUtf8(text, i);
    if (!d) return false;
    i += d->second;
  }
  return true;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto d = DecodeUtf8(text, i);
    const uint32_t cp = d ? d->first : static_cast<uint8_t>(text[i]);  // a stray byte: its Latin-1 character
    // An invalid sequence uses up just one byte, so decoding picks up again at the next valid
    // character.
    i += d ? d->second : 1;
    if (cp >= 0x10000) {
      // Characters above 0xFFFF become a surrogate pair: for 0x1F600 the rest is 0xF600, giving
      // 0xD83D and 0xDE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    // Only a high unit directly followed by a low one is joined; a lone surrogate goes through
    // AppendUtf8 as three bytes, which DecodeUtf8 accepts again.
    if (IsHigh(u) && i + 1 < text.size() && IsLow(text[i + 1])) {
      AppendUtf8(out, 0x10000 + ((uint32_t(u) - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::string Utf16LeBytesToUtf8(std::string_view bytes) {
  std::u16string units;
  // The low byte comes first: AC 20 is 0x20AC. The casts to unsigned keep bytes from 0x80 up from
  // being sign-extended into the other half.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    units += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
  return Utf16ToUtf8(units);
}

std::string Utf8ToUtf16LeBytes(std::string_view text) {
  std::string out;
  for (char16_t u : Utf8ToUtf16(text)) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

std::string AnsiToUtf8(std::string_view bytes) {
  // The test covers the whole text: a single invalid byte makes all of it count as Windows-1252,
  // including parts that would be valid UTF-8.
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  for (char ch : bytes) {
    const uint8_t c = static_cast<uint8_t>(ch);
    // Table entries of 0 fall back to the code of the byte itself: 0x80 becomes 0x20AC, 0x81 stays
    // 0x81.
    const char16_t u = c >= 0x80 && c < 0xA0 && kAnsi80[c - 0x80] ? kAnsi80[c - 0x80] : char16_t{c};
    AppendUtf8(out, u);
  }
  return out;
}

std::string Utf8ToAnsi(std::string_view text) {
  std::string out;
  for (char16_t u : Utf8ToUtf16(text)) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      out += static_cast<char>(u);
      continue;
    }
    std::size_t k = 0;
    while (k < kAnsi80.size() && kAnsi80[k] != u) ++k;
    // One character without a code returns the whole text unchanged, so the result never mixes the
    // two encodings.
    if (k == kAnsi80.size()) return std::string(text);
    out += static_cast<char>(0x80 + k);
  }
  return out;
}

std::optional<std::pair<std::string_view, std::size_t>> QuotedAt(std::string_view text, std::size_t pos,
                                                                 char close) {
  // Skipping the character after a backslash keeps an escaped quote from closing the string: for
  // "a\"b" at position 0 the body is a\"b and the position after it 6. The body is a view into the
  // text, so the text must outlive it.
  for (std::size_t i = pos + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == close) {
      return std::make_pair(text.substr(pos + 1, i - pos - 1), i + 1);
    }
  }
  return std::nullopt;
}

std::string WineUnescape(std::string_view body) {
  std::u16string units;
  std::string raw;  // unescaped bytes waiting to be decoded
  // Pending bytes are decoded before an escape adds its unit, which keeps the order. They are
  // gathered first because a UTF-8 character may span several bytes.
  const auto flush = [&] {
    units += Utf8ToUtf16(raw);
    raw.clear();
  };
  const auto digitValue = [](char c, int base) -> int {
    const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
    return v < base ? v : -1;
  };
  for (std::size_t i = 0; i < body.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (body[i] != '\\' || i + 1 == body.size()) {
      raw += body[i];
      continue;
    }
    const char e = body[++i];
    flush();
    const int base = e == 'x' ? 16 : (e >= '0' && e <= '7') ? 8 : 0;
    if (base) {
      // An octal number includes the character just read, a hex number starts after the "x". The
      // digit limits decide where it ends: "\x20ac5" is 0x20AC followed by "5".
      std::size_t k = e == 'x' ? i + 1 : i;
      const std::size_t maxDigits = e == 'x' ? 4 : 3;
      uint32_t v = 0;
      std::size_t n = 0;
      for (; n < maxDigits && k < body.size() && digitValue(body[k], base) >= 0; ++n, ++k)
        v = v * base + digitValue(body[k], base);
      if (n == 0) {
        units += u'x';  // "\x" without digits
      } else {
        units += static_cast<char16_t>(v);
        // Steps back to the last digit, since the loop moves on by one.
        i = k - 1;
      }
      continue;
    }
    switch (e) {
      case 'a': units += u'\a'; break;
      case 'b': units += u'\b'; break;
      case 'e': units += u'\x1b'; break;
      case 'f': units += u'\f'; break;
      case 'n': units += u'\n'; break;
      case 'r': units += u'\r'; break;
      case 't': units += u'\t'; break;
      case 'v': units += u'\v'; break;
      default: raw += e;
    }
  }
  flush();
  // Converting all units at the end lets a pair written as two \x escapes join into one character.
  return Utf16ToUtf8(units);
}

std::string WineEscape(std::string_view text, char q1, char q2) {
  // Indexed by the control code: the letter of its C escape, or "." where there is none and an
  // octal number is written.
  static constexpr char kEscapes[33] = ".......abtnvfr.............e....";
  const std::u16string units = Utf8ToUtf16(text);
  const auto isHexDigit = [](char16_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  };
  std::string out;
  char buf[16];
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    const bool more = i + 1 < units.size();
    if (u > 127) {
      // Four digits are written when a hex digit follows, as the reader would take it into the
      // number: 0xE9 before "a" must be "\x00e9a", since "\xe9a" reads as 0xE9A.
      std::snprintf(buf, sizeof buf, more && isHexDigit(units[i + 1]) ? "\\x%04x" : "\\x%x", unsigned(u));
      out += buf;
    } else if (u < 32) {
      if (kEscapes[u] != '.') {
        out += '\\';
        out += kEscapes[u];
      } else {
        // The same care for octal: code 1 before "2" becomes "\0012", because "\12" would read as
        // a line feed.
        std::snprintf(buf, sizeof buf, more && units[i + 1] >= '0' && units[i + 1] <= '7' ? "\\%03o" : "\\%o",
                      unsigned(u));
        out += buf;
      }
    } else {
      const char c = static_cast<char>(u);
      if (c == '\\' || c == q1 || c == q2) out += '\\';
      out += c;
    }
  }
  return out;
}

std::string RegeditUnescape(std::string_view body) {
  std::string out;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    const char next = i + 1 < body.size() ? body[i + 1] : '\0';
    if (c == '\\' && (next == '\\' || next == '"')) {
      out += next;
      ++i;
    } else if (c == '\\' && (next == 'n' || next == 'r')) {
      out += next == 'n' ? '\n' : '\r';
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

std::string RegeditEscape(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Both must be escaped so that QuotedAt finds the true closing quote; line breaks are escaped
    // below because a value has to stay on one line.
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace tessaret::registry_text
