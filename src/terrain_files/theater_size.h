// The rule for a theater's size: level 0 has N0 posts a side, and each of
// the five halvings below it must still give whole 16-post segments, so N0
// is a positive multiple of 512. The standard theater has 4096.
#pragma once

#include <cstdint>

namespace tessaret {

inline constexpr uint32_t kTheaterGranule = 512;
inline constexpr uint32_t kStandardTheaterSize = 4096;

// Whether a level 0 of `n0` posts a side makes a theater.
inline constexpr bool IsTheaterSize(int64_t n0) { return n0 > 0 && n0 % kTheaterGranule == 0; }

}  // namespace tessaret
