/*
 * Turns one e00 file into tdf lines held in memory. The header picks the coverage and section,
 * then either the arc reader or the label reader appends finished lines to the result. Both
 * advance one shared line index, which the outer function keeps outside its try block so that a
 * failure can be reported with its line. Failures while reading come back as text in the result,
 * beside the lines completed before them.
 */
#include "dcw/e00_tdf.h"

#include <stdexcept>

#include "core/errors.h"
#include "core/numbers.h"
#include "dcw/e00_coverage.h"
#include "dcw/e00_sections.h"
#include "dcw/e00_text.h"

namespace tessaret {

namespace {

const NumberFormat kPoint{'.'};

// "x,y" of a point: the texts as read, or the grid cell when projecting.
// Sets `outside` for a projected point outside the theater.
std::string PointText(const E00PointText& p, E00Projector* projector, bool& outside) {
  // Without a projector the text passes through unparsed, so its digits and exponent stay exactly
  // as written.
  if (!projector) return p.first + "," + p.second;
  const E00GridPoint g = projector->project(StrToFloat(p.first, kPoint), StrToFloat(p.second, kPoint));
  outside = g.outside;
  return IntToStr(g.column) + "," + IntToStr(g.row);
}

// The point count of an arc header: its last nine characters.
int64_t ArcHeaderCount(const std::string& line, std::size_t i) {
  // A header ending in "         2         3" gives 3; a line of nine characters or fewer is taken
  // whole.
  const std::string_view t = TrimTrailingBlanks(line);
  const int64_t n = StrToInt(TrimBlanks(t.substr(t.size() > 9 ? t.size() - 9 : 0)));
  if (n < 0) throw std::out_of_range("a negative point count");
  return n;
}

// Ends only at the closing header or by an exception: a file that runs out first makes E00Line
// throw.
void ReadArcs(const std::vector<std::string>& lines, std::size_t& i, const E00Coverage& cov, E00Projector* projector,
              std::vector<std::string>& out) {
  const bool keepOutside = cov.name == "ponet.e00";
  for (;;) {
    const std::string& header = E00Line(lines, i);
    const int64_t n = ArcHeaderCount(header, i);
    const auto first = SplitTokens(header, ' ');
    // Both signs are needed: an arc that starts with "-1" but has points is still read as an arc.
    if (n == 0 && !first.empty() && first[0] == "-1") return;
    ++i;
    std::string line = std::string(cov.typeWord) + " " + IntToStr(n);
    bool arcOutside = false;
    ReadE00ArcPoints(lines, i, n, [&](const E00PointText& p) {
      bool outside = false;
      line += ' ';
      line += PointText(p, projector, outside);
      // The remaining points are still read after one falls outside, because the index must reach
      // the next arc's header.
      if (outside && !keepOutside) arcOutside = true;
    });
    line += " 0";
    // Added only once all its points are read, so a damaged arc leaves no partial line.
    if (!arcOutside) out.push_back(std::move(line));
  }
}

// The labels must be read first: the attribute rows that follow refer to them by number. Output
// follows the order of the rows, not of the labels.
void ReadLabels(const std::vector<std::string>& lines, std::size_t& i, const E00Coverage& cov, E00Projector* projector,
                std::vector<std::string>& out) {
  const std::vector<E00Label> labels = ReadE00Labels(lines, i);
  ScanE00Attributes(lines, i, [&](const E00Attribute& a) {
    // Label numbers start at 1, so with 5 labels the row may name 1 to 5, and 1 is labels[0].
    if (a.label < 1 || std::size_t(a.label) > labels.size())
      throw std::out_of_range("the row names label " + IntToStr(a.label) + " of " +
                              IntToStr(int64_t(labels.size())));
    const E00Label& label = labels[std::size_t(a.label) - 1];
    bool outside = false;
    const std::string position = PointText({label.x, label.y}, projector, outside);
    const std::string code = a.fifthPart.substr(0, 1);
    // "ABig Lake" splits into code "A" and name "Big Lake"; the length test keeps substr(1) from
    // throwing on an empty part.
    const std::string name = a.fifthPart.size() > 1 ? a.fifthPart.substr(1) : std::string();
    if (!outside) out.push_back(std::string(cov.typeWord) + " 1 " + position + " " + code + " " + name);
  });
}

}  // namespace

std::string E00StoppedLine(const std::filesystem::path& path, std::size_t lineIndex, const std::string& reason) {
  return path.string() + ": reading stopped at line " + std::to_string(lineIndex + 1) + ": " + reason;
}

E00TdfResult ParseE00ToTdf(const std::filesystem::path& path, E00Projector* projector, Feedback& fb) {
  E00TdfResult result;
  std::size_t i = 0;
  try {
    const auto lines = LoadE00Lines(path);
    const E00Header h = ReadE00Header(lines);
    result.coverage = h.coverage;
    const E00Coverage* cov = FindE00Coverage(h.coverage);
    // An unknown coverage is forced into the unsupported branch, so `cov` is not null wherever it
    // is dereferenced.
    const std::string section = cov ? h.section : "invalid";
    i = 2;
    if (section == "ARC") {
      if (h.precision != "2") {
        result.stopped = "e00 is of Double Precision ARC Type";
        fb.message(result.stopped, "");
        return result;
      }
      ReadArcs(lines, i, *cov, projector, result.lines);
    } else if (section == "LAB") {
      if (h.precision == "2") ReadLabels(lines, i, *cov, projector, result.lines);
      else result.stopped = "its LAB section is not of single precision";
    } else {
      result.stopped = "Unable to Process e00 due to unsupported e00 type";
      fb.message(result.stopped, "");
    }
  } catch (const FileError& e) {
    result.stopped = ErrorReport(e);
    fb.log(result.stopped);
  } catch (const std::exception& e) {
    // `result` lives outside the try block, so the coverage and the lines already made survive the
    // exception.
    result.stopped = E00StoppedLine(path, i, e.what());
    fb.log(result.stopped);
  }
  return result;
}

}  // namespace tessaret
