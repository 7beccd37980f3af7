// SRTM-3 tiles (".hgt"): 1201 rows of 1201 big-endian signed 16-bit samples,
// north to south, west to east, -32768 for a void. A tile is named after its
// south-west corner: N41E000.hgt covers lat 41..42, lon 0..1.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/feedback.h"
#include "core/grids.h"

namespace tessaret {

constexpr int kHgtSize = 1201;                      // samples per row and rows
constexpr int kHgtRowBytes = 2 * kHgtSize;          // 2402
constexpr int kHgtFileBytes = kHgtRowBytes * kHgtSize;  // 2 884 802
constexpr int16_t kVoid = -32768;

// One tile in memory; data[column][row], row 0 the northern row.
struct TSrtm3File {
  int32_t width = 0;
  int32_t height = 0;
  int32_t lon = 0;  // west edge, W negative
  int32_t lat = 0;  // south edge, S negative
  TSrtmGrid data;
};

// The south-west corner read from a tile name ("N41E000.hgt"), with whether
// each hemisphere letter was one of the expected two.
struct HgtTileCorner {
  int32_t lon = 0;
  int32_t lat = 0;
  bool latLetterOk = true;
  bool lonLetterOk = true;
};
// ConversionError when the digits are not a number.
HgtTileCorner ParseHgtTileName(const std::string& fileName);

// Reads a tile. A misnamed file shows path + " is not named correctly! (lat)"
// (or "(lon)") and the read goes on; the result is false then, and the caller
// should end the program once the operation returns. A short file leaves the
// samples it lacks at -32768; rows after row 1200 are never read.
bool ReadSrtm3File(const std::filesystem::path& path, TSrtm3File& tile, Feedback& fb);
void FreeSrtm3File(TSrtm3File& tile);
// Writes the tile big-endian, row 0 first; the file is replaced whole.
void WriteSrtm3File(const std::filesystem::path& path, const TSrtm3File& tile, Feedback& fb);

// "N41\N41E000.hgt": the tile's path below an SRTM folder with one
// sub-folder per latitude.
std::string HgtTileName(int lon, int lat);
// "N41E000.hgt": the file name alone, two-digit latitude, three-digit longitude.
std::string HgtFileName(int lon, int lat);

// Reads the samples of a tile into grid[c][r] (a 1201 x 1201 grid set to
// -32768 first), `blockRows` rows per read; after each block `onBlock` gets
// the bytes read. Used by the readers that differ only in block size and
// progress.
template <class OnBlock>
void ReadHgtSamples(const std::filesystem::path& path, TSrtmGrid& grid, int blockRows, OnBlock onBlock);

}  // namespace tessaret

#include "srtm/srtm3_file_impl.h"
