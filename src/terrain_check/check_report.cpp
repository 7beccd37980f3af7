/*
 * Turns finished check results and marks into a text table, a longer text and a PNG map. Positions
 * in the texts go through CheckMarks::pixelOf, so they name the same pixels the map colours.
 * SummaryTable comes first, as its lines are handed to DetailsText. The marks are read here
 * without atomics, so the checks must have ended before the map is drawn.
 */
#include "terrain_check/check_report.h"

#include <algorithm>

#include "core/numbers.h"
#include "platform/png_file.h"

namespace tessaret {

namespace {

// Indexed by group number minus 1, in the order of the colours in CheckGroupColour.
constexpr const char* kGroupNames[] = {"levels agree", "band codes and normals", "water", "objectives"};

// Fills with spaces up to width; `right` aligns the text to the right. Longer text is kept whole,
// so a long title shifts its row rather than losing characters.
std::string Pad(std::string s, std::size_t width, bool right = false) {
  if (s.size() >= width) return s;
  return right ? std::string(width - s.size(), ' ') + s : s + std::string(width - s.size(), ' ');
}

// Gives both the post in its own level and its map pixel, so that a line of the report can be
// found on the picture.
std::string Where(const TheaterView& view, const CheckMarks& marks, const CheckPost& p) {
  const auto [col, row] = marks.pixelOf(p.level, p.x, p.y);
  return DescribePost(view, p.level, p.x, p.y) + ", map " + IntToStr(col) + "," + IntToStr(row);
}

}  // namespace

int CheckMapScale(int n0) {
  // Doubling keeps the scale a power of two: 4096 posts give 4 and a map of 1024 pixels, while
  // 1024 posts or fewer give 1.
  int scale = 1;
  while (n0 / scale > kCheckMapSide) scale *= 2;
  return scale;
}

Rgb CheckGroupColour(int group) {
  switch (group) {
    case 1: return {255, 0, 255};  // magenta
    case 2: return {255, 150, 0};  // orange
    case 3: return {0, 110, 255};  // blue
    default: return {255, 0, 0};   // red
  }
}

std::vector<std::string> SummaryTable(const TheaterView& view, const CheckMarks& marks,
                                      const std::vector<CheckResult>& results) {
  std::vector<std::string> out;
  out.push_back(Pad("check", 32) + Pad("posts tested", 14, true) + Pad("posts failing", 15, true) + "  worst case");
  int failing = 0;
  for (const CheckResult& r : results) {
    std::string worst = "-";
    if (!r.ran()) worst = "not run: " + r.notRunReason();
    else if (r.worst()) worst = Where(view, marks, *r.worst()) + ": " + r.worst()->what;
    // A check that did not run does not hold either, so it counts as failing in the verdict
    // although its row shows no number.
    failing += !r.holds();
    out.push_back(Pad(Pad(r.id(), 4) + r.title(), 32) + Pad(IntToStr(r.testedCount()), 14, true) +
                  Pad(r.ran() ? IntToStr(r.failingCount()) : "-", 15, true) + "  " + worst);
  }
  out.push_back(failing ? IntToStr(failing) + " of " + IntToStr(int64_t(results.size())) + " checks fail."
                        : "Every check holds.");
  return out;
}

std::string DetailsText(const TheaterView& view, const CheckMarks& marks, const std::vector<CheckResult>& results,
                        const std::vector<std::string>& summary) {
  std::string t = "Terrain check of " + view.levels[0].levelPath + " ... L5, N0 = " + IntToStr(view.n0) + " posts\n\n";
  for (const std::string& line : summary) t += line + "\n";
  for (const CheckResult& r : results) {
    t += "\n" + r.id() + "  " + r.title() + ": " + IntToStr(r.testedCount()) + " posts tested, ";
    t += r.ran() ? IntToStr(r.failingCount()) + " failing\n" : "not run: " + r.notRunReason() + "\n";
    for (const std::string& n : r.notes()) t += "  " + n + "\n";
    if (r.worst()) t += "  worst: " + Where(view, marks, *r.worst()) + ": " + r.worst()->what + "\n";
    for (const CheckPost& p : r.failures()) t += "  " + Where(view, marks, p) + ": " + p.what + "\n";
    // Only the first kKeptFailures posts are kept while the count goes on: 250 failures list 200
    // and end with "and 50 more".
    if (r.failingCount() > int64_t(r.failures().size()))
      t += "  ... and " + IntToStr(r.failingCount() - int64_t(r.failures().size())) + " more\n";
  }
  t += "\nMap: " + IntToStr(marks.bits().width()) + " x " + IntToStr(marks.bits().height()) + " pixels, " +
       IntToStr(marks.scale()) + " level-0 post(s) to a pixel side, north at the top; failing posts:\n";
  // Groups are numbered from 1, hence the g - 1 for the name.
  for (int g = 1; g <= 4; ++g) {
    const Rgb c = CheckGroupColour(g);
    t += "  check " + IntToStr(g) + " (" + kGroupNames[g - 1] + "): RGB " + IntToStr(c.r) + "," + IntToStr(c.g) + "," +
         IntToStr(c.b) + "\n";
  }
  return t;
}

void WriteCheckMap(const std::filesystem::path& path, const TheaterView& view, const CheckMarks& marks,
                   const Palette& palette) {
  const Grid<uint8_t>& bits = marks.bits();
  const int w = bits.width(), h = bits.height(), scale = marks.scale(), n0 = view.n0;
  const KnownGrid& g = view.known[0];
  // The inverse of pixelOf at level 0: row 0 is the northern edge, the highest y. With n0 4096 and
  // scale 4, row 0 reads y 4095 and row 1023 reads y 3. A known value is preferred to the
  // elevation in the level's own view.
  auto elevation = [&](int col, int row) {
    const int x = col * scale, y = n0 - 1 - row * scale;
    return int(g.known[x][y] ? g.value[x][y] : view.levels[0].elevation[x][y]);
  };
  // The colour range comes from the sampled pixels alone, so a peak between two samples does not
  // stretch it. It has to be complete before the first pixel is coloured.
  int lowest = INT32_MAX, highest = INT32_MIN;
  for (int c = 0; c < w; ++c)
    for (int r = 0; r < h; ++r) {
      lowest = std::min(lowest, elevation(c, r));
      highest = std::max(highest, elevation(c, r));
    }
  std::vector<uint8_t> rgb(std::size_t(w) * h * 3);
  // The picture is stored row by row with three bytes to a pixel, while the grids are indexed
  // column first.
  auto put = [&](int c, int r, Rgb v) {
    uint8_t* p = &rgb[(std::size_t(r) * w + c) * 3];
    p[0] = v.r, p[1] = v.g, p[2] = v.b;
  };
  for (int c = 0; c < w; ++c)
    for (int r = 0; r < h; ++r) put(c, r, ElevationColour(elevation(c, r), palette, lowest, highest));
  // Each failing pixel drawn 3 x 3 so that a single post shows; the lower
  // group is drawn last and stays on top.
  for (int group = 4; group >= 1; --group) {
    // The same bit that CheckMarks::mark sets for the group: group 3 is bit value 4.
    const uint8_t bit = uint8_t(1u << (group - 1));
    const Rgb colour = CheckGroupColour(group);
    for (int c = 0; c < w; ++c)
      for (int r = 0; r < h; ++r) {
        if (!(bits[c][r] & bit)) continue;
        // The enlarged dot goes into the picture, not into the marks, so it does not spread
        // further. At the map's edge the part outside is cut off.
        for (int dc = -1; dc <= 1; ++dc)
          for (int dr = -1; dr <= 1; ++dr)
            if (c + dc >= 0 && c + dc < w && r + dr >= 0 && r + dr < h) put(c + dc, r + dr, colour);
      }
  }
  // Fast compression: the map is written on every check.
  WritePng(path, w, h, rgb, PngCompression::Fast);
}

}  // namespace tessaret
