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

// How the normal of a post is found.
enum class NormalFrom : uint8_t {
  None,        // the post is not tested
  Level,       // a border post: level
  Neighbours,  // its four neighbours are written at this level
  Known,       // from the known grid, where the neighbours are known
};

// Normal bytes of post (x, y) from the known grid; false when a neighbour
// it needs is not known.
bool KnownNormal(const KnownGrid& g, const NormalLookup& lookup, int x, int y, PostNormal& out) {
  if (!g.known(x, y + 1) || !g.known(x, y - 1) || !g.known(x - 1, y) || !g.known(x + 1, y)) return false;
  out = lookup(g.value(x, y + 1) - g.value(x, y - 1), g.value(x - 1, y) - g.value(x + 1, y));
  return true;
}

void CheckLevel(const TheaterView& view, int k, int x0, int x1, const NormalLookup& lookup, Part& part,
                CheckMarks& marks) {
  const LevelView& v = view.levels[k];
  const KnownGrid& g = view.known[k];
  const int n = v.n;
  // Per post of a column: how its normal is found, and the differences of
  // its neighbours, taken first so that the lookups' cache misses overlap.
  std::vector<NormalFrom> from(n);
  std::vector<int> da(n), db(n);
  for (int x = x0; x < x1; ++x) {
    const int16_t* e = v.elevation[x];
    for (int y = 0; y < n; ++y) {
      if (v.state[x][y] != PostState::Written) from[y] = NormalFrom::None;
      else if (!IsInteriorPost(x, y, n)) from[y] = NormalFrom::Level;
      else if (v.state[x][y + 1] == PostState::Written && v.state[x][y - 1] == PostState::Written &&
               v.state[x - 1][y] == PostState::Written && v.state[x + 1][y] == PostState::Written) {
        from[y] = NormalFrom::Neighbours;
        da[y] = e[y + 1] - e[y - 1];
        db[y] = v.elevation[x - 1][y] - v.elevation[x + 1][y];
        lookup.prefetch(da[y], db[y]);
      } else {
        from[y] = NormalFrom::Known;
      }
    }
    for (int y = 0; y < n; ++y) {
      if (from[y] == NormalFrom::None) continue;
      const uint8_t band = ElevationBandCode(e[y]), found = v.band[x][y];
      part.bands.tested();
      if (found != band) {
        part.bands.fail({k, x, y, found, band,
                         "band code " + IntToStr(found) + ", elevation " + IntToStr(e[y]) + " gives " + IntToStr(band)},
                        1);
        marks.mark(kRowBands, k, x, y);
      }
      PostNormal normal;
      if (from[y] == NormalFrom::Neighbours) normal = lookup(da[y], db[y]);
      else if (from[y] == NormalFrom::Known && !KnownNormal(g, lookup, x, y, normal)) continue;
      part.normals.tested();
      const uint8_t azimuth = v.azimuth[x][y], slope = v.slope[x][y];
      if (azimuth == normal.azimuth && slope == normal.slope) continue;
      const int azimuthOff = std::abs(int(azimuth) - normal.azimuth);
      part.normals.fail({k, x, y, azimuth * 256 + slope, normal.azimuth * 256 + normal.slope,
                         "normal bytes " + IntToStr(azimuth) + "/" + IntToStr(slope) + ", the elevations around give " +
                             IntToStr(normal.azimuth) + "/" + IntToStr(normal.slope)},
                        std::min(azimuthOff, 256 - azimuthOff) + 4 * std::abs(int(slope) - normal.slope));
      marks.mark(kRowNormals, k, x, y);
    }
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
