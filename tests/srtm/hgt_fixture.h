// Small builders of SRTM-3 tiles and program paths for the tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/paths.h"
#include "fixtures/temp_dir.h"

namespace tessaret::testing {

using SampleFn = std::function<int16_t(int column, int row)>;

// A tile file's bytes: `rows` rows of `samples` big-endian samples.
inline std::vector<uint8_t> TileBytesOfShape(int samples, int rows, const SampleFn& sample) {
  std::vector<uint8_t> bytes;
  bytes.reserve(2 * static_cast<std::size_t>(samples) * static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < samples; ++c) {
      const auto v = static_cast<uint16_t>(sample(c, r));
      bytes.push_back(static_cast<uint8_t>(v >> 8));
      bytes.push_back(static_cast<uint8_t>(v));
    }
  return bytes;
}

// A tile file's bytes: `rows` rows of 1201 big-endian samples.
inline std::vector<uint8_t> TileBytes(const SampleFn& sample, int rows = 1201) {
  return TileBytesOfShape(1201, rows, sample);
}

inline std::filesystem::path WriteTile(const std::filesystem::path& path, const SampleFn& sample, int rows = 1201) {
  WriteBytes(path, TileBytes(sample, rows));
  return path;
}

// Program paths with the program folder and the SRTM folder in `dir`.
inline Paths PathsIn(const std::filesystem::path& dir) {
  Paths p;
  p.ExeDir = dir.string() + "/";
  p.SRTMPath = (dir / "srtm").string() + "/";
  p.PalettePath = p.ExeDir + "bin\\palette.bmp";
  return p;
}

}  // namespace tessaret::testing
