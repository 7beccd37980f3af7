/*
 * Parses a coast polygon file, held whole in memory, into one point list per record. The loop
 * moves on by 4 bytes for the count and 8 for each point until the bytes run out, so an empty file
 * gives an empty result. Each count is checked before its points are allocated, and the first bad
 * one ends the read with an exception.
 */
#include "worlddata/coast_poly_file.h"

#include "core/errors.h"
#include "core/file_io.h"

namespace tessaret {

std::vector<std::vector<GshhsPoint>> ReadCoastPolyFile(const std::filesystem::path& path) {
  const auto bytes = ReadFileBytes(path);
  std::vector<std::vector<GshhsPoint>> polys;
  std::size_t pos = 0;
  for (int64_t index = 0; pos < bytes.size(); ++index) {
    const std::size_t left = bytes.size() - pos;
    const auto fail = [&](const std::string& what) {
      throw FileError("read", path.string(),
                      "polygon " + std::to_string(index) + " at offset " + std::to_string(pos) + ": " + what +
                          "; this is no coast polygon file or it is damaged");
    };
    if (left < 4) fail("its point count is cut short");
    const int32_t n = GetI32(bytes.data() + pos);
    if (n < 0) fail("its point count " + std::to_string(n) + " is negative");
    // Dividing the bytes left avoids multiplying an unchecked count: 28 bytes left hold (28 - 4) /
    // 8 = 3 points, so a count of 4 fails.
    if (uint64_t(n) > (left - 4) / 8)
      fail("its point count " + std::to_string(n) + " is more than the rest of the file holds (" +
           std::to_string((left - 4) / 8) + " points)");
    std::vector<GshhsPoint> points(static_cast<std::size_t>(n));
    for (std::size_t k = 0; k < points.size(); ++k)
      points[k] = {GetF32(bytes.data() + pos + 4 + 8 * k), GetF32(bytes.data() + pos + 8 + 8 * k)};
    pos += 4 + 8 * std::size_t(n);
    polys.push_back(std::move(points));
  }
  return polys;
}

}  // namespace tessaret
