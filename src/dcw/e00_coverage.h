// The coverages of the e00 files that the converters take, and the two
// header lines that name the coverage and its first section.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaret {

enum class E00Section { Arc, Lab };

struct E00Coverage {
  std::string_view name;       // from the export header, "ponet.e00"
  std::string_view typeWord;   // starts every output line, "COAST"
  std::string_view tdfFile;    // collection of "e00 from folders to tdf"; empty: not collected
  std::string_view worldFile;  // world file of "Convert"; empty: unsupported there
  E00Section section;          // what the world file holds
};

// Every coverage, in the order of the tdf files.
const std::vector<E00Coverage>& E00Coverages();
const E00Coverage* FindE00Coverage(std::string_view coverageName);
// The coverage whose file name this is ("ponet.e00", exactly, lower case).
const E00Coverage* E00CoverageOfFileName(std::string_view fileName);

// The first two lines of an e00 file.
struct E00Header {
  std::string coverage;   // last "/" part of line 1, lower case, trimmed
  std::string section;    // line 2 up to its first blank
  std::string precision;  // last character of line 2; "2" is single precision
};
// std::out_of_range when the file has fewer than two lines, line 1 no text,
// or line 1 marks a compressed export ("EXP  1").
E00Header ReadE00Header(const std::vector<std::string>& lines);

// Reads the lines of an e00 file; a file error names the file.
std::vector<std::string> LoadE00Lines(const std::filesystem::path& path);

// The line `index` (0-based) of an e00 file; std::out_of_range naming the
// line when the file ends before it.
const std::string& E00Line(const std::vector<std::string>& lines, std::size_t index);

}  // namespace tessaret
