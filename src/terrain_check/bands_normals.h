// Check 2: the band code and the normal bytes of every written post are
// those the Apply computes from the level's elevations.
#pragma once

#include "terrain_check/check_result.h"
#include "terrain_check/theater_view.h"

namespace tessaret {

struct BandsAndNormals {
  CheckResult bands, normals;
};

// Band codes of every written post; normals of every written post whose
// four neighbours are known (border posts need none).
BandsAndNormals CheckBandsAndNormals(const TheaterView& view, CheckMarks& marks, int threads = 0);
// The same for level k alone, added to `out` (made by NewBandsAndNormals);
// it reads levels 0 … k only, so it can run as soon as they are read.
BandsAndNormals NewBandsAndNormals();
void CheckLevelBandsAndNormals(const TheaterView& view, int k, BandsAndNormals& out, CheckMarks& marks,
                               int threads = 0);

}  // namespace tessaret
