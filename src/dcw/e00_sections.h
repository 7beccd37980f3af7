// The two sections of an e00 file that the converters read: ARC (arcs of
// single-precision points) and LAB (label points) with the attribute rows
// that name them. The readers advance a line index that stays on the line
// being read, so that a failure can say where the file went wrong.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tessaret {

using E00PointText = std::pair<std::string, std::string>;  // x, y as written

// The ⌈n/2⌉ coordinate lines of an arc of n points from line `i` on: the
// last line of an odd arc gives its first two numbers as one point, every
// other line its first four as two; each point goes to `take` while `i` is
// on its line. `i` ends on the line after the last
// coordinate line. std::out_of_range for a line of fewer fields or a file
// that ends early.
void ReadE00ArcPoints(const std::vector<std::string>& lines, std::size_t& i, int64_t n,
                      const std::function<void(const E00PointText&)>& take);

struct E00Label {
  std::string id, polygon, x, y;
};
// Label records of two lines each from line `i` up to the record line whose
// first field is "-1"; `i` ends on the line after that one.
std::vector<E00Label> ReadE00Labels(const std::vector<std::string>& lines, std::size_t& i);

// An attribute row of a point feature: label number (1 for the first label)
// and the fifth part of the row (a one-character code, then the name).
struct E00Attribute {
  int label = 0;
  std::string fifthPart;
};
// Scans from line `i` up to a line whose first field is "EOS" for rows whose
// first two fields are "0.0000000E+00"; each goes to `take`, and the line
// after it is skipped, as is the line after an empty one. ConversionError
// for a label number that is not an integer; std::out_of_range for a row of
// fewer than four fields and for a file that ends before "EOS".
void ScanE00Attributes(const std::vector<std::string>& lines, std::size_t& i,
                       const std::function<void(const E00Attribute&)>& take);

}  // namespace tessaret
