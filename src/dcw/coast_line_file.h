// The world line file ("coast.line", header "ARC") as groups of lines, and
// the polygon file "coast.poly". Every coordinate of both is a 32-bit
// float, little-endian.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/feedback.h"
#include "dcw/db_files.h"

namespace tessaret {

struct TLine {
  int32_t fromNode = 0, toNode = 0;
  std::vector<DbPoint> points;
  bool used = false;
};
struct TLineGroup {
  std::vector<TLine> lines;
};
struct TLineFile {
  std::vector<TLineGroup> groups;
};
struct TPolygon {
  std::vector<DbPoint> points;
};

// Reads the groups; after each group's -1 marker logs "linefile.aLength "
// + groups so far and "linefile group.aLength " + its line count.
// FileError, naming the file and what is wrong, for another header, a file
// that ends without a -1 after its last line, or a point count that the
// rest of the file cannot hold.
TLineFile ReadLineFile(const std::filesystem::path& path, Feedback& fb);

// "coast.poly": per polygon int32 n, then n x (float32 x, float32 y).
std::vector<uint8_t> PolygonFileBytes(const std::vector<TPolygon>& polygons);
// Reads "coast.poly" to its end. FileError for a count the file cannot hold.
std::vector<TPolygon> ReadPolygonFile(const std::filesystem::path& path);

}  // namespace tessaret
