// Text of registry files: the string escapes of Wine's registry files and of
// regedit exports, and the encodings those files come in (UTF-16LE, ANSI).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tessaret::registry_text {

// UTF-16 <-> UTF-8. Unpaired surrogates travel as 3-byte sequences, so that
// UTF-16 text read and written back keeps every byte.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// UTF-16LE bytes (no byte-order mark) <-> UTF-8; an odd last byte is dropped.
std::string Utf16LeBytesToUtf8(std::string_view bytes);
std::string Utf8ToUtf16LeBytes(std::string_view text);
// Windows-1252 bytes to UTF-8; text that is valid UTF-8 already passes as it is.
std::string AnsiToUtf8(std::string_view bytes);
// UTF-8 to Windows-1252 when every character has a code there, else unchanged.
std::string Utf8ToAnsi(std::string_view text);

// The body of a quoted string starting at text[pos] == '"' (escapes kept) and
// the position after its closing quote; nullopt when it is not closed.
// `close` is the closing character ('"', or ']' for Wine key names).
std::optional<std::pair<std::string_view, std::size_t>> QuotedAt(std::string_view text, std::size_t pos,
                                                                 char close = '"');

// Wine: \\ \" \a \b \e \f \n \r \t \v, \x + up to 4 hex digits (UTF-16 code
// unit), \ + up to 3 octal digits; any other escaped character stands for itself.
std::string WineUnescape(std::string_view body);
// The escapes Wine writes: quote characters `q1`, `q2` and backslash escaped,
// control characters as C or octal escapes, non-ASCII as \x code units.
std::string WineEscape(std::string_view text, char q1 = '"', char q2 = '"');

// regedit: \\ and \" (and \n, \r, which Wine's regedit writes); any other
// backslash stays as it is.
std::string RegeditUnescape(std::string_view body);
std::string RegeditEscape(std::string_view text);

}  // namespace tessaret::registry_text
