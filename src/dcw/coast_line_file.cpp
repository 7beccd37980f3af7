/*
 * Reads the line file into groups of lines, and reads and writes the polygon file. Both readers
 * load the whole file, then walk it with a byte offset p that ReadPoints moves past each point
 * list. Sizes are checked before bytes are read, so a short file ends in a FileError built by Bad
 * rather than in a read past the buffer.
 */
#include "dcw/coast_line_file.h"

#include <string>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/numbers.h"

namespace tessaret {

namespace fs = std::filesystem;

namespace {

FileError Bad(const fs::path& path, const std::string& why) { return FileError("read", path.string(), why); }

// n points from `p`, checked against the bytes left.
std::vector<DbPoint> ReadPoints(const fs::path& path, const std::vector<uint8_t>& b, std::size_t& p, int32_t n,
                                const std::string& what) {
  // Dividing the bytes left by 8, the size of one point, avoids the overflow that n * 8 could
  // have, and the test runs before the vector is allocated. With 20 bytes left, n may be at most
  // 2.
  if (n < 0 || std::size_t(n) > (b.size() - p) / 8)
    throw Bad(path, what + " gives " + std::to_string(n) + " points, more than the " + std::to_string(b.size() - p) +
                        " bytes left hold");
  std::vector<DbPoint> points(static_cast<std::size_t>(n));
  for (auto& pt : points) {
    pt.x = GetF32(&b[p]);
    pt.y = GetF32(&b[p + 4]);
    p += 8;
  }
  return points;
}

}  // namespace

TLineFile ReadLineFile(const fs::path& path, Feedback& fb) {
  const auto b = ReadFileBytes(path);
  if (b.size() < 3 || b[0] != 'A' || b[1] != 'R' || b[2] != 'C')
    throw Bad(path, "it does not start with \"ARC\"; it is no line file of the e00 converter");
  TLineFile file;
  std::size_t p = 3;
  TLineGroup group;
  bool inGroup = false;
  while (p < b.size()) {
    const std::string where = "line " + std::to_string(group.lines.size() + 1) + " of group " +
                              std::to_string(file.groups.size() + 1);
    if (b.size() - p < 4) throw Bad(path, "the file ends inside " + where);
    const int32_t n = GetI32(&b[p]);
    p += 4;
    // Set as soon as a count is read and cleared only by a -1, so a file that ends after a line is
    // caught below the loop, while a file of just the header gives no groups.
    inGroup = true;
    if (n == -1) {
      // A -1 with no lines before it still adds an empty group.
      file.groups.push_back(std::move(group));
      group = {};
      inGroup = false;
      fb.log("linefile.aLength " + IntToStr(int64_t(file.groups.size())));
      fb.log("linefile group.aLength " + IntToStr(int64_t(file.groups.back().lines.size())));
      continue;
    }
    if (b.size() - p < 8) throw Bad(path, "the file ends inside " + where);
    TLine line;
    line.fromNode = GetI32(&b[p]);
    line.toNode = GetI32(&b[p + 4]);
    p += 8;
    line.points = ReadPoints(path, b, p, n, where);
    group.lines.push_back(std::move(line));
  }
  if (inGroup)
    throw Bad(path, "its last group (" + std::to_string(file.groups.size() + 1) + ") has no -1 marker after its last line");
  return file;
}

std::vector<uint8_t> PolygonFileBytes(const std::vector<TPolygon>& polygons) {
  ByteWriter w;
  for (const auto& poly : polygons) {
    w.i32(int32_t(poly.points.size()));
    for (const auto& pt : poly.points) {
      w.f32(pt.x);
      w.f32(pt.y);
    }
  }
  return std::move(w.bytes());
}

std::vector<TPolygon> ReadPolygonFile(const fs::path& path) {
  const auto b = ReadFileBytes(path);
  std::vector<TPolygon> polygons;
  std::size_t p = 0;
  while (p < b.size()) {
    const std::string what = "polygon " + std::to_string(polygons.size() + 1);
    if (b.size() - p < 4) throw Bad(path, "the file ends inside " + what);
    const int32_t n = GetI32(&b[p]);
    p += 4;
    polygons.push_back({ReadPoints(path, b, p, n, what)});
  }
  return polygons;
}

}  // namespace tessaret
