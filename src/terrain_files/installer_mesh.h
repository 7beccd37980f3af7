// The installer mesh "terrain\\terrain.dat" as the Apply reads it (its
// writer is SaveInstallerTerrain in mesh_files.h): header (ignored 32-bit
// value, then N0), then rows of N0 values in feet; row r becomes y = r. Rows
// past N0 - 1 are logged value by value and dropped. Statistics follow the
// rule of the installer's reader.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/feedback.h"
#include "core/grids.h"

namespace tessaret {

struct InstallerMesh {
  uint32_t n0 = 0;
  TSrtmGrid grid;
  int16_t highest = 0;
  int16_t lowest = 0;
};
// Reads the header only: N0; FileError when the file is shorter than it.
uint32_t ReadInstallerMeshSize(std::span<const uint8_t> bytes, const std::string& path);
// The body into a fresh N0 x N0 grid, the columns spread over `threads`
// threads (0: every core); the stage bar follows the file position after
// each row. FileError at a last row that is cut short, and, before the grid
// is made, for a side of 0 or one whose rows the bytes do not all hold.
InstallerMesh ReadInstallerMeshBody(std::span<const uint8_t> bytes, uint32_t n0, const std::string& path,
                                    Feedback& fb, int threads = 0);

}  // namespace tessaret
