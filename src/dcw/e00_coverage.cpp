/*
 * Looks up e00 coverages in one fixed table and reads the header lines that pick an entry from it.
 * Lines loaded by LoadE00Lines go to ReadE00Header, and the coverage name it returns is the key
 * for FindE00Coverage. Header lines are fetched through E00Line, so a file that is too short
 * raises an exception instead of an access past the end.
 */
#include "dcw/e00_coverage.h"

#include <stdexcept>

#include "core/file_io.h"
#include "dcw/e00_text.h"

namespace tessaret {

const std::vector<E00Coverage>& E00Coverages() {
  static const std::vector<E00Coverage> table = {
      {"aepoint.e00", "AIRPORT", "airports.tdf", "airports.lonlat", E00Section::Lab},
      {"dnnet.e00", "RIVER", "river.tdf", "river.line", E00Section::Arc},
      {"ponet.e00", "COAST", "coast.tdf", "coast.line", E00Section::Arc},
      {"pppoly.e00", "CITY", "city.tdf", "city.line", E00Section::Arc},
      {"pppoint.e00", "LABEL", "label.tdf", "label.lonlat", E00Section::Lab},
      {"rdline.e00", "ROAD", "road.tdf", "road.lonlat", E00Section::Arc},
      {"lcpoly.e00", "CITY", "", "", E00Section::Arc},
  };
  return table;
}

// The result points into the static table, so it stays valid and the caller must not delete it.
const E00Coverage* FindE00Coverage(std::string_view coverageName) {
  for (const auto& c : E00Coverages())
    if (c.name == coverageName) return &c;
  return nullptr;
}

const E00Coverage* E00CoverageOfFileName(std::string_view fileName) {
  // An entry with an empty tdfFile counts as no match, so "lcpoly.e00" gives null here although
  // FindE00Coverage finds it.
  const E00Coverage* c = FindE00Coverage(fileName);
  return c && !c->tdfFile.empty() ? c : nullptr;
}

E00Header ReadE00Header(const std::vector<std::string>& lines) {
  const std::string& exportLine = E00Line(lines, 0);
  if (SplitTokens(exportLine, ' ').size() >= 2 && SplitTokens(exportLine, ' ')[1] == "1")
    throw std::out_of_range("this looks like a compressed e00 file (\"EXP  1\"); uncompress it first");
  // A line ending in "/PONET.E00" gives "ponet.e00"; an empty line or one of slashes alone leaves
  // no parts.
  const auto parts = SplitTokens(exportLine, '/');
  if (parts.empty()) throw std::out_of_range("line 1 holds no export header");
  E00Header h;
  for (char c : TrimBlanks(parts.back()))
    h.coverage += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  const auto section = SplitSectionLine(E00Line(lines, 1), ' ');
  h.section = section[0];
  h.precision = section[1];
  return h;
}

std::vector<std::string> LoadE00Lines(const std::filesystem::path& path) { return ReadLines(path); }

const std::string& E00Line(const std::vector<std::string>& lines, std::size_t index) {
  if (index >= lines.size())
    throw std::out_of_range("the file ends before line " + std::to_string(index + 1));
  return lines[index];
}

}  // namespace tessaret
