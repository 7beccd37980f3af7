/*
 * Turns finished check results and their marks into a summary table, a details text and a PNG map,
 * without running any check itself. The summary lines are built first and handed to the details
 * text, which copies them in under its heading. Both texts name a post through the same helper, so
 * a post quoted there can be found on the map by its pixel. The map is computed in two parallel
 * passes, elevation extremes and then colours, and the legend is drawn last. One colour function
 * serves the map, its legend and the details text, which keeps the three in agreement.
 */
#include "terrain_check/check_report.h"

#include <algorithm>
#include <bit>

#include "core/numbers.h"
#include "core/parallel.h"
#include "platform/png_file.h"
#include "platform/rgb_image.h"
#include "viewer/bitmap_font.h"

namespace tessaret {

namespace {

// Fills up to `width` with spaces, on the left when `right` is set. Text already that long is
// returned whole, never cut, so a long title pushes the later columns of its line to the right.
std::string Pad(std::string s, std::size_t width, bool right = false) {
  if (s.size() >= width) return s;
  return right ? std::string(width - s.size(), ' ') + s : s + std::string(width - s.size(), ' ');
}

std::string Where(const TheaterView& view, const CheckMarks& marks, const CheckPost& p) {
  const auto [col, row] = marks.pixelOf(p.level, p.x, p.y);
  return DescribePost(view, p.level, p.x, p.y) + ", map " + IntToStr(col) + "," + IntToStr(row);
}

}  // namespace

// Doubles the scale until the integer quotient fits, so the result is a power of two: 1024 posts
// give 1, 2048 give 2, and 3000 give 4 (3000, 1500, 750).
int CheckMapScale(int n0) {
  int scale = 1;
  while (n0 / scale > kCheckMapSide) scale *= 2;
  return scale;
}

Rgb CheckRowColour(int row) {
  // Magenta levels, orange and yellow band codes and normals, blue, cyan
  // and violet water, red and pink objectives.
  constexpr Rgb kColours[kCheckRows] = {{255, 0, 255}, {255, 150, 0}, {255, 230, 0},  {0, 110, 255},
                                        {0, 230, 255}, {170, 80, 255}, {255, 0, 0},    {255, 150, 170}};
  // Rows count from 1, the table from 0. The clamp gives a row outside the range the first or last
  // colour instead of reading past the table.
  return kColours[std::clamp(row, 1, kCheckRows) - 1];
}

std::vector<std::string> SummaryTable(const TheaterView& view, const CheckMarks& marks,
                                      const std::vector<CheckResult>& results) {
  std::vector<std::string> out;
  // The widths 32, 14 and 15 must match those of the result lines below, where the first column is
  // made of a 4-wide id and the title.
  out.push_back(Pad("check", 32) + Pad("posts tested", 14, true) + Pad("posts failing", 15, true) + "  worst case");
  int failing = 0, judged = 0;
  std::string judgedIds, countedIds;
  for (const CheckResult& r : results) {
    std::string worst = "-";
    if (!r.ran()) worst = "not run: " + r.notRunReason();
    else if (r.worst()) worst = Where(view, marks, *r.worst()) + ": " + r.worst()->what;
    // An unjudged check that does not hold carries the reason in front of its worst case, because
    // it is left out of the failing total below.
    if (!r.judged() && !r.holds()) worst = std::string(kNotJudged) + ": " + worst;
    std::string& ids = r.judged() ? judgedIds : countedIds;
    ids += (ids.empty() ? "" : ", ") + r.id();
    judged += r.judged();
    failing += r.judged() && !r.holds();
    out.push_back(Pad(Pad(r.id(), 4) + r.title(), 32) + Pad(IntToStr(r.testedCount()), 14, true) +
                  Pad(r.ran() ? IntToStr(r.failingCount()) : "-", 15, true) + "  " + worst);
  }
  std::string verdict = "Judged: " + judgedIds;
  if (!countedIds.empty()) verdict += "; counted only (" + std::string(kNotJudged) + "): " + countedIds;
  verdict += ". ";
  verdict += failing ? IntToStr(failing) + " of " + IntToStr(judged) + " judged checks fail." : "Every judged check holds.";
  out.push_back(verdict);
  // Water the counts pass over, but a player sees.
  int64_t shared = 0, leftAlone = 0;
  // The left-alone count is taken out of the passed-over count, so that a post is reported in one
  // of the two lines only: 50 passed over with 20 of them left alone gives 30 and 20.
  for (const CheckResult& r : results)
    if (r.row() == kRowSea || r.row() == kRowLakes) {
      shared += r.passedOverFailingCount() - r.leftAloneFailingCount();
      leftAlone += r.leftAloneFailingCount();
    }
  if (shared)
    out.push_back(IntToStr(shared) + " posts in records shared with another place show water that is not level; the "
                  "game shows them so; the repair cannot reach them without a new layout of the level files");
  if (leftAlone)
    out.push_back(IntToStr(leftAlone) + " posts in flat segments left alone by -ignoresharedsegments show water that "
                  "is not level; an Apply without that switch writes them");
  return out;
}

std::string DetailsText(const TheaterView& view, const CheckMarks& marks, const std::vector<CheckResult>& results,
                        const std::vector<std::string>& summary) {
  std::string t = "Terrain check of " + view.levels[0].levelPath + " ... L5, N0 = " + IntToStr(view.n0) + " posts\n\n";
  for (const std::string& line : summary) t += line + "\n";
  for (const CheckResult& r : results) {
    t += "\n" + r.id() + "  " + r.title() + ": " + IntToStr(r.testedCount()) + " posts tested, ";
    t += r.ran() ? IntToStr(r.failingCount()) + " failing" : "not run: " + r.notRunReason();
    t += r.judged() ? "\n" : " (" + std::string(kNotJudged) + "; not judged)\n";
    for (const std::string& n : r.notes()) t += "  " + n + "\n";
    if (r.worst()) t += "  worst: " + Where(view, marks, *r.worst()) + ": " + r.worst()->what + "\n";
    for (const CheckPost& p : r.failures()) t += "  " + Where(view, marks, p) + ": " + p.what + "\n";
    // The stored list can be shorter than the count; with 500 failing and 20 stored, the line says
    // 480 more.
    if (r.failingCount() > int64_t(r.failures().size()))
      t += "  ... and " + IntToStr(r.failingCount() - int64_t(r.failures().size())) + " more\n";
  }
  t += "\nMap: " + IntToStr(marks.bits().width()) + " x " + IntToStr(marks.bits().height()) + " pixels, " +
       IntToStr(marks.scale()) + " level-0 post(s) to a pixel side, north at the top; failing posts:\n";
  for (const CheckResult& r : results) {
    const Rgb c = CheckRowColour(r.row());
    t += "  " + r.id() + " (" + r.title() + "): RGB " + IntToStr(c.r) + "," + IntToStr(c.g) + "," + IntToStr(c.b) + "\n";
  }
  return t;
}

namespace {

// The legend below the map: a swatch and the name of each row, in two
// columns.
void DrawLegend(RgbImage& image, int top, const std::vector<CheckResult>& results) {
  for (int r = top; r < image.height; ++r)
    for (int c = 0; c < image.width; ++c) {
      uint8_t* p = &image.rgb[(std::size_t(r) * image.width + c) * 3];
      p[0] = p[1] = p[2] = 24;
    }
  // Rounded up, so the left column takes the odd entry. Eight results give 4 rows, the last swatch
  // ending 46 pixels below `top`, within the 52 of kCheckLegendHeight; a fifth row would end at
  // 57, and the swatch loop does not clip.
  const int rowsPerColumn = (int(results.size()) + 1) / 2, columnWidth = image.width / 2;
  for (std::size_t i = 0; i < results.size(); ++i) {
    // With 4 rows per column, result 5 lands in the second column, second row: y = top + 6 + 11.
    const int x = 6 + int(i) / rowsPerColumn * columnWidth, y = top + 6 + int(i) % rowsPerColumn * 11;
    const Rgb colour = CheckRowColour(results[i].row());
    for (int dy = 0; dy < 7; ++dy)
      for (int dx = 0; dx < 9; ++dx) {
        uint8_t* p = &image.rgb[(std::size_t(y + dy) * image.width + x + dx) * 3];
        p[0] = colour.r, p[1] = colour.g, p[2] = colour.b;
      }
    DrawText(image, x + 14, y, results[i].id() + " " + results[i].title(), {230, 230, 230});
  }
}

}  // namespace

void WriteCheckMap(const std::filesystem::path& path, const TheaterView& view, const CheckMarks& marks,
                   const Palette& palette, const std::vector<CheckResult>& results) {
  const Grid<uint8_t>& bits = marks.bits();
  const int w = bits.width(), h = bits.height(), scale = marks.scale(), n0 = view.n0;
  const KnownGrid& g = view.known[0];
  auto elevation = [&](int col, int row) {
    // Row 0 of the map is the highest y, which puts north at the top. One post stands for the
    // whole pixel, with no averaging: at n0 = 2048 and scale 2, row 0 reads y = 2047 and row 1
    // reads y = 2045.
    const int x = col * scale, y = n0 - 1 - row * scale;
    return int(g.known(x, y) ? g.value(x, y) : view.levels[0].elevation[x][y]);
  };
  // Bands of map rows on every core: the extremes, then the colours.
  const int bands = WorkerThreads(0, h, 64);
  // One pair per band, so each task writes only its own element and no lock is needed. The
  // inverted start values lose to the first elevation compared.
  std::vector<std::pair<int, int>> extremes(bands, {INT32_MAX, INT32_MIN});
  ForEachTask(bands, bands, [&](long long p) {
    for (int r = int(h * p / bands); r < h * (p + 1) / bands; ++r)
      for (int c = 0; c < w; ++c) {
        const int e = elevation(c, r);
        extremes[p] = {std::min(extremes[p].first, e), std::max(extremes[p].second, e)};
      }
  });
  // The extremes of the whole map must be known before a pixel is coloured; extremes per band
  // would give the same elevation different colours across the map.
  int lowest = INT32_MAX, highest = INT32_MIN;
  for (auto [lo, hi] : extremes) lowest = std::min(lowest, lo), highest = std::max(highest, hi);
  RgbImage image{w, h + kCheckLegendHeight, std::vector<uint8_t>(std::size_t(w) * (h + kCheckLegendHeight) * 3)};
  auto put = [&](int c, int r, Rgb v) {
    uint8_t* p = &image.rgb[(std::size_t(r) * w + c) * 3];
    p[0] = v.r, p[1] = v.g, p[2] = v.b;
  };
  // Each failing pixel is drawn 3 x 3 so that a single post shows, the
  // lowest row on top: a pixel takes the colour of the lowest row marked
  // in the 3 x 3 pixels around it, else that of its elevation.
  auto marked = [&](int c, int r) {
    // Gathering the neighbours' bits, rather than painting outward from a marked pixel, lets each
    // task write only the pixels of its own band, although it reads marks across the band's edge.
    // The bounds are clamped at the map's border.
    uint8_t any = 0;
    for (int dc = std::max(c - 1, 0); dc <= std::min(c + 1, w - 1); ++dc)
      for (int dr = std::max(r - 1, 0); dr <= std::min(r + 1, h - 1); ++dr) any |= bits[dc][dr];
    return any;
  };
  ForEachTask(bands, bands, [&](long long p) {
    for (int r = int(h * p / bands); r < h * (p + 1) / bands; ++r)
      for (int c = 0; c < w; ++c) {
        const uint8_t any = marked(c, r);
        // Bit 0 stands for row 1, hence the + 1: bits 2 and 5 set give countr_zero 2 and so the
        // colour of row 3. Zero is handled first, as it has no lowest set bit.
        put(c, r, any ? CheckRowColour(std::countr_zero(any) + 1) : ReliefColour(elevation(c, r), palette, lowest, highest));
      }
  });
  DrawLegend(image, h, results);
  // Fast compression: the map is written on every check.
  WritePng(path, image.width, image.height, image.rgb, PngCompression::Fast);
}

}  // namespace tessaret
