// Line pieces that share end points joined into polygons: coastline arcs
// of the world line file, and populated-place lines beside their areas.
#pragma once

#include <filesystem>
#include <vector>

#include "core/feedback.h"
#include "dcw/coast_line_file.h"
#include "dcw/line_end_index.h"

namespace tessaret {

// Reverses the line's points and swaps its from-node and to-node.
void ReverseLine(TLine& line);

// The end-point index of a group, built once for its chaining.
LineEndIndex IndexGroup(const TLineGroup& group);

// ChainLines: from end point `end`, first every unused closed line at that
// point, each followed by the chain from there; then the first unused line
// that starts or ends there (reversed when it ends there), and on from its
// far end. Each line appended without its last point and marked used. The
// chain stops where no unused line touches its end; it does not look for
// its own start. An explicit stack stands for the nesting, so a group of
// any size chains without deep recursion.
void ChainLines(TLineGroup& group, LineEndIndex& index, DbPoint end, TPolygon& polygon);

// The polygons of one group: every line still unused starts one (its points
// but the last, then ChainLines from its last point). A line of no points
// gives an empty polygon.
std::vector<TPolygon> GroupPolygons(TLineGroup& group);

// "Lines -> Polys": `lineFile` ("coast.line") to `polyFile` ("coast.poly"),
// with the log lines of the groups and polygons. Nothing is written when
// the line file cannot be read whole.
void LinesToPolygons(const std::filesystem::path& lineFile, const std::filesystem::path& polyFile, Feedback& fb);

struct TCityPolygon {
  uint8_t type = 1;
  std::vector<DbPoint> points;
};

// The city polygons of populated-place lines and areas: areas as they are,
// then every unused line extended by the first unused line that starts or
// ends at its end (taken reversed when it ends there) until none does;
// type 1, the closing repeat left out.
std::vector<TCityPolygon> CityPolygons(const std::vector<DbCityRecord>& records, Feedback& fb);

// "Lines To Polygon": "cityLineAndPolygon.db" to "cityPolygon.db" (int32
// count, then per polygon uint8 type, int32 n, n points).
void CityLinesToPolygons(const std::filesystem::path& input, const std::filesystem::path& output, Feedback& fb);

}  // namespace tessaret
