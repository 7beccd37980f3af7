// Check 4: the ground under the objectives lies as the objective passes
// leave it. The passes are replayed on positions only, in their order, to
// find which of them wrote each level-0 post last; then every footprint
// must hold one elevation where it was written last, and the ramps around
// airbases must not be steeper than the ramp rule makes them. Elevations
// are level 0 as the game shows it.
#pragma once

#include <cstdint>
#include <memory>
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

// The objective passes replayed over the theater's positions: which pass
// wrote each level-0 post last.
class ObjectiveReplay {
 public:
  struct Passes;  // the replay and the files it read
  explicit ObjectiveReplay(std::unique_ptr<Passes> passes);
  ObjectiveReplay(ObjectiveReplay&&) noexcept;
  ObjectiveReplay& operator=(ObjectiveReplay&&) noexcept;
  ~ObjectiveReplay();
  const Passes& passes() const { return *passes_; }

 private:
  std::unique_ptr<Passes> passes_;
};

// `seaRepair`: the run repaired by tile types (-texfix), whose second pass
// lays the sea again between the region passes and the airbase passes.
// Reads only the texture ids of the view. FileError for an objective file
// that the passes could not read either (an empty location file, a record
// cut short).
ObjectiveReplay ReplayObjectivePasses(const TheaterView& view, ObjectiveInputs inputs,
                                      const std::vector<std::string>& textureList, bool seaRepair);

// Rows 4a and 4b over level 0 after the replay. `water`: where -flatwater
// laid the water; its posts are then no part of a footprint or ramp (null:
// the water was not levelled).
ObjectiveChecks CheckObjectives(const TheaterView& view, const ObjectiveReplay& replay, const WaterPostBits* water,
                                CheckMarks& marks);

}  // namespace tessaret
