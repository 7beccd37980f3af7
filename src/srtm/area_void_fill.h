// The void fill of the older area projections.
#pragma once

#include "core/grids.h"

namespace tessaret {

// Every void (-32768) becomes the mean (integer division toward zero) of the
// nearest non-void posts above and below it in its column, or the one of
// them that exists; where that gives nothing or 0, the same along its row.
// Posts are visited column by column, so posts filled earlier count.
// Linear in the number of posts.
void FillAreaVoids(TSrtmGrid& grid);

// The same fill by searching each line from every void: quadratic in the
// length of a void run. The yardstick of FillAreaVoids in tests and
// benchmarks.
void FillAreaVoidsByScanning(TSrtmGrid& grid);

}  // namespace tessaret
