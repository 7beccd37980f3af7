#include "srtm/srtm3_file.h"

#include "core/errors.h"
#include "core/file_io.h"
#include "core/numbers.h"

namespace tessaret {

namespace {

std::string Padded(int value, int digits) {
  std::string s = std::to_string(value < 0 ? -value : value);
  while (static_cast<int>(s.size()) < digits) s = "0" + s;
  return s;
}

std::string LatPart(int lat) { return std::string(1, lat < 0 ? 'S' : 'N').append(Padded(lat, 2)); }
std::string LonPart(int lon) { return std::string(1, lon < 0 ? 'W' : 'E').append(Padded(lon, 3)); }

}  // namespace

HgtTileCorner ParseHgtTileName(const std::string& fileName) {
  HgtTileCorner corner;
  const std::string n = fileName + std::string(8, '\0');  // short names read as empty characters
  corner.latLetterOk = n[0] == 'N' || n[0] == 'S';
  corner.lonLetterOk = n[3] == 'E' || n[3] == 'W';
  const int lat = StrToInt(n.substr(1, 2));
  std::string lonDigits = n.substr(4, 2);
  if (n[6] != '.') lonDigits += n[6];
  const int lon = StrToInt(lonDigits);
  corner.lat = n[0] == 'S' ? -lat : lat;
  corner.lon = n[3] == 'W' ? -lon : lon;
  return corner;
}

bool ReadSrtm3File(const std::filesystem::path& path, TSrtm3File& tile, Feedback& fb) {
  const HgtTileCorner corner = ParseHgtTileName(path.filename().string());
  if (!corner.latLetterOk) fb.message(path.string() + " is not named correctly! (lat)", "");
  if (!corner.lonLetterOk) fb.message(path.string() + " is not named correctly! (lon)", "");
  tile.lat = corner.lat;
  tile.lon = corner.lon;
  tile.width = tile.height = kHgtSize;
  bool started = false;
  ReadHgtSamples(path, tile.data, 1, [&](std::size_t, const BinaryReader& in) {
    if (!started) fb.stage(static_cast<int64_t>(in.size()));
    started = true;
    fb.stagePosition(static_cast<int64_t>(in.position()));
  });
  fb.stagePosition(0);
  return corner.latLetterOk && corner.lonLetterOk;
}

void FreeSrtm3File(TSrtm3File& tile) { tile.data.clear(); }

void WriteSrtm3File(const std::filesystem::path& path, const TSrtm3File& tile, Feedback& fb) {
  fb.log("Saving file..." + path.string());
  if (tile.width < 0 || tile.height < 0 || tile.width > tile.data.width() || tile.height > tile.data.height())
    throw UsageError("the tile of " + std::to_string(tile.width) + " x " + std::to_string(tile.height) +
                     " samples does not fit its data of " + std::to_string(tile.data.width()) + " x " +
                     std::to_string(tile.data.height()));
  fb.stage(tile.height);
  std::vector<uint8_t> bytes(2 * static_cast<std::size_t>(tile.width) * static_cast<std::size_t>(tile.height));
  std::size_t k = 0;
  for (int r = 0; r < tile.height; ++r) {
    for (int c = 0; c < tile.width; ++c, k += 2) PutBigI16(&bytes[k], tile.data[c][r]);
    fb.stagePosition(r + 1);
  }
  WriteFileAtomic(path, bytes);
}

std::string HgtFileName(int lon, int lat) { return LatPart(lat) + LonPart(lon) + ".hgt"; }

std::string HgtTileName(int lon, int lat) { return LatPart(lat) + "\\" + HgtFileName(lon, lat); }

}  // namespace tessaret
