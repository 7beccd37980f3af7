// Check 3: water lies as -flatwater lays it. On level 0, as the game shows
// it (each position with the records its offset entry names), every sea
// post is at 0 (each post once, however many sea patterns share it); the
// water posts of one lake share one elevation; and no water post lies above
// a land post next to it. Posts that show another place's values are not
// tested; those whose shown value would fail a row are counted apart. Where
// the water lies comes from the same map as the Apply's
// (integration/water_map.h).
#pragma once

#include <string>
#include <vector>

#include "integration/water_map.h"
#include "terrain_check/check_result.h"
#include "terrain_check/theater_view.h"

namespace tessaret {

struct WaterChecks {
  CheckResult sea, lakes, aboveLand;
};

// `textureList` is the theater's texture list (entries by texture id), for
// the tile codes named in the details.
WaterChecks CheckWater(const TheaterView& view, const WaterMap& map, const std::vector<std::string>& textureList,
                       CheckMarks& marks, int threads = 0);

}  // namespace tessaret
