/*
 * Checks the conversions between UTF-8 and the escaped or encoded text of registry files. Wine and
 * regedit escapes follow separate rules and so have separate tests. The UTF-16 and ANSI
 * conversions are run in both directions, and the search for a closing quote works on text that is
 * still escaped.
 */
#include "platform/registry_text.h"

#include <gtest/gtest.h>

namespace tessaret::registry_text {
namespace {

TEST(WineEscapes, ReadWhatWineWrites) {
  struct Case {
    // Octal escapes end after three digits and hex ones after four: \0017 is character 1 and then
    // a 7, \x0042C is B and then a C.
    std::string escaped, text;
  } cases[] = {
      {"C:\\\\Falcon", "C:\\Falcon"},
      {"say \\\"hi\\\"", "say \"hi\""},
      {"\\a\\b\\e\\f\\n\\r\\t\\v", "\a\b\x1b\f\n\r\t\v"},
      {"\\101\\0017", "A\x01" "7"},
      {"\\x41\\x0042C", "ABC"},
      {"\\xd83d\\xde00", "\xF0\x9F\x98\x80"},  // a surrogate pair becomes one character
      {"\\xzz", "xzz"},
      {"\\q", "q"},
      {"raw \xC3\xA9", "raw \xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(WineUnescape(c.escaped), c.text) << c.escaped;
}

TEST(WineEscapes, WriteAsWineDoes) {
  struct Case {
    std::string text, escaped;
  } cases[] = {
      {"C:\\Falcon \"x\"", "C:\\\\Falcon \\\"x\\\""},
      {"\x01" "7\x01" "8\x1b\t", "\\0017\\18\\e\\t"},
      {"\xC3\xA9" "a\xC3\xA9g\xC3\xA9", "\\x00e9a\\xe9g\\xe9"},
      {"\xF0\x9F\x98\x80", "\\xd83d\\xde00"},
  };
  // A number is padded when the next character would read as one more digit: \001 before 7 but \1
  // before 8, \x00e9 before a but \xe9 before g.
  for (const auto& c : cases) {
    EXPECT_EQ(WineEscape(c.text), c.escaped) << c.text;
    EXPECT_EQ(WineUnescape(c.escaped), c.text) << c.escaped;
  }
  EXPECT_EQ(WineEscape("Software\\New[1]\"", '[', ']'), "Software\\\\New\\[1\\]\"");
}

TEST(RegeditEscapes, OnlyBackslashQuoteAndLineBreaks) {
  EXPECT_EQ(RegeditUnescape("C:\\\\a \\\"b\\\" \\n\\r \\t \\"), "C:\\a \"b\" \n\r \\t \\");
  EXPECT_EQ(RegeditEscape("C:\\a \"b\"\n"), "C:\\\\a \\\"b\\\"\\n");
}

TEST(Encodings, Utf16AndAnsiRoundTrips) {
  // An unpaired surrogate survives the way through UTF-8 and back.
  const std::string units("\x00\xD8\x41\x00\x3D\xD8\x00\xDE", 8);
  EXPECT_EQ(Utf8ToUtf16LeBytes(Utf16LeBytesToUtf8(units)), units);
  EXPECT_EQ(Utf16LeBytesToUtf8(std::string("\x3D\xD8\x00\xDE", 4)), "\xF0\x9F\x98\x80");

  EXPECT_EQ(AnsiToUtf8("Spi\xE9l \x80"), "Spi\xC3\xA9l \xE2\x82\xAC");
  EXPECT_EQ(AnsiToUtf8("already \xC3\xA9"), "already \xC3\xA9");
  EXPECT_EQ(Utf8ToAnsi("Spi\xC3\xA9l \xE2\x82\xAC"), "Spi\xE9l \x80");
  EXPECT_EQ(Utf8ToAnsi("\xE4\xB8\xAD"), "\xE4\xB8\xAD");  // no ANSI code: left as it is
}

TEST(QuotedAt, FindsTheClosingQuotePastEscapes) {
  // The quote at index 3 is escaped and the one at 7 closes, so the second result, 8, is the
  // position just after it.
  const auto q = QuotedAt("\"a\\\"b\\\\\"=rest", 0);
  ASSERT_TRUE(q);
  EXPECT_EQ(q->first, "a\\\"b\\\\");
  EXPECT_EQ(q->second, 8u);
  EXPECT_FALSE(QuotedAt("\"open \\\"", 0));
  EXPECT_EQ(QuotedAt("[Software\\\\A\\]B] 12", 0, ']')->first, "Software\\\\A\\]B");
}

}  // namespace
}  // namespace tessaret::registry_text
