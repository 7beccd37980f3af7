// The lake dump ("lakes.b"): little-endian records of a 40-byte header (Id,
// NumPoints, Level, West, East, South, North, Area as float32 degrees and
// km², Version, Greenwich, Source) and NumPoints float32 x, y pairs.
#pragma once

#include <filesystem>
#include <vector>

#include "worlddata/gshhs_poly.h"

namespace tessaret {

// Appends one record: the polygon as loaded.
void AppendLakeDumpRecord(std::vector<uint8_t>& bytes, const TGshhsPoly& poly);
// Reads a dump; FileError naming the record and its offset for a record cut
// short or a point count the rest of the file cannot hold.
std::vector<TGshhsPoly> ReadLakeDump(const std::filesystem::path& path);

}  // namespace tessaret
