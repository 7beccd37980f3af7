// Theaters for the terrain check tests: a small synthetic one whose every
// check holds (flat land, a sea strip in the west, a flat lake), written
// with the level writer, and the demo installation after an Apply.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/grids.h"
#include "core/paths.h"
#include "fixtures/temp_dir.h"
#include "terrain_check/terrain_check.h"

namespace tessaret::testing {

namespace fs = std::filesystem;

// Texture ids of the synthetic theater's tiles.
inline constexpr uint32_t kSeaTile = 0, kLakeTile = 16, kFarmTile = 32;

struct SyntheticOptions {
  // Level whose first two offset entries name the same records (those of
  // the second entry); -1 for none.
  int sharedLevel = -1;
  int16_t landRise = 0;  // added to every land post
};

// N0 = 512: sea tiles a = 0 … 9 with the ground at 0 under them, lake tiles
// a, b = 40 … 59 whose ground is at 300 ft, farmland at 400 ft and more.
class SyntheticTheater {
 public:
  static constexpr int kN0 = 512;
  // The lake's water posts: the blocks of tiles 41 … 58.
  static constexpr int kLakeFirstX = 4 * 41 + 1, kLakeFirstY = 4 * 41;

  explicit SyntheticTheater(SyntheticOptions options = {});
  Paths paths;
  TSrtmGrid ground;      // level 0, grid order
  TTextureGrid tiles;    // level 2
  fs::path terrainDir() const { return dir_.path() / "terrain"; }
  fs::path exeDir() const { return dir_.path() / "installer"; }
  fs::path levelPath(int k) const { return terrainDir() / ("THEATER.L" + std::to_string(k)); }
  fs::path offsetPath(int k) const { return terrainDir() / ("THEATER.O" + std::to_string(k)); }
  // Writes the six levels from `ground` again, as the Apply writes them.
  void write();

 private:
  SyntheticOptions options_;
  TempDir dir_;
};

// The paths of an installation whose installer folder is `exeDir` and whose
// terrain folder is `terrainDir` (native folders).
Paths PathsOf(const fs::path& exeDir, const fs::path& terrainDir);

// The level-0 grid of a theater as its level file holds it, changed by
// `change`, written back into all six levels as the Apply writes them.
void RewriteTheater(const Paths& paths, const std::function<void(TSrtmGrid&)>& change);

// The byte offset in the level-`k` file of the record of post (x, y).
uint64_t RecordOffset(const Paths& paths, int k, int x, int y);

// The demo installation of 512 posts after an Apply with -texfix (made
// once per test program), copied into `into`; returns its paths.
Paths CopyOfAppliedDemo(const fs::path& into);
// The same demo after an Apply with other switches, copied into `into`.
Paths CopyOfDemoApplied(const fs::path& into, bool texFix, bool skipFlatSegments, bool flatWater = false);

// Runs the check quietly, the report going to `reportDir`.
TerrainCheckReport RunCheck(const Paths& paths, const fs::path& reportDir, bool texFix = true,
                            bool skipFlatSegments = false, bool flatWater = false);
const CheckResult& ResultOf(const TerrainCheckReport& report, const std::string& id);
// Whether the check names level-`level` post (x, y) among its listed failures.
bool Names(const CheckResult& r, int level, int x, int y);

}  // namespace tessaret::testing
