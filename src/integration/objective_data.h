// Object class data of the objective passes (falcon4.ocd, falcon4.fed) and
// the builders' pools.
#pragma once

#include <cstdint>
#include <vector>

namespace tessaret {

struct ObjectiveClassData {
  // Filled by LoadObjectClassData.
  std::vector<uint8_t> ocd;  // class file bytes as loaded
  std::vector<uint8_t> fed;  // feature file bytes as loaded
};

}  // namespace tessaret
