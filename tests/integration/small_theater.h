// A small installation for the pipeline tests: a theater of N0 = 512 posts
// with shared, flat and shuffled segments, the installer's mesh, objective
// data and a tile-set file, plus the plain reference computations the tests
// compare the pipeline with.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/grids.h"
#include "core/paths.h"
#include "fixtures/temp_dir.h"

namespace tessaret::testing {

struct PostRect {
  int x0, y0, x1, y1;  // inclusive, level-0 posts
};

struct SmallTheaterOptions {
  bool regionFile = true;  // "objectives.regions" beside "objectives.xy"
};

class SmallTheater {
 public:
  static constexpr int kN0 = 512;
  static constexpr int kFlatEntry = 5;  // the entry of a flat segment at every level

  explicit SmallTheater(SmallTheaterOptions options = {});

  Paths paths;               // ExeDir and TerrainDir in the temporary folder
  TSrtmGrid mesh;            // the installer mesh, grid order, feet
  TTextureGrid textures;     // level-2 texture ids, grid order
  std::vector<std::string> tiles;              // the tile names of texture.bin, by id
  std::array<std::vector<uint8_t>, 6> levels;  // level files as written
  std::array<std::vector<uint8_t>, 6> offsets;
  std::vector<PostRect> touched;  // level-0 posts that repairs and objectives may change

  std::filesystem::path levelPath(int k) const;
  std::filesystem::path offsetPath(int k) const;
  std::filesystem::path meshPath() const;
  std::filesystem::path exeDir() const { return dir_.path() / "installer"; }
  std::filesystem::path terrainDir() const { return dir_.path() / "game" / "terrain"; }

  // True when no repair or objective may have changed level-0 post (x, y).
  bool untouched(int x, int y) const;

 private:
  TempDir dir_;
};

// Reference computations, written plainly from the formats.
uint8_t ReferenceBandCode(int16_t feet);
// Azimuth and slope bytes of post (x, y) of a square grid of n posts.
std::array<uint8_t, 2> ReferenceNormal(const TSrtmGrid& g, int x, int y, int n);
// The statistics of the installer's mesh reader over rows 0 … n - 1.
std::array<int16_t, 2> ReferenceMeshStatistics(const TSrtmGrid& mesh);

}  // namespace tessaret::testing
