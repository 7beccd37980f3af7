// Import of a raw elevation file into the level-1 files of the installer
// folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/feedback.h"
#include "core/mesh_state.h"
#include "core/paths.h"

namespace tessaret {

// The raw file: 2048 rows of 2048 unsigned 16-bit little-endian values.
inline constexpr int kRawL1Side = 2048;
inline constexpr uint64_t kRawL1Bytes = uint64_t(kRawL1Side) * kRawL1Side * 2;  // 8388608

// Writes the elevations of raw file `rawPath` (Windows-style or native, as
// given; it is logged) into the elevation fields of ExeDir + "THEATER.L1";
// values above 20000 (unsigned) are logged and stored as 0. Updates the
// statistics of `mesh`. A raw file of another size, or an offset file that
// names more segments than level 1 has, raises an error before anything is
// written.
void LoadRawL1File(const std::string& rawPath, MeshState& mesh, const Paths& paths, Feedback& fb);

}  // namespace tessaret
