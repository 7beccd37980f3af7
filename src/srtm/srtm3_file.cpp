/*
 * Reads, writes and names SRTM tiles. A read takes the corner from the file name, then a row
 * reader picks the shape from the file's size and hands out 1201 rows, skipping file rows and
 * samples when the shape is finer. The samples gather in a local grid that moves into the tile
 * only at the end, so a failed read changes nothing there. Writing builds the whole file in memory
 * before storing it.
 */
#include "srtm/srtm3_file.h"

#include <cctype>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/numbers.h"

namespace tessaret {

namespace {

// The sign is dropped because the hemisphere letter carries it: -5 with 3 digits gives 005. A
// number with more digits than asked for is kept whole.
std::string Padded(int value, int digits) {
  std::string s = std::to_string(value < 0 ? -value : value);
  if (static_cast<int>(s.size()) < digits) s.insert(0, digits - s.size(), '0');
  return s;
}

std::string Part(char letter, int value, int digits) {
  std::string s(1, letter);
  s += Padded(value, digits);
  return s;
}
std::string LatPart(int lat) { return Part(lat < 0 ? 'S' : 'N', lat, 2); }
std::string LonPart(int lon) { return Part(lon < 0 ? 'W' : 'E', lon, 3); }

std::string AcceptedShapes() {
  std::string s;
  for (std::size_t k = 0; k < kHgtShapes.size(); ++k) {
    const HgtShape& shape = kHgtShapes[k];
    if (k > 0) s += k + 1 == kHgtShapes.size() ? " or " : ", ";
    const std::string side = std::to_string(shape.samples);
    s += std::to_string(shape.bytes()) + " bytes (" + side + " x " + side + " samples, " + shape.name + ")";
  }
  return s;
}

// Without the unsigned cast a negative char would be undefined behaviour in toupper.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

const HgtShape& HgtShapeOf(const std::filesystem::path& path, uint64_t size) {
  for (const HgtShape& shape : kHgtShapes) {
    if (size == shape.bytes()) return shape;
    // Only whole extra rows pass: 2884802 + 2402 bytes is still SRTM-3. An SRTM-1 file (25934402
    // bytes) leaves a remainder of 8 over 2402, so it falls through to its own shape although
    // SRTM-3 is tried first.
    if (shape.longerAccepted && size > shape.bytes() && size % shape.rowBytes() == 0) return shape;
  }
  throw FileError("read", path.string(),
                  "the file is " + std::to_string(size) + " bytes long, which is no SRTM tile; a tile is " +
                      AcceptedShapes() + (size < kHgtShapes[0].bytes() ? "; the file may be cut short" : ""));
}

// The declaration order of the members matters: the shape needs the opened file's size, and the
// row buffer needs the shape.
HgtTileReader::HgtTileReader(const std::filesystem::path& path)
    : in_(path), shape_(&HgtShapeOf(path, in_.size())), bytes_(shape_->rowBytes()) {}

void HgtTileReader::readRow(std::span<int16_t, kHgtSize> row) {
  if (nextRow_ >= kHgtSize) throw std::logic_error("a tile has no row after row 1200");
  const int64_t fileRow = static_cast<int64_t>(nextRow_) * shape_->step;
  // Skipped rows are read and dropped. With step 3, tile row 2 is file row 6, so file rows 4 and 5
  // go by first.
  for (; fileRowsRead_ < fileRow; ++fileRowsRead_) in_.readExactly(bytes_);
  in_.readExactly(bytes_);
  ++fileRowsRead_;
  const int step = shape_->step;
  // With step 3 the last column, 1200, is sample 3600 at byte 7200, the final sample of the
  // 7202-byte row.
  for (int c = 0; c < kHgtSize; ++c) row[c] = GetBigI16(&bytes_[2 * static_cast<std::size_t>(c) * step]);
  ++nextRow_;
}

HgtTileCorner ParseHgtTileName(const std::string& fileName) {
  HgtTileCorner corner;
  std::string n = fileName + std::string(8, '\0');  // short names read as empty characters
  n[0] = Upper(n[0]);
  n[3] = Upper(n[3]);
  corner.latLetterOk = n[0] == 'N' || n[0] == 'S';
  corner.lonLetterOk = n[3] == 'E' || n[3] == 'W';
  const int lat = StrToInt(n.substr(1, 2));
  // The third digit is optional: both N41E07.hgt and N41E007.hgt give longitude 7.
  std::string lonDigits = n.substr(4, 2);
  if (n[6] != '.') lonDigits += n[6];
  const int lon = StrToInt(lonDigits);
  // Any letter other than S or W, an unexpected one included, leaves the value positive.
  corner.lat = n[0] == 'S' ? -lat : lat;
  corner.lon = n[3] == 'W' ? -lon : lon;
  return corner;
}

bool ReadSrtm3File(const std::filesystem::path& path, TSrtm3File& tile, Feedback& fb) {
  const HgtTileCorner corner = ParseHgtTileName(path.filename().string());
  if (!corner.latLetterOk) fb.message(path.string() + " is not named correctly! (lat)", "");
  if (!corner.lonLetterOk) fb.message(path.string() + " is not named correctly! (lon)", "");
  bool started = false;
  TSrtmGrid data;
  ReadHgtSamples(path, data, 1, [&](std::size_t, const HgtTileReader& in) {
    // The file size is known only once the reader is open, so the stage starts with the first row.
    if (!started) fb.stage(static_cast<int64_t>(in.size()));
    started = true;
    fb.stagePosition(static_cast<int64_t>(in.position()));
  });
  fb.stagePosition(0);
  tile.lat = corner.lat;
  tile.lon = corner.lon;
  tile.width = tile.height = kHgtSize;
  tile.data = std::move(data);
  return corner.latLetterOk && corner.lonLetterOk;
}

// Releases the samples only; the size and the corner keep their values.
void FreeSrtm3File(TSrtm3File& tile) { tile.data.clear(); }

void WriteSrtm3File(const std::filesystem::path& path, const TSrtm3File& tile, Feedback& fb) {
  fb.log("Saving file..." + path.string());
  // A tile may be smaller than its grid, and then the north-west part is written; a larger one
  // would read past the samples.
  if (tile.width < 0 || tile.height < 0 || tile.width > tile.data.width() || tile.height > tile.data.height())
    throw UsageError("the tile of " + std::to_string(tile.width) + " x " + std::to_string(tile.height) +
                     " samples does not fit its data of " + std::to_string(tile.data.width()) + " x " +
                     std::to_string(tile.data.height()));
  fb.stage(tile.height);
  std::vector<uint8_t> bytes(2 * static_cast<std::size_t>(tile.width) * static_cast<std::size_t>(tile.height));
  std::size_t k = 0;
  for (int r = 0; r < tile.height; ++r) {
    // The grid is indexed column first but the file runs row by row, so k stays at 2 * (r * width
    // + c).
    for (int c = 0; c < tile.width; ++c, k += 2) PutBigI16(&bytes[k], tile.data[c][r]);
    fb.stagePosition(r + 1);
  }
  WriteFileAtomic(path, bytes);
}

std::string HgtFileName(int lon, int lat) { return LatPart(lat) + LonPart(lon) + ".hgt"; }

std::string HgtTileName(int lon, int lat) { return LatPart(lat) + "\\" + HgtFileName(lon, lat); }

}  // namespace tessaret
