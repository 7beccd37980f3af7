/*
 * Cuts, moves and shrinks the loaded elevation grid in place. grid[x] is one column of posts, so
 * work along y shifts values inside a column and work along x copies between columns. The tools
 * check the mesh and their numbers first and throw UsageError while the grid is still untouched;
 * then they log and edit. The removing tools replace the grid through Cut, whereas ScaleRows and
 * ScaleLines only lower GridHeight or GridWidth, so the grid may hold more posts than its stated
 * size.
 */
#include "viewer/grid_editing.h"

#include <algorithm>
#include <vector>

#include "core/errors.h"

namespace tessaret {

namespace {

std::string Str(int64_t v) { return IntToStr(v); }

// The loaded grid: GridWidth x GridHeight posts, all held by the grid.
void RequireMesh(const MeshState& mesh, const std::string& tool) {
  if (mesh.GridWidth <= 0 || mesh.GridHeight <= 0 || mesh.grid.empty())
    throw UsageError(tool + ": no grid is loaded; load or make a mesh first");
  // A larger grid is accepted, as that is what ScaleRows and ScaleLines leave behind.
  if (mesh.grid.width() < mesh.GridWidth || mesh.grid.height() < mesh.GridHeight)
    throw UsageError(tool + ": the grid holds " + Str(mesh.grid.width()) + " x " + Str(mesh.grid.height()) +
                     " posts, fewer than its size " + Str(mesh.GridWidth) + " x " + Str(mesh.GridHeight));
}

void RequireBand(int a, int b, int size, const std::string& tool, const char* startBox, const char* endBox,
                 const char* what) {
  // The band is half open: b is the first index kept, so b == size reaches the end and a == b
  // removes nothing.
  if (a < 0 || b < a || b > size)
    throw UsageError(tool + ": " + startBox + " " + Str(a) + " and " + endBox + " " + Str(b) +
                     " do not fit the grid's " + Str(size) + " " + what + " (0 <= " + startBox + " <= " + endBox +
                     " <= " + Str(size) + "); the grid is unchanged");
}

void RequireScale(double f, NumberFormat fmt, const std::string& tool) {
  // Written as a negation so that NaN is refused too.
  if (!(f > 0 && f <= 1))
    throw UsageError(tool + ": scale " + FormatGeneral(f, fmt) +
                     " would move posts outside the grid; it must be above 0 and at most 1; the grid is unchanged");
}

// The grid with `width` columns of `height` posts, each the old value
// where it has one.
TSrtmGrid Cut(const TSrtmGrid& g, int width, int height) {
  TSrtmGrid out(width, height);
  const int h = std::min(height, g.height());
  for (int x = 0; x < std::min(width, g.width()); ++x) std::copy_n(g[x], h, out[x]);
  return out;
}

// Moves post i of one line of `n` posts (reached through `at`) to
// round(f * i), in ascending order, so a later post wins a shared target.
template <class At>
void Squeeze(int n, double f, At at) {
  // With f at most 1 the target never lies past i, so no post is overwritten before it has been
  // read.
  for (int i = 0; i < n; ++i) at(static_cast<int>(Round(f * i))) = at(i);
}

}  // namespace

void RemoveLines(MeshState& mesh, int y1, int y2, Feedback& fb) {
  RequireMesh(mesh, "Remove lines");
  RequireBand(y1, y2, mesh.GridHeight, "Remove lines", "Y start", "Y end", "lines");
  const int d = y2 - y1;
  fb.log("remove lines " + Str(y1) + "-" + Str(y2) + ", range: " + Str(d));
  if (d > 0)
    for (int j = 0; j < mesh.GridWidth; ++j)
      std::copy(mesh.grid[j] + y2, mesh.grid[j] + mesh.GridHeight, mesh.grid[j] + y1);
  mesh.GridHeight -= d;
  mesh.grid = Cut(mesh.grid, mesh.grid.width(), mesh.GridHeight);
}

void RemoveRows(MeshState& mesh, int x1, int x2, Feedback& fb) {
  RequireMesh(mesh, "Remove rows");
  RequireBand(x1, x2, mesh.GridWidth, "Remove rows", "X start", "X end", "rows");
  const int d = x2 - x1;
  fb.log("remove rows " + Str(x1) + "-" + Str(x2));
  const int h = mesh.grid.height();
  // Goes left to right, so a column is overwritten only if it lies in the removed band or has
  // already been copied.
  if (d > 0)
    for (int i = x2; i < mesh.GridWidth; ++i) std::copy_n(mesh.grid[i], h, mesh.grid[i - d]);
  mesh.GridWidth -= d;
  mesh.grid = Cut(mesh.grid, mesh.GridWidth, h);
}

void MoveArea(MeshState& mesh, const EditBoxes& b, Feedback& fb) {
  const std::string tool = "Move area";
  RequireMesh(mesh, tool);
  // The first box sets the size; x2End and y2End go only into the log.
  const int w = b.xEnd - b.xStart, h = b.yEnd - b.yStart;
  const auto fits = [&](int x, int y) {
    return w >= 0 && h >= 0 && x >= 0 && y >= 0 && int64_t{x} + w <= mesh.GridWidth &&
           int64_t{y} + h <= mesh.GridHeight;
  };
  if (!fits(b.xStart, b.yStart) || !fits(b.x2Start, b.y2Start))
    throw UsageError(tool + ": the block of " + Str(w) + " x " + Str(h) + " posts from (" + Str(b.xStart) + "," +
                     Str(b.yStart) + ") to (" + Str(b.x2Start) + "," + Str(b.y2Start) + ") does not fit the grid of " +
                     Str(mesh.GridWidth) + " x " + Str(mesh.GridHeight) + " posts; the grid is unchanged");
  fb.log("move area (" + Str(b.xStart) + "," + Str(b.yStart) + ")x(" + Str(b.xEnd) + "," + Str(b.yEnd) + ") to (" +
         Str(b.x2Start) + "," + Str(b.y2Start) + ")x(" + Str(b.x2End) + "," + Str(b.y2End) + ")");
  TSrtmGrid block(w, h);
  for (int k = 0; k < w; ++k) {
    int16_t* column = mesh.grid[b.xStart + k] + b.yStart;
    std::copy_n(column, h, block[k]);
    std::fill_n(column, h, int16_t{0});
  }
  // A separate loop, because saving and clearing must be finished first. Moving columns 0-2 to 1-3
  // in a single loop would overwrite column 1 before it was saved and then clear it.
  for (int k = 0; k < w; ++k) std::copy_n(block[k], h, mesh.grid[b.x2Start + k] + b.y2Start);
}

// Rows here are positions along y, while RemoveRows cuts along x; ScaleLines and RemoveLines
// differ in the same way.
void ScaleRows(MeshState& mesh, double f, NumberFormat fmt, Feedback& fb) {
  RequireMesh(mesh, "Scale rows");
  RequireScale(f, fmt, "Scale rows");
  fb.log("scale rows by " + FormatGeneral(f, fmt));
  for (int j = 0; j < mesh.GridWidth; ++j) {
    std::vector<int16_t> n(mesh.GridHeight, 0);
    // Several posts may share a target and the last one stays: with f = 0.3, posts 39, 40 and 41
    // land on 12, which ends with the value of 41.
    for (int i = 0; i < mesh.GridHeight; ++i) n[Round(f * i)] = mesh.grid[j][i];
    std::copy(n.begin(), n.end(), mesh.grid[j]);
  }
  // A small f can round the height to 0, after which RequireMesh refuses the mesh.
  mesh.GridHeight = static_cast<int32_t>(Round(f * mesh.GridHeight));
}

void ScaleLines(MeshState& mesh, double f, NumberFormat fmt, Feedback& fb) {
  RequireMesh(mesh, "Scale lines");
  RequireScale(f, fmt, "Scale lines");
  fb.log("scale lines by " + FormatGeneral(f, fmt));
  TSrtmGrid n(mesh.GridWidth, mesh.GridHeight);
  for (int j = 0; j < mesh.GridWidth; ++j) std::copy_n(mesh.grid[j], mesh.GridHeight, n[Round(f * j)]);
  for (int j = 0; j < mesh.GridWidth; ++j) std::copy_n(n[j], mesh.GridHeight, mesh.grid[j]);
  mesh.GridWidth = static_cast<int32_t>(Round(f * mesh.GridWidth));
}

void ScaleLinesFromXY(MeshState& mesh, double f, NumberFormat fmt, Feedback& fb) {
  const std::string tool = "Scale lines from x,y on";
  RequireMesh(mesh, tool);
  if (mesh.GridWidth <= kScaleFromColumn || mesh.GridHeight <= kScaleFromRow)
    throw UsageError(tool + ": the region starts at column " + Str(kScaleFromColumn) + ", row " +
                     Str(kScaleFromRow) + ", outside the grid of " + Str(mesh.GridWidth) + " x " +
                     Str(mesh.GridHeight) + " posts; the grid is unchanged");
  RequireScale(f, fmt, tool);
  fb.log("scale lines by " + FormatGeneral(f, fmt));
  const int w = mesh.GridWidth - kScaleFromColumn, h = mesh.GridHeight - kScaleFromRow;
  TSrtmGrid copy(w, h);
  for (int k = 0; k < w; ++k) {
    int16_t* column = mesh.grid[kScaleFromColumn + k] + kScaleFromRow;
    std::copy_n(column, h, copy[k]);
    std::fill_n(column, h, int16_t{0});
  }
  // Shrinks the region along x, one row at a time; k counts from kScaleFromColumn, so that column
  // keeps its place, and GridWidth does not change. The explicit int16_t& lets Squeeze assign
  // through the call.
  for (int r = 0; r < h; ++r) Squeeze(w, f, [&](int k) -> int16_t& { return copy[k][r]; });
  for (int k = 0; k < w; ++k) std::copy_n(copy[k], h, mesh.grid[kScaleFromColumn + k] + kScaleFromRow);
}

std::string WidthLabel(const MeshState& mesh) { return "width: " + Str(mesh.GridWidth); }
std::string HeightLabel(const MeshState& mesh) { return "height: " + Str(mesh.GridHeight); }

}  // namespace tessaret
