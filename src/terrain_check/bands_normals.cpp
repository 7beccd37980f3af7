#include "terrain_check/bands_normals.h"

#include <cstdlib>

#include "core/numbers.h"
#include "core/parallel.h"
#include "terrain_files/level_files.h"
#include "terrain_files/vertex_normals.h"

namespace tessaret {

namespace {

struct Part {
  CheckResult bands{"2a", "", kRowBands}, normals{"2b", "", kRowNormals};
};

// Normal bytes of post (x, y) from the known grid; false when a neighbour
// it needs is not known.
bool ExpectedNormal(const KnownGrid& g, const NormalLookup& lookup, int x, int y, int n, PostNormal& out) {
  if (!IsInteriorPost(x, y, n)) {
    out = PostNormal{};
    return true;
  }
  if (!g.known(x, y + 1) || !g.known(x, y - 1) || !g.known(x - 1, y) || !g.known(x + 1, y)) return false;
  out = lookup(g.value(x, y + 1) - g.value(x, y - 1), g.value(x - 1, y) - g.value(x + 1, y));
  return true;
}

void CheckLevel(const TheaterView& view, int k, int x0, int x1, const NormalLookup& lookup, Part& part,
                CheckMarks& marks) {
  const LevelView& v = view.levels[k];
  const KnownGrid& g = view.known[k];
  for (int x = x0; x < x1; ++x)
    for (int y = 0; y < v.n; ++y) {
      if (v.state[x][y] != PostState::Written) continue;
      const int16_t e = v.elevation[x][y];
      const uint8_t band = ElevationBandCode(e);
      part.bands.tested();
      if (v.band[x][y] != band) {
        part.bands.fail({k, x, y, v.band[x][y], band,
                         "band code " + IntToStr(v.band[x][y]) + ", elevation " + IntToStr(e) + " gives " + IntToStr(band)},
                        1);
        marks.mark(kRowBands, k, x, y);
      }
      PostNormal normal;
      if (!ExpectedNormal(g, lookup, x, y, v.n, normal)) continue;
      part.normals.tested();
      if (v.azimuth[x][y] == normal.azimuth && v.slope[x][y] == normal.slope) continue;
      const int azimuthOff = std::abs(int(v.azimuth[x][y]) - normal.azimuth);
      part.normals.fail({k, x, y, v.azimuth[x][y] * 256 + v.slope[x][y], normal.azimuth * 256 + normal.slope,
                         "normal bytes " + IntToStr(v.azimuth[x][y]) + "/" + IntToStr(v.slope[x][y]) +
                             ", the elevations around give " + IntToStr(normal.azimuth) + "/" + IntToStr(normal.slope)},
                        std::min(azimuthOff, 256 - azimuthOff) + 4 * std::abs(int(v.slope[x][y]) - normal.slope));
      marks.mark(kRowNormals, k, x, y);
    }
}

}  // namespace

BandsAndNormals NewBandsAndNormals() { return {{"2a", "Band codes", kRowBands}, {"2b", "Normals", kRowNormals}}; }

void CheckLevelBandsAndNormals(const TheaterView& view, int k, BandsAndNormals& out, CheckMarks& marks, int threads) {
  const int n = view.levels[k].n;
  const NormalLookup lookup(n);
  const int slices = WorkerThreads(threads, n, 64);
  std::vector<Part> parts(slices);
  ForEachTask(slices, slices, [&](long long p) {
    CheckLevel(view, k, int(n * p / slices), int(n * (p + 1) / slices), lookup, parts[p], marks);
  });
  for (const Part& p : parts) {
    out.bands.merge(p.bands);
    out.normals.merge(p.normals);
  }
}

BandsAndNormals CheckBandsAndNormals(const TheaterView& view, CheckMarks& marks, int threads) {
  BandsAndNormals out = NewBandsAndNormals();
  for (int k = 0; k < kLevelCount; ++k) CheckLevelBandsAndNormals(view, k, out, marks, threads);
  return out;
}

}  // namespace tessaret
