/*
 * Writes and reads lake dump records, whose header has the field order of a GSHHS record but holds
 * box and area, like the points, as floats in final units. The writer adds to a buffer the caller
 * keeps; the reader loads a whole file and walks it, checking each header and count before it
 * allocates points. Field order and widths must stay the same in both, or a dump no longer reads
 * back.
 */
#include "worlddata/lake_dump.h"

#include "core/errors.h"
#include "core/file_io.h"

namespace tessaret {

void AppendLakeDumpRecord(std::vector<uint8_t>& bytes, const TGshhsPoly& poly) {
  ByteWriter w;
  w.i32(poly.Id);
  // Takes the real size of Points, not NumPoints, so the header always matches the points that
  // follow.
  w.i32(static_cast<int32_t>(poly.Points.size()));
  w.i32(poly.Level);
  for (float v : {poly.West, poly.East, poly.South, poly.North, poly.Area}) w.f32(v);
  w.i32(poly.Version);
  w.i16(poly.Greenwich);
  w.i16(poly.Source);
  for (const auto& p : poly.Points) {
    w.f32(p.x);
    w.f32(p.y);
  }
  bytes.insert(bytes.end(), w.bytes().begin(), w.bytes().end());
}

std::vector<TGshhsPoly> ReadLakeDump(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  std::vector<TGshhsPoly> out;
  std::size_t pos = 0;
  for (int64_t index = 0; pos < bytes.size(); ++index) {
    const std::size_t start = pos, left = bytes.size() - pos;
    const auto fail = [&](const std::string& what) {
      throw FileError("read", path.string(),
                      "record " + std::to_string(index) + " at offset " + std::to_string(start) + ": " + what +
                          "; this is no lake dump or it is damaged");
    };
    if (left < 40) fail("its header is cut short (" + std::to_string(left) + " of 40 bytes)");
    const uint8_t* h = bytes.data() + pos;
    TGshhsPoly p;
    p.Id = GetI32(h);
    p.NumPoints = GetI32(h + 4);
    p.Level = GetI32(h + 8);
    p.West = GetF32(h + 12);
    p.East = GetF32(h + 16);
    p.South = GetF32(h + 20);
    p.North = GetF32(h + 24);
    p.Area = GetF32(h + 28);
    p.Version = GetI32(h + 32);
    p.Greenwich = GetI16(h + 36);
    p.Source = GetI16(h + 38);
    if (p.NumPoints < 0) fail("its point count " + std::to_string(p.NumPoints) + " is negative");
    // With 64 bytes left, (64 - 40) / 8 = 3 points fit. The subtraction cannot wrap, as fewer than
    // 40 bytes were refused above.
    if (uint64_t(p.NumPoints) > (left - 40) / 8)
      fail("its point count " + std::to_string(p.NumPoints) + " is more than the rest of the file holds (" +
           std::to_string((left - 40) / 8) + " points)");
    // A count of 0 is valid: pos then stands at the next header.
    pos += 40;
    p.Points.resize(std::size_t(p.NumPoints));
    for (auto& pt : p.Points) {
      pt.x = GetF32(bytes.data() + pos);
      pt.y = GetF32(bytes.data() + pos + 4);
      pos += 8;
    }
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace tessaret
