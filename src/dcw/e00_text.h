// Text splitting of e00 lines: the fields of header, section, coordinate and
// attribute lines as the converters read them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessaret {

// The maximal runs of characters other than `separator`; empty runs dropped.
std::vector<std::string> SplitTokens(std::string_view text, char separator);
// The text before the first separator (or, without one, all but the last
// character), then the line's last character. Empty text gives two empty parts.
std::vector<std::string> SplitSectionLine(std::string_view text, char separator);
// The first four fields (runs between separators), then the rest of the line
// after the separator that ended the fourth, trailing blanks removed. The
// rest is always the last element, empty when there is none; a line of fewer
// than four fields gives those fields and the empty rest.
std::vector<std::string> SplitAttributeRow(std::string_view text, char separator);
// Numbers of a coordinate line: a blank goes before every '-' that does not
// follow an 'E', so that "1.0E+02-3.0E+01" is two fields and "-3.0E-01" one;
// then SplitTokens at blanks.
std::vector<std::string> SplitNumbers(std::string_view text);

// Blanks and control characters removed at both ends; at the end only.
std::string_view TrimBlanks(std::string_view text);
std::string_view TrimTrailingBlanks(std::string_view text);

}  // namespace tessaret
