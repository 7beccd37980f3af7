// The objective data of the demo installation: object classes with their
// features, objectives placed on the demo terrain, and regions of them.
#pragma once

#include <cstdint>
#include <vector>

#include "demo/demo_terrain.h"

namespace tessaret {

struct DemoObjective {
  uint16_t x = 0, y = 0;  // kilometres east and north
  uint16_t classField = 0;
  uint8_t type = 0;       // 1 for an airbase
};

struct DemoObjectiveData {
  std::vector<uint8_t> ocd;      // "falcon4.ocd"
  std::vector<uint8_t> fed;      // "falcon4.fed"
  std::vector<uint8_t> xy;       // "objectives.xy"
  std::vector<uint8_t> regions;  // "objectives.regions"
  std::vector<DemoObjective> objectives;
};

// Places airbases, towns, bridges and other objectives on the land of the
// terrain; marks the tiles under airbases and towns as base and city tiles.
DemoObjectiveData MakeDemoObjectives(DemoTerrain& terrain, uint32_t seed);

}  // namespace tessaret
