// Check 3: water lies as the Apply lays it. On level 0, as the game shows
// it (each position with the records its offset entry names), every post
// of the sea pattern of a sea tile is at 0; the posts under the lake tiles of one
// lake that have lake on all four sides share one elevation; and no water
// post lies above a land post next to it.
#pragma once

#include <string>
#include <vector>

#include "terrain_check/check_result.h"
#include "terrain_check/theater_view.h"

namespace tessaret {

struct WaterChecks {
  CheckResult sea, lakes, aboveLand;
};

// `textureList` is the theater's texture list (entries by texture id).
// Lakes are the areas of level-2 posts with "HLAKE" tiles connected side to
// side; their water posts are the repair blocks of the tiles whose four
// neighbours are lake tiles too.
WaterChecks CheckWater(const TheaterView& view, const std::vector<std::string>& textureList, CheckMarks& marks,
                       int threads = 0);

}  // namespace tessaret
