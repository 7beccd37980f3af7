// Check 1: each coarser level is what the Apply makes of the level above
// it (every second post of every second row), so that a partly written or
// mixed theater is found.
#pragma once

#include "terrain_check/check_result.h"
#include "terrain_check/theater_view.h"

namespace tessaret {

// Compares every written post (x, y) of levels 1 to 5 with the post
// (2x, 2y) of the level above as far as that is known (its own record, or
// the finer levels through the halving). Names the first disagreeing
// segment of each level and, when one level disagrees with all others
// while they agree among themselves, that level.
CheckResult CheckLevelsAgree(const TheaterView& view, CheckMarks& marks, int threads = 0);

}  // namespace tessaret
