// The integration pipeline of Apply: the installer's 250 m mesh merged into
// the theater's six terrain levels, with the terrain repaired by tile type
// and the ground levelled under the objectives.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/grids.h"
#include "core/mesh_state.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/run_options.h"
#include "integration/objective_data.h"
#include "integration/objective_relocation.h"

namespace tessaret {

inline constexpr int kLevelCount = 6;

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

// The backup of level k, "backupTHEATER.Lk" below TerrainDir (Windows-style).
std::string LevelBackupPath(const Paths& paths, int k);

// The start of every run that writes the theater, before anything else:
// completes a change of the level files that a killed run left between its
// renames (its journal in TerrainDir), so that the theater is the old one or
// the new one, then removes the new files that killed runs left in the
// folders the installer writes. Logs what it found and did. FileError when
// the change cannot be completed (the journal stays for another try).
void RecoverInterruptedCommit(const Paths& paths, Feedback& fb);

// The twelve theater paths, "THEATER.L0", "THEATER.O0", … "THEATER.O5",
// below TerrainDir (Windows-style).
std::vector<std::string> TheaterFilePaths(const Paths& paths);

// Level sizes of a level-0 side of n0 posts: N_k = n0 >> k, S_k = N_k >> 4.
inline uint32_t LevelSize(uint32_t n0, int k) { return n0 >> k; }
inline uint32_t LevelSegments(uint32_t n0, int k) { return (n0 >> k) >> 4; }

// The grid of the next coarser level: G_k[x][y] = G_{k-1}[2x][2y], for a
// square grid of n posts giving n / 2.
TSrtmGrid HalveGrid(const TSrtmGrid& g);

// The installer mesh "terrain\terrain.dat" loaded as Integrate loads it:
// header (ignored 32-bit value, then N0), then rows of N0 values in feet;
// row r becomes y = r. Rows past N0 - 1 are logged value by value and
// dropped. Statistics follow the rule of the installer's reader.
struct InstallerMesh {
  uint32_t n0 = 0;
  TSrtmGrid grid;
  int16_t highest = 0;
  int16_t lowest = 0;
};
// Reads the header only: N0; FileError when the file is shorter than it.
uint32_t ReadInstallerMeshSize(std::span<const uint8_t> bytes, const std::string& path);
// The body into a fresh N0 x N0 grid, the columns spread over `threads`
// threads (0: every core); the stage bar follows the file position after
// each row. FileError at a last row that is cut short, and, before the grid
// is made, for a side of 0 or one whose rows the bytes do not all hold.
InstallerMesh ReadInstallerMeshBody(std::span<const uint8_t> bytes, uint32_t n0, const std::string& path,
                                    Feedback& fb, int threads = 0);

}  // namespace tessaret
