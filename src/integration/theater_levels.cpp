/*
 * Builds the file names of a theater's levels and makes a coarser grid from a finer one by keeping
 * every second post in both directions, with the columns split over threads.
 */
#include "integration/theater_levels.h"

#include "core/numbers.h"
#include "core/parallel.h"

namespace tessaret {

std::string LevelName(int k) { return std::string{'L', char('0' + k)}; }

std::vector<std::string> TheaterFilePaths(const Paths& paths) {
  std::vector<std::string> out;
  // Level and offset paths alternate, so level k sits at 2k and 2k + 1, where LevelPath and
  // OffsetPath look.
  for (int k = 0; k < kLevelCount; ++k) {
    out.push_back(paths.TerrainDir + "THEATER.L" + IntToStr(k));
    out.push_back(paths.TerrainDir + "THEATER.O" + IntToStr(k));
  }
  return out;
}

std::string LevelBackupPath(const Paths& paths, int k) { return paths.TerrainDir + "backupTHEATER.L" + IntToStr(k); }

TSrtmGrid HalveGrid(const TSrtmGrid& g) {
  const int n = g.width() / 2, m = g.height() / 2;
  TSrtmGrid out;
  out.resizeForOverwrite(n, m);  // every post is set below
  ForSlices(n, WorkerThreads(0, n, 256), [&](long long x0, long long x1) {
    for (int x = int(x0); x < x1; ++x) {
      const int16_t* from = g[2 * x];
      int16_t* to = out[x];
      // Post [3][5] takes the value of [6][10].
      for (int y = 0; y < m; ++y) to[y] = from[2 * y];
    }
  });
  return out;
}

}  // namespace tessaret
