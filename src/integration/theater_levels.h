// The six levels of a theater: their count, sizes and file names, their
// backups, and the halving that makes each level from the one above.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/grids.h"
#include "core/paths.h"

namespace tessaret {

inline constexpr int kLevelCount = 6;

// Level sizes of a level-0 side of n0 posts: N_k = n0 >> k, S_k = N_k >> 4.
inline uint32_t LevelSize(uint32_t n0, int k) { return n0 >> k; }
inline uint32_t LevelSegments(uint32_t n0, int k) { return (n0 >> k) >> 4; }

// "L0" … "L5".
std::string LevelName(int k);

// The twelve theater paths, "THEATER.L0", "THEATER.O0", … "THEATER.O5",
// below TerrainDir (Windows-style).
std::vector<std::string> TheaterFilePaths(const Paths& paths);
// Level k's level and offset file among TheaterFilePaths.
inline std::string LevelPath(const std::vector<std::string>& theater, int k) { return theater[2 * k]; }
inline std::string OffsetPath(const std::vector<std::string>& theater, int k) { return theater[2 * k + 1]; }

// The backup of level k, "backupTHEATER.Lk" below TerrainDir (Windows-style).
std::string LevelBackupPath(const Paths& paths, int k);

// The grid of the next coarser level: G_k[x][y] = G_{k-1}[2x][2y], for a
// square grid of n posts giving n / 2.
TSrtmGrid HalveGrid(const TSrtmGrid& g);

}  // namespace tessaret
