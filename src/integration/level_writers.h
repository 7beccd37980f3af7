// The six new level files of an Apply: level 0 from the mesh, the five
// halvings, each written whole beside the old file, then all put in place
// together.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "integration/integrate.h"

namespace tessaret {

// Writes the six levels of `theater` (TheaterFilePaths) from the mesh of
// `ctx`, N0 = `n0`, as ctx.levelWriting says, and puts them in place
// together, each old one given its backup name first where it has none and
// ctx.levelBackups asks for it. A failure before the first rename (a full
// disk, a backup that cannot be made) stops the run saying that no level
// file changed, and puts `previousRecord`, the record of switches taken
// away meanwhile, back; after a failure between the renames, which the next
// start completes, there is none.
void WriteLevelsAllOrNothing(IntegrateContext& ctx, const std::vector<std::string>& theater, uint32_t n0,
                             const std::optional<std::string>& previousRecord);

}  // namespace tessaret
