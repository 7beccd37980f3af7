/*
 * Cuts e00 lines into fields without checking that they are numbers or that enough are present,
 * which is left to the callers. The splitters return their own strings, but the two trimming
 * functions return views into the caller's text, which must outlive them.
 */
#include "dcw/e00_text.h"

namespace tessaret {

std::vector<std::string> SplitTokens(std::string_view text, char separator) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == separator) ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != separator) ++i;
    if (i > start) out.emplace_back(text.substr(start, i - start));
  }
  return out;
}

std::vector<std::string> SplitSectionLine(std::string_view text, char separator) {
  if (text.empty()) return {"", ""};
  const std::size_t sep = text.find(separator);
  // "ARC  2" gives "ARC" and "2", and so does "ARC2", where the last character serves as the
  // second part.
  const std::string_view name = sep == std::string_view::npos ? text.substr(0, text.size() - 1) : text.substr(0, sep);
  return {std::string(name), std::string(1, text.back())};
}

std::vector<std::string> SplitAttributeRow(std::string_view text, char separator) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (out.size() < 4 && i < text.size()) {
    while (i < text.size() && text[i] == separator) ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != separator) ++i;
    if (i > start) out.emplace_back(text.substr(start, i - start));
  }
  // `i` stands on the separator that ended the fourth field, or at the end.
  const std::string_view rest = out.size() == 4 && i < text.size() ? text.substr(i + 1) : std::string_view();
  out.emplace_back(TrimTrailingBlanks(rest));
  return out;
}

std::vector<std::string> SplitNumbers(std::string_view text) {
  std::string spaced;
  spaced.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a capital 'E' marks an exponent. The test of `i` keeps a leading '-' from looking
    // before the start of the text.
    if (text[i] == '-' && !(i > 0 && text[i - 1] == 'E')) spaced += ' ';
    spaced += text[i];
  }
  return SplitTokens(spaced, ' ');
}

// The cast makes bytes above 127 compare as large values; with a signed char they would be
// negative and be cut off as blanks.
std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

std::string_view TrimBlanks(std::string_view text) {
  text = TrimTrailingBlanks(text);
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  return text;
}

}  // namespace tessaret
