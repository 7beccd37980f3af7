// "Create O2/L2": a new level-2 pair in the short record form (7 bytes: a
// 16-bit texture id, the 16-bit elevation in feet, three bytes 0) taken from
// every fourth post of the current 250 m mesh.
#pragma once

#include <cstdint>

#include "core/feedback.h"
#include "core/mesh_state.h"
#include "core/paths.h"

namespace tessaret {

// The feet written for an elevation read as unsigned 16-bit metres; above
// 15000 ft the post is logged and written as 0 (negative metres always are).
int64_t Level2Feet(int16_t metres);

// Writes ExeDir + "theater\kelm_out_2b_nevada.o2" and ".l2" for a theater of
// 4096 posts (8192 with the "128" box). UsageError, nothing written, when the
// current grid is smaller than the theater.
void CreateO2L2(const MeshState& mesh, bool size128, const Paths& paths, Feedback& fb);

}  // namespace tessaret
