// The integration pipeline of Apply: the installer's 250 m mesh merged into
// the theater's six terrain levels, with the terrain repaired by tile type
// and the ground levelled under the objectives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/grids.h"
#include "core/mesh_state.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/run_options.h"
#include "integration/commit_recovery.h"
#include "integration/objective_data.h"
#include "integration/objective_relocation.h"
#include "integration/theater_levels.h"
#include "terrain_files/installer_mesh.h"

namespace tessaret {

enum class LevelBackups { None, WhereMissing };

// What Integrate works on: the session's pieces it needs.
// How Integrate writes the six level files: all at the same time, with the
// terrain types of level 2 and texture.bin read while the mesh loads (the
// default), or one thing after another, the straightforward form that the
// tests and the benchmark compare it with. Both give the same files, the
// same feedback and the same failures.
enum class LevelWriting { Together, InTurn };

struct IntegrateContext {
  const Paths& paths;
  const RunOptions& options;
  MeshState& mesh;
  TerrainTypes& terrainTypes;
  ObjectiveClassData& objectives;
  NumberFormat numberFormat;
  Feedback& fb;
  // The maximum of the overall bar as the Apply sequence set it; raised by 7
  // when the objective passes run.
  int64_t overallMax = 12;
  // Whether each level file gets its backup ("backupTHEATER.L0" …) before
  // it is first replaced, where it has none.
  LevelBackups levelBackups = LevelBackups::None;
  // Whether the run changed files before Integrate (external tools, a
  // texture pack): a stop then says only that the level files are unchanged.
  bool changedBefore = false;
  // When set, receives the objectives that the objective passes skipped.
  ObjectiveSkips* objectiveSkips = nullptr;
  LevelWriting levelWriting = LevelWriting::Together;
};

enum class IntegrateOutcome {
  Installed,    // every level written; FinishApply follows
  EarlyReturn,  // the theater files could not be opened; nothing changed
};

// Integrate: file checks, mesh load, terrain types and repair, objective
// passes, level 0 and the five halvings, each level written whole through
// WriteLevel. It raises FileError for a file that cannot be read, and
// SilentAbort after the run's own message (bad texture ids, a mesh or offset
// file that does not fit the theater). No failure leaves a level file half
// written, and every check of sizes comes before the first write.
IntegrateOutcome Integrate(IntegrateContext& ctx);

// What a stop before the first rename of a level file may truthfully say:
// "Nothing has been changed.", or only of the level files when steps before
// Integrate changed other files.
std::string Unchanged(const IntegrateContext& ctx);

}  // namespace tessaret
