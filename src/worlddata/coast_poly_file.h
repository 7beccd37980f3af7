// The coast polygon file read by the coast-polygon variant of the sea fix:
// records of an int32 point count and that many x, y pairs of float32
// degrees (standard longitudes).
#pragma once

#include <filesystem>
#include <vector>

#include "worlddata/gshhs_poly.h"

namespace tessaret {

// FileError naming the record and its offset for a negative count or one
// the rest of the file cannot hold.
std::vector<std::vector<GshhsPoint>> ReadCoastPolyFile(const std::filesystem::path& path);

}  // namespace tessaret
