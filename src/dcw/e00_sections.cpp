/*
 * Walks the arc points, label records and attribute rows of an e00 file, handing points and rows
 * to a callback as they are read. The caller's line index is shared by the readers and moves on
 * only after a line is dealt with, so an exception, even one from the callback, leaves it on the
 * line at fault. Labels must be read before the attribute rows that refer to them.
 */
#include "dcw/e00_sections.h"

#include <stdexcept>

#include "core/numbers.h"
#include "dcw/e00_coverage.h"
#include "dcw/e00_text.h"

namespace tessaret {

namespace {
constexpr const char* kZero = "0.0000000E+00";

std::out_of_range FewFields(const char* what) {
  return std::out_of_range("too few fields for " + std::string(what));
}
}  // namespace

void ReadE00ArcPoints(const std::vector<std::string>& lines, std::size_t& i, int64_t n,
                      const std::function<void(const E00PointText&)>& take) {
  for (int64_t k = 0; k < (n + 1) / 2; ++k) {
    const auto f = SplitNumbers(E00Line(lines, i));
    // Exactly n points: the last line of an odd arc gives one, every other
    // line two, so that the count written before the points holds.
    const bool onePoint = n % 2 == 1 && k == (n - 1) / 2;
    if (f.size() < (onePoint ? 2u : 4u)) throw FewFields(onePoint ? "a point" : "two points");
    take({f[0], f[1]});
    if (!onePoint) take({f[2], f[3]});
    ++i;
  }
}

std::vector<E00Label> ReadE00Labels(const std::vector<std::string>& lines, std::size_t& i) {
  std::vector<E00Label> labels;
  for (;;) {
    const auto f = SplitNumbers(TrimBlanks(E00Line(lines, i)));
    if (f.empty()) throw FewFields("a label");
    // This test comes before the field count because the end record may have fewer than four
    // fields.
    if (f[0] == "-1") break;
    if (f.size() < 4) throw FewFields("a label");
    labels.push_back({f[0], f[1], f[2], f[3]});
    i += 2;
  }
  ++i;
  return labels;
}

void ScanE00Attributes(const std::vector<std::string>& lines, std::size_t& i,
                       const std::function<void(const E00Attribute&)>& take) {
  for (;;) {
    const std::string_view t = TrimBlanks(E00Line(lines, i));
    if (t.empty()) {
      i += 2;
      continue;
    }
    const auto f = SplitAttributeRow(t, ' ');
    if (f[0] == "EOS") return;
    if (f.size() >= 3 && f[0] == kZero && f[1] == kZero) {
      // SplitAttributeRow adds the rest as a last element, so five elements mean four real fields.
      if (f.size() < 5) throw FewFields("an attribute row");
      take({StrToInt(f[2]), f[4]});
      i += 2;
    } else {
      ++i;
    }
  }
}

}  // namespace tessaret
