// Small object class and feature files built in the tests: the layout of
// "falcon4.ocd" / "FALCON4TREE.OCD" and "falcon4.fed" / "FALCON4TREE.FED".
#pragma once

#include <cstdint>
#include <vector>

#include "core/file_io.h"

namespace tessaret::testing {

struct FeatureOffset {
  float x = 0, y = 0;  // feet
};

class ClassFiles {
 public:
  // A class record: id, feature count, first feature index.
  void addClass(int16_t id, uint16_t count, int16_t first) {
    std::vector<uint8_t> r(54, 0);
    PutU16(&r[0], static_cast<uint16_t>(id));
    PutU16(&r[50], count);
    PutU16(&r[52], static_cast<uint16_t>(first));
    ocd.insert(ocd.end(), r.begin(), r.end());
    PutU16(&ocd[0], static_cast<uint16_t>((ocd.size() - 2) / 54));
  }
  // A feature record; returns its index.
  int addFeature(FeatureOffset f) {
    std::vector<uint8_t> r(32, 0);
    PutF32(&r[16], f.x);
    PutF32(&r[20], f.y);
    fed.insert(fed.end(), r.begin(), r.end());
    PutU16(&fed[0], static_cast<uint16_t>((fed.size() - 2) / 32));
    return static_cast<int>((fed.size() - 2) / 32) - 1;
  }

  std::vector<uint8_t> ocd{0, 0};
  std::vector<uint8_t> fed{0, 0};
};

// The seven bytes of an objective record.
inline std::vector<uint8_t> ObjectiveBytes(uint16_t x, uint16_t y, uint16_t classField, uint8_t type) {
  std::vector<uint8_t> b(7);
  PutU16(&b[0], x);
  PutU16(&b[2], y);
  PutU16(&b[4], classField);
  b[6] = type;
  return b;
}

}  // namespace tessaret::testing
