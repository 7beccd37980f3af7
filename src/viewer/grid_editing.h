// Hand tools of the "Editing" group that reshape the current elevation grid
// in memory: cut a band of lines (grid rows) or rows (grid columns), move a
// block, stretch or squeeze along one axis. Each logs one line. A band,
// block or scale that does not fit the grid is refused with a UsageError
// that says why, and the grid is left unchanged. Nothing is written to disk;
// the caller redraws.
#pragma once

#include <string>

#include "core/feedback.h"
#include "core/mesh_state.h"
#include "core/numbers.h"

namespace tessaret {

// The values of the group's boxes ("Y start" … "X2 end"), with their defaults.
struct EditBoxes {
  int yStart = 0, yEnd = 480, xStart = 0, xEnd = 15;
  int y2Start = 2397, y2End = 2457, x2Start = 3287, x2End = 3377;
};

// "Move Japan" fills the boxes with this before it moves the area.
inline constexpr EditBoxes kMoveJapanPreset{3290, 4438, 3150, 4432, 3310, 4470, 3033, 4327};

// The fixed corner of "Scale lines from x,y on".
inline constexpr int kScaleFromColumn = 3255, kScaleFromRow = 3290;

// "Remove lines": rows y2 … end move up by y2 - y1, GridHeight shrinks by
// as much and every column is cut to it. Needs 0 <= y1 <= y2 <= GridHeight.
void RemoveLines(MeshState& mesh, int y1, int y2, Feedback& fb);
// "Remove rows": the same for columns (x1, x2); the grid is cut to the new
// GridWidth columns.
void RemoveRows(MeshState& mesh, int x1, int x2, Feedback& fb);
// "Move area": the block of (xEnd - xStart) x (yEnd - yStart) posts at
// (xStart, yStart) is saved, set to 0 and written at (x2Start, y2Start);
// the target end is only logged. Source and target must lie in the grid.
void MoveArea(MeshState& mesh, const EditBoxes& boxes, Feedback& fb);
// "Scale rows" / "Scale lines": post i of each column (row) moves to
// round(f * i), a later one winning; GridHeight (GridWidth) becomes
// round(f * size). Needs 0 < f <= 1.
void ScaleRows(MeshState& mesh, double f, NumberFormat fmt, Feedback& fb);
void ScaleLines(MeshState& mesh, double f, NumberFormat fmt, Feedback& fb);
// "Scale lines from x,y on": the same squeeze along each row, within the
// region from (3255, 3290) to the grid's end; posts past the last target
// keep their values and the sizes stay.
void ScaleLinesFromXY(MeshState& mesh, double f, NumberFormat fmt, Feedback& fb);

// The labels the tools show: "width: " + GridWidth, "height: " + GridHeight.
std::string WidthLabel(const MeshState& mesh);
std::string HeightLabel(const MeshState& mesh);

}  // namespace tessaret
