// The objectives for which the builders wrote class lines, kept for the
// whole program run so that later objectives (and later runs) can reuse
// their class lines once a limit is reached.
#pragma once

#include <cstdint>
#include <vector>

namespace tessaret {

// TFedArray entry: one city objective with class lines of its own.
struct PoolEntry {
  uint16_t ctIndex = 0;
  uint16_t firstFeature = 0;
  uint8_t featureCount = 0;
  bool operator==(const PoolEntry&) const = default;
};

// TForestRegionArray entry: the class lines written for one region size.
struct ForestRegionEntry {
  uint16_t size = 0;
  uint16_t firstFeature = 0;
  uint16_t ctIndex = 0;
  uint8_t featureCount = 0;
  bool operator==(const ForestRegionEntry&) const = default;
};

struct ObjectivePools {
  std::vector<PoolEntry> suburb;
  std::vector<PoolEntry> variety;
  std::vector<ForestRegionEntry> forestRegions;
};

}  // namespace tessaret
