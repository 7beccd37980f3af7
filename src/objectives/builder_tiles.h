// The tile codes the city and forest builders act on, and the kind of every
// entry of the texture list worked out once per run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/feedback.h"

namespace tessaret {

// The lists as code sets (eight-character tile codes).
const std::vector<std::string>& CityCodes();      // 56 codes
const std::vector<std::string>& SurroundCodes();  // 126 codes; "HBASE" tiles count too
const std::vector<std::string>& ForestCodes();    // 38 codes

bool IsCityCode(std::string_view code);
// In the surround list, or of terrain type "HBASE".
bool IsSurroundTile(std::string_view entry);
bool IsForestCode(std::string_view code);

// What each texture id stands for. The lookups with a Feedback report a bad
// id as the builders must where they add features (message, log line,
// SilentAbort); the marking passes ask what the tile code says, and a bad
// id, having no code, is none of the kinds there.
class TileKinds {
 public:
  explicit TileKinds(const std::vector<std::string>& list);
  bool city(uint32_t id, Feedback& fb) const { return check(id, fb).city; }
  bool surround(uint32_t id, Feedback& fb) const { return check(id, fb).surround; }
  bool forest(uint32_t id, Feedback& fb) const { return check(id, fb).forest; }
  bool isCity(uint32_t id) const { return id < kinds_.size() && kinds_[id].city; }
  bool isSurround(uint32_t id) const { return id < kinds_.size() && kinds_[id].surround; }
  bool isForest(uint32_t id) const { return id < kinds_.size() && kinds_[id].forest; }

 private:
  struct Kind {
    bool found = false, city = false, surround = false, forest = false;
  };
  const Kind& check(uint32_t id, Feedback& fb) const;
  const std::vector<std::string>& list_;
  std::vector<Kind> kinds_;
};

}  // namespace tessaret
