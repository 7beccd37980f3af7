#include "terrain_check/water_check.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>

#include "core/numbers.h"
#include "core/parallel.h"
#include "terrain_files/texture_list.h"

namespace tessaret {

namespace {

CheckPost Post(int x, int y, int found, int expected, std::string what) { return {0, x, y, found, expected, std::move(what)}; }

// Whether level-0 post (x, y) shows the Apply's values for its own place:
// records that a later offset entry names again hold that entry's values,
// and flat segments left alone hold the old ones.
bool OwnValues(const TheaterView& view, int x, int y) { return view.levels[0].state[x][y] == PostState::Written; }

// The note of the posts of a row passed over so, and of those among them
// whose shown value would fail the row: `fault` says how they show it.
void NoteOtherValues(CheckResult& result, const char* fault) {
  if (!result.passedOverCount()) return;
  std::string line = IntToStr(result.passedOverCount()) +
                     " posts show the values of another place (records named again by a later offset entry, or a "
                     "flat segment left alone); not tested";
  if (result.passedOverFailingCount())
    line += "; " + IntToStr(result.passedOverFailingCount()) + " of them " + fault + ", and the game shows them so";
  if (result.leftAloneFailingCount())
    line += " (" + IntToStr(result.leftAloneFailingCount()) + " of those in flat segments left alone)";
  result.note(line);
}

// Counts a post passed over, and whether it would fail the row, by what
// its record is.
void PassOver(CheckResult& result, PostState state, bool wouldFail) {
  const bool leftAlone = state == PostState::LeftAlone;
  result.passedOver(1, wouldFail && !leftAlone, wouldFail && leftAlone);
}

// The sea tile whose pattern holds post (x, y): the tile of its block, or,
// for the fifth row of a pattern, the tile above.
std::pair<int, int> SeaTileOf(const WaterMap& map, int x, int y) {
  const int a = (x - 1) / 4, b = y / 4;
  if (map.tiles.inside(a, b) && map.tiles[a][b] == WaterTile::Sea) return {a, b};
  return {a, b - 1};
}

// The tile as the details name it, with why the repair leaves it as it is
// where it does: border tiles are never repaired, and the second pass lays
// the sea again only for two of the sea codes, after the ramps of the first.
std::string DescribeSeaTile(const WaterMap& map, const std::vector<std::string>& list, const TTextureGrid& textures,
                            int a, int b) {
  std::string out = "tile " + IntToStr(a) + "," + IntToStr(b);
  if (!textures.inside(a, b)) return out;
  const TextureLookup t = LookupTexture(list, textures[a][b]);
  const std::string code = t.status == TextureStatus::Found ? std::string(TileCode(t.entry)) : "";
  if (!code.empty()) out += " (" + code + ")";
  if (a == 0 || b == 0 || a == map.tiles.width() - 1 || b == map.tiles.height() - 1)
    out += " on the border of the texture grid, outside the repair";
  else if (!code.empty() && code != "HCOST00F" && code != "HCOST73F")
    out += ", which no repair pass lays again after its neighbours' ramps";
  return out;
}

void CheckSea(const TheaterView& view, const WaterMap& map, const std::vector<std::string>& list, CheckResult& result,
              CheckMarks& marks, int threads) {
  // The ground as the game shows it: every position's records.
  const ViewGrid<int16_t>& g = view.levels[0].elevation;
  const int n = view.n0, slices = WorkerThreads(threads, n, 64);
  std::vector<CheckResult> parts(slices, CheckResult("3a", "", kRowSea));
  ForEachTask(slices, slices, [&](long long p) {
    for (int x = int(n * p / slices); x < n * (p + 1) / slices; ++x)
      for (int y = 0; y < n; ++y) {
        if (map.posts[x][y] != WaterPost::Sea) continue;
        const int e = g[x][y];
        if (!OwnValues(view, x, y)) {
          PassOver(parts[p], view.levels[0].state[x][y], e != 0);
          continue;
        }
        parts[p].tested();
        if (e == 0) continue;
        const auto [a, b] = SeaTileOf(map, x, y);
        parts[p].fail(Post(x, y, e, 0, "sea post at " + IntToStr(e) + " ft, " + DescribeSeaTile(map, list, view.textures, a, b)),
                      std::abs(e));
        marks.mark(kRowSea, 0, x, y);
      }
  });
  for (const CheckResult& p : parts) result.merge(p);
  NoteOtherValues(result, "are not at 0");
}

// One lake: its water posts against their most common elevation (the
// lowest of equals). The posts that show another place are held to that
// level only to count those that would fail.
void CheckLake(const TheaterView& view, const Lake& lake, CheckResult& result, CheckMarks& marks) {
  // The ground as the game shows it: every position's records.
  const ViewGrid<int16_t>& g = view.levels[0].elevation;
  std::vector<std::pair<int16_t, PostState>> other;
  std::vector<std::pair<int, int>> open;
  std::map<int, int64_t> counts;
  for (auto [a, b] : lake.waterTiles)
    ForRepairBlockPosts(a, b, view.n0, [&](int x, int y) {
      if (!OwnValues(view, x, y)) {
        other.push_back({g[x][y], view.levels[0].state[x][y]});
        return;
      }
      open.push_back({x, y});
      ++counts[g[x][y]];
    });
  int level = 0;
  if (!open.empty()) {
    level = counts.begin()->first;
    for (auto [e, c] : counts)
      if (c > counts[level]) level = e;
  }
  // Where no post of the lake shows its own values, there is no level to
  // hold the others to.
  for (auto [e, state] : other) PassOver(result, state, !open.empty() && e != level);
  if (open.empty()) return;
  result.tested(int64_t(open.size()));
  for (auto [x, y] : open) {
    const int e = g[x][y];
    if (e == level) continue;
    result.fail(Post(x, y, e, level,
                     "lake post at " + IntToStr(e) + " ft, the lake's water (" + IntToStr(lake.tiles) +
                         " tiles from tile " + IntToStr(lake.a0) + "," + IntToStr(lake.b0) + ") lies at " +
                         IntToStr(level) + " ft"),
                std::abs(e - level));
    marks.mark(kRowLakes, 0, x, y);
  }
}

// The lakes side by side, their results joined in lake order.
void CheckLakes(const TheaterView& view, const WaterMap& map, CheckResult& result, CheckMarks& marks) {
  const long long lakes = (long long)map.lakes.size();
  std::vector<CheckResult> parts(std::size_t(lakes), CheckResult("3b", "", kRowLakes));
  ForEachTask(lakes, WorkerThreads(0, lakes, 1), [&](long long i) {
    CheckLake(view, map.lakes[std::size_t(i)], parts[std::size_t(i)], marks);
  });
  for (const CheckResult& p : parts) result.merge(p);
  result.note(IntToStr(lakes) + " lakes; " + IntToStr(result.testedCount()) +
              " posts under lake tiles with lake on all four sides");
  NoteOtherValues(result, "lie off their lake's level");
}

constexpr int kNoLand = INT32_MAX;

// The lowest land post beside water post (x, y), of those that show their
// own values when `ownOnly`; kNoLand when there is none.
int LowestLandBeside(const TheaterView& view, const WaterMap& map, int x, int y, bool ownOnly) {
  const ViewGrid<int16_t>& g = view.levels[0].elevation;
  int lowest = kNoLand;
  ForSideNeighbours(x, y, view.n0, [&](int px, int py) {
    if (map.posts[px][py] != WaterPost::Land || (ownOnly && !OwnValues(view, px, py))) return;
    lowest = std::min<int>(lowest, g[px][py]);
  });
  return lowest;
}

// Whether any post beside (x, y) is land: most water posts have none.
bool LandBeside(const WaterMap& map, int x, int y, int n) {
  if (x == 0 || y == 0 || x == n - 1 || y == n - 1) {
    bool land = false;
    ForSideNeighbours(x, y, n, [&](int px, int py) { land = land || map.posts[px][py] == WaterPost::Land; });
    return land;
  }
  const WaterPost* column = map.posts[x];
  return column[y - 1] == WaterPost::Land || column[y + 1] == WaterPost::Land || map.posts[x - 1][y] == WaterPost::Land ||
         map.posts[x + 1][y] == WaterPost::Land;
}

void CheckAboveLand(const TheaterView& view, const WaterMap& map, CheckResult& result, CheckMarks& marks,
                    int threads) {
  // The ground as the game shows it: every position's records.
  const ViewGrid<int16_t>& g = view.levels[0].elevation;
  const int n = view.n0, slices = WorkerThreads(threads, n, 64);
  std::vector<CheckResult> parts(slices, CheckResult("3c", "", kRowAboveLand));
  ForEachTask(slices, slices, [&](long long p) {
    for (int x = int(n * p / slices); x < n * (p + 1) / slices; ++x)
      for (int y = 0; y < n; ++y) {
        const WaterPost w = map.posts[x][y];
        if (w == WaterPost::Land || !LandBeside(map, x, y, n)) continue;
        const int e = g[x][y];
        if (!OwnValues(view, x, y)) {
          // Held to the land beside it as the game shows it, only to count.
          PassOver(parts[p], view.levels[0].state[x][y], LowestLandBeside(view, map, x, y, false) < e);
          continue;
        }
        const int lowest = LowestLandBeside(view, map, x, y, true);
        if (lowest == kNoLand) continue;
        parts[p].tested();
        if (lowest >= e) continue;
        parts[p].fail(Post(x, y, e, lowest,
                           std::string(w == WaterPost::Sea ? "sea" : "lake") + " post at " + IntToStr(e) +
                               " ft beside land at " + IntToStr(lowest) + " ft"),
                      e - lowest);
        marks.mark(kRowAboveLand, 0, x, y);
      }
  });
  for (const CheckResult& p : parts) result.merge(p);
  NoteOtherValues(result, "lie above the land beside them");
}

}  // namespace

WaterChecks CheckWater(const TheaterView& view, const WaterMap& map, const std::vector<std::string>& textureList,
                       CheckMarks& marks, int threads) {
  WaterChecks out{{"3a", "Sea at 0", kRowSea}, {"3b", "Lakes flat", kRowLakes}, {"3c", "Water not above land", kRowAboveLand}};
  if (map.unknownIds)
    out.sea.note(IntToStr(map.unknownIds) + " level-2 posts name texture ids beyond the texture list; taken as land");
  CheckSea(view, map, textureList, out.sea, marks, threads);
  CheckLakes(view, map, out.lakes, marks);
  CheckAboveLand(view, map, out.aboveLand, marks, threads);
  return out;
}

}  // namespace tessaret
