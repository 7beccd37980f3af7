/*
 * Appends one e00 file to an open world file, keeping the binary records and the companion text
 * lines in step. ConvertE00ToLonLat checks the header against the kind of world file, then lets
 * AppendArcs or AppendLabels read the sections. The world file must come from NewE00WorldFile,
 * which writes the header bytes first. Failures are logged here rather than passed on, so further
 * files can be appended afterwards.
 */
#include "dcw/e00_world.h"

#include <algorithm>
#include <stdexcept>

#include "core/errors.h"
#include "dcw/e00_sections.h"
#include "dcw/e00_tdf.h"
#include "dcw/e00_text.h"

namespace tessaret {

namespace {

const NumberFormat kPoint{'.'};

void AppendArcs(const std::vector<std::string>& lines, std::size_t& i, const E00Coverage& cov, E00WorldFile& file) {
  for (;;) {
    const auto f = SplitTokens(E00Line(lines, i), ' ');
    if (f.size() < 7) throw std::out_of_range("no arc header of seven fields");
    const int32_t from = StrToInt(f[2]), to = StrToInt(f[3]), n = StrToInt(f[6]);
    // The end record must also have seven fields, since the count is taken from the seventh before
    // this test.
    if (n == 0 && f[0] == "-1") return;
    if (n < 0) throw std::out_of_range("a negative point count");
    ++i;
    // The arc is gathered in its own buffer and copied over only when all its points have parsed,
    // so a bad line adds nothing to either output.
    ByteWriter arc;
    // Three int32 take 12 bytes and a point takes 8, so three points make 36. The cap at 65536
    // points keeps a huge count in a damaged header from reserving memory up front; longer arcs
    // simply grow.
    arc.bytes().reserve(12 + 8 * std::size_t(std::min(n, 1 << 16)));
    arc.i32(n);
    arc.i32(from);
    arc.i32(to);
    std::string text = std::string(cov.typeWord) + " " + IntToStr(n) + " " + IntToStr(from) + " " + IntToStr(to);
    ReadE00ArcPoints(lines, i, n, [&](const E00PointText& p) {
      const double x = StrToFloat(p.first, kPoint), y = StrToFloat(p.second, kPoint);
      arc.f32(float(x));
      arc.f32(float(y));
      text += ' ';
      // The text is formatted from the double, so it can show digits that the 32-bit float in the
      // binary record has lost.
      text += FormatGeneral(x, file.numbers);
      text += '|';
      text += FormatGeneral(y, file.numbers);
    });
    file.bytes.raw(arc.bytes());
    file.text.push_back(text + " endpoly");
  }
}

void AppendLabels(const std::vector<std::string>& lines, std::size_t& i, const E00Coverage& cov, E00WorldFile& file) {
  struct Position {
    double x, y;
  };
  std::vector<Position> labels;
  // Positions are parsed before the first record is written, so one bad coordinate means no labels
  // at all from this file.
  for (const E00Label& l : ReadE00Labels(lines, i)) labels.push_back({StrToFloat(l.x, kPoint), StrToFloat(l.y, kPoint)});
  ScanE00Attributes(lines, i, [&](const E00Attribute& a) {
    if (a.label < 1 || std::size_t(a.label) > labels.size())
      throw std::out_of_range("the row names label " + IntToStr(a.label) + " of " +
                              IntToStr(int64_t(labels.size())));
    const Position& p = labels[std::size_t(a.label) - 1];
    // The leading code character is dropped, as the world file has no field for it.
    std::string name = a.fifthPart.size() > 1 ? a.fifthPart.substr(1) : std::string();
    if (name.empty()) name = "No Name";
    file.bytes.f64(p.x);
    file.bytes.f64(p.y);
    // The length counts bytes and no terminator follows: "Denver" makes a record of 16 + 4 + 6 =
    // 26 bytes.
    file.bytes.i32(int32_t(name.size()));
    file.bytes.raw({reinterpret_cast<const uint8_t*>(name.data()), name.size()});
    file.text.push_back(std::string(cov.typeWord) + " " + FormatGeneral(p.x, file.numbers) + " " +
                        FormatGeneral(p.y, file.numbers) + " " + name);
  });
}

}  // namespace

E00WorldFile NewE00WorldFile(E00Section section, NumberFormat numbers) {
  E00WorldFile f;
  f.section = section;
  f.numbers = numbers;
  const char* header = section == E00Section::Arc ? "ARC" : "LAB";
  for (int k = 0; k < 3; ++k) f.bytes.u8(uint8_t(header[k]));
  return f;
}

std::string ConvertE00ToLonLat(const std::filesystem::path& path, E00WorldFile& file, Feedback& fb) {
  std::string coverage;
  std::size_t i = 0;
  bool groupOpen = false;
  try {
    const auto lines = LoadE00Lines(path);
    const E00Header h = ReadE00Header(lines);
    coverage = h.coverage;
    const E00Coverage* cov = FindE00Coverage(h.coverage);
    // A coverage without a world file, such as "lcpoly.e00", is treated like an unknown one.
    const std::string section = cov && !cov->worldFile.empty() ? h.section : "invalid";
    i = 2;
    if (section == "ARC" || section == "LAB") {
      const E00Section kind = section == "ARC" ? E00Section::Arc : E00Section::Lab;
      if (kind == E00Section::Arc && h.precision != "2") {
        fb.message("e00 is of Double Precision ARC Type", "");
      } else if (kind != file.section) {
        fb.log(path.string() + ": skipped, its " + section + " section does not belong in a " +
               (file.section == E00Section::Arc ? "line" : "point") + " file");
      } else if (kind == E00Section::Arc) {
        // Set before the first arc is read, so that an exception in AppendArcs still leads to the
        // end mark below.
        groupOpen = true;
        AppendArcs(lines, i, *cov, file);
      } else if (h.precision == "2") {
        AppendLabels(lines, i, *cov, file);
      }
    } else {
      fb.message("Unable to Process e00 due to unsupported e00 type", "");
    }
  } catch (const FileError& e) {
    fb.log(ErrorReport(e));
  } catch (const std::exception& e) {
    fb.log(E00StoppedLine(path, i, e.what()));
  }
  if (groupOpen) {
    // A reader can tell this from an arc's leading point count, because AppendArcs refuses
    // negative counts.
    file.bytes.i32(-1);
    file.text.push_back("#### END GROUP ####");
  }
  return coverage;
}

}  // namespace tessaret
