// SRTM-3 tiles (".hgt"): 1201 rows of 1201 big-endian signed 16-bit samples,
// north to south, west to east, -32768 for a void. A tile is named after its
// south-west corner: N41E000.hgt covers lat 41..42, lon 0..1. A tile is
// known by its size; 1-arc-second tiles are read as 3-arc-second ones.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/grids.h"
#include "srtm/binary_reader.h"

namespace tessaret {

constexpr int kHgtSize = 1201;                      // samples per row and rows
constexpr int kHgtRowBytes = 2 * kHgtSize;          // 2402
constexpr int kHgtFileBytes = kHgtRowBytes * kHgtSize;  // 2 884 802
constexpr int16_t kVoid = -32768;

// A tile file shape, known by the file's size: `samples` per row and rows;
// every `step`-th sample of every `step`-th row gives the 1201 x 1201 tile.
struct HgtShape {
  const char* name;
  int32_t samples;
  int32_t step;
  // Files of more whole rows are taken too; the rows after the last are
  // never read.
  bool longerAccepted;
  uint64_t rowBytes() const { return 2 * static_cast<uint64_t>(samples); }
  uint64_t bytes() const { return rowBytes() * static_cast<uint64_t>(samples); }
};
// The accepted shapes: SRTM-3 (1201 x 1201) and SRTM-1 (3601 x 3601).
inline constexpr std::array<HgtShape, 2> kHgtShapes{{{"SRTM-3", 1201, 1, true}, {"SRTM-1", 3601, 3, false}}};

// The shape of a tile file of `size` bytes; FileError("read", path) giving
// the size found and the sizes accepted when it has none.
const HgtShape& HgtShapeOf(const std::filesystem::path& path, uint64_t size);

// Reads a tile of any accepted shape row by row as the 1201 x 1201 tile.
// The shape is checked when the file is opened, before anything is read.
class HgtTileReader {
 public:
  explicit HgtTileReader(const std::filesystem::path& path);
  const HgtShape& shape() const { return *shape_; }
  uint64_t size() const { return in_.size(); }
  uint64_t position() const { return in_.position(); }
  // The next row of the tile (rows 0 .. 1200 in order), kHgtSize samples.
  void readRow(std::span<int16_t, kHgtSize> row);

 private:
  BinaryReader in_;
  const HgtShape* shape_;
  int nextRow_ = 0;
  int64_t fileRowsRead_ = 0;
  std::vector<uint8_t> bytes_;
};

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
// should end the program once the operation returns. The hemisphere letters
// may be of either case. A file of no accepted shape is a FileError and
// leaves `tile` as it was.
bool ReadSrtm3File(const std::filesystem::path& path, TSrtm3File& tile, Feedback& fb);
void FreeSrtm3File(TSrtm3File& tile);
// Writes the tile big-endian, row 0 first; the file is replaced whole.
void WriteSrtm3File(const std::filesystem::path& path, const TSrtm3File& tile, Feedback& fb);

// "N41\N41E000.hgt": the tile's path below an SRTM folder with one
// sub-folder per latitude.
std::string HgtTileName(int lon, int lat);
// "N41E000.hgt": the file name alone, two-digit latitude, three-digit longitude.
std::string HgtFileName(int lon, int lat);

// Reads the samples of a tile into grid[c][r] (a 1201 x 1201 grid),
// `blockRows` rows per read; after each block `onBlock` gets the bytes read
// from the file and the reader. Used by the readers that differ only in
// block size and progress.
template <class OnBlock>
void ReadHgtSamples(const std::filesystem::path& path, TSrtmGrid& grid, int blockRows, OnBlock onBlock);

}  // namespace tessaret

#include "srtm/srtm3_file_impl.h"
