// Check 4: the ground under the objectives lies as the objective passes
// leave it. The passes are replayed on positions only, in their order, to
// find which of them wrote each level-0 post last; then every footprint
// must hold one elevation where it was written last, and the ramps around
// airbases must not be steeper than the ramp rule makes them. Elevations
// are level 0 as the game shows it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/paths.h"
#include "integration/objective_data.h"
#include "integration/water_map.h"
#include "terrain_check/check_result.h"
#include "terrain_check/theater_view.h"

namespace tessaret {

// The water posts of a map, one bit a post: what the objective check needs
// of it, held while the map itself is given back.
class WaterPostBits {
 public:
  explicit WaterPostBits(const WaterMap& map);
  bool operator()(int x, int y) const { return bits_[std::size_t(x) * n_ + y]; }

 private:
  int n_;
  std::vector<bool> bits_;
};

struct ObjectiveChecks {
  CheckResult footprints, ramps;
};

struct ObjectiveInputs {
  ObjectiveClassData classes;
  std::vector<uint8_t> locations, regions;  // "objectives.xy", "objectives.regions"
  std::string locationPath, regionPath;     // as shown in errors
};

// `seaRepair`: the run repaired by tile types (-texfix), whose second pass
// lays the sea again between the region passes and the airbase passes.
// `water`: where -flatwater laid the water; its posts are then no part of a
// footprint or ramp (null: the water was not levelled).
// FileError for an objective file that the passes could not read either (an
// empty location file, a record cut short).
ObjectiveChecks CheckObjectives(const TheaterView& view, const ObjectiveInputs& inputs,
                                const std::vector<std::string>& textureList, bool seaRepair,
                                const WaterPostBits* water, CheckMarks& marks);

}  // namespace tessaret
