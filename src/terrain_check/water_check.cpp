/*
 * Tests the water of the installed ground at level 0. TileKinds sorts the level-2 tiles into sea,
 * lake and other by their textures; CheckSea and CheckLakes then test the posts under those tiles
 * and record them in a shared water grid. CheckAboveLand reads that grid to find water posts
 * beside land, so it has to run after the other two. The sea and shore checks are split over
 * threads with one partial result for each slice, while the lakes are walked on one thread.
 */
#include "terrain_check/water_check.h"

#include <cstdlib>
#include <map>

#include "core/numbers.h"
#include "core/parallel.h"
#include "integration/terrain_repair.h"
#include "terrain_files/texture_list.h"

namespace tessaret {

namespace {

constexpr int kGroup = 3;
enum Water : uint8_t { kLand = 0, kSea = 1, kLake = 2 };

// What the Apply makes of each tile: sea (the all-zero pattern), lake, or
// neither. Unknown ids are neither; they are counted in a note.
enum class TileKind : uint8_t { Other, Sea, Lake };

Grid<TileKind> TileKinds(const TTextureGrid& textures, const std::vector<std::string>& list, int64_t& badIds) {
  // Kinds are worked out once for each id of the list, so the pass over the tiles below is a plain
  // lookup. Ids whose entry is not found stay Other.
  std::vector<TileKind> byId(list.size(), TileKind::Other);
  for (std::size_t id = 0; id < list.size(); ++id) {
    const TextureLookup t = LookupTexture(list, uint32_t(id));
    if (t.status != TextureStatus::Found) continue;
    const RepairPattern* pattern = FindRepairPattern(TileCode(t.entry));
    // A pattern counts as sea when its rows hold nothing but zeros, blanks and dots. This is asked
    // first, so a tile meeting both tests is sea and not lake.
    if (pattern && pattern->rows.find_first_not_of("0 .") == std::string_view::npos) byId[id] = TileKind::Sea;
    else if (TerrainTypeWord(t.entry) == "HLAKE") byId[id] = TileKind::Lake;
  }
  Grid<TileKind> kinds(textures.width(), textures.height());
  for (int a = 0; a < textures.width(); ++a)
    for (int b = 0; b < textures.height(); ++b) {
      const uint32_t id = textures[a][b];
      if (id < byId.size()) kinds[a][b] = byId[id];
      else ++badIds;
    }
  return kinds;
}

// Visits the posts of the sea pattern of the block of tile (a, b) that lie
// in the grid: the 4 x 5 posts from (x0, y0) but the last of the fifth row.
template <class Visit>
void ForSeaPosts(int a, int b, int n0, Visit visit) {
  const PostBlock k = RepairBlock(a, b);
  for (int y = k.y0; y <= k.y3 + 1; ++y)
    for (int x = k.x0; x <= k.x3; ++x) {
      if (y == k.y3 + 1 && x == k.x3) continue;
      // Blocks at the far edges can reach beyond the grid, so posts past either upper bound are
      // dropped before the visit.
      if (x < n0 && y < n0) visit(x, y);
    }
}

// Covers the four rows of the block itself, without the fifth row that the sea pattern adds.
template <class Visit>
void ForBlockPosts(int a, int b, int n0, Visit visit) {
  const PostBlock k = RepairBlock(a, b);
  for (int x = k.x0; x <= k.x3 && x < n0; ++x)
    for (int y = k.y0; y <= k.y3 && y < n0; ++y) visit(x, y);
}

CheckPost Post(int x, int y, int found, int expected, std::string what) { return {0, x, y, found, expected, std::move(what)}; }

void CheckSea(const TheaterView& view, const Grid<TileKind>& kinds, Grid<uint8_t>& water, CheckResult& result,
              CheckMarks& marks, int threads) {
  // The ground as the game shows it: every position's records.
  const ViewGrid<int16_t>& g = view.levels[0].elevation;
  // Tiles of different a have posts of different x: one slice of a a thread.
  const int slices = WorkerThreads(threads, kinds.width(), 16);
  // Each slice gathers into its own result, and these are merged in slice order afterwards, so the
  // threads do not write to one CheckResult.
  std::vector<CheckResult> parts(slices, CheckResult("3a", "", kGroup));
  ForEachTask(slices, slices, [&](long long p) {
    // The end of one slice is the start of the next, so no tile is missed or done twice. A width
    // of 100 in 3 slices gives 0 to 33, 33 to 66 and 66 to 100, upper ends excluded.
    for (int a = int(kinds.width() * p / slices); a < kinds.width() * (p + 1) / slices; ++a)
      for (int b = 0; b < kinds.height(); ++b) {
        if (kinds[a][b] != TileKind::Sea) continue;
        ForSeaPosts(a, b, view.n0, [&](int x, int y) {
          // Set before the elevation is tested, so a failing sea post still counts as water for
          // the shore check.
          water[x][y] = kSea;
          parts[p].tested();
          const int e = g[x][y];
          if (e == 0) return;
          parts[p].fail(Post(x, y, e, 0, "sea post at " + IntToStr(e) + " ft, tile " + IntToStr(a) + "," + IntToStr(b)),
                        std::abs(e));
          marks.mark(kGroup, 0, x, y);
        });
      }
  });
  for (const CheckResult& p : parts) result.merge(p);
}

void CheckLakes(const TheaterView& view, const Grid<TileKind>& kinds, Grid<uint8_t>& water, CheckResult& result,
                CheckMarks& marks) {
  // The ground as the game shows it: every position's records.
  const ViewGrid<int16_t>& g = view.levels[0].elevation;
  const int n2 = kinds.width();
  Grid<int32_t> area(n2, n2, -1);
  // Tiles outside the grid are not lake, so a tile on the border can never have lake on all four
  // sides.
  auto isLake = [&](int a, int b) { return kinds.inside(a, b) && kinds[a][b] == TileKind::Lake; };
  int areas = 0;
  int64_t posts = 0;
  std::vector<std::pair<int, int>> stack, tiles;
  for (int a0 = 0; a0 < n2; ++a0)
    for (int b0 = 0; b0 < n2; ++b0) {
      if (!isLake(a0, b0) || area[a0][b0] >= 0) continue;
      // One lake: the lake tiles reached side to side from (a0, b0).
      tiles.clear();
      stack.assign(1, {a0, b0});
      // A tile gets its number when it is pushed, not when it is popped; otherwise several
      // neighbours could push the same tile and its posts would be counted repeatedly.
      area[a0][b0] = areas;
      while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        tiles.push_back({a, b});
        for (auto [da, db] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
          if (isLake(a + da, b + db) && area[a + da][b + db] < 0) {
            area[a + da][b + db] = areas;
            stack.push_back({a + da, b + db});
          }
      }
      ++areas;
      // Its water posts and their most common elevation (the lowest of equals).
      std::vector<std::pair<int, int>> open;
      std::map<int, int64_t> counts;
      for (auto [a, b] : tiles) {
        // Tiles on the shore of a lake are passed over, as their blocks may hold land. Of a lake
        // of 3 x 3 tiles only the middle one is tested.
        if (!(isLake(a + 1, b) && isLake(a - 1, b) && isLake(a, b + 1) && isLake(a, b - 1))) continue;
        ForBlockPosts(a, b, view.n0, [&](int x, int y) {
          // Runs after the sea check, so a post that both claim ends up as lake.
          water[x][y] = kLake;
            open.push_back({x, y});
          ++counts[g[x][y]];
        });
      }
      // A lake too narrow for an inner tile is still counted in the note but has no posts to test.
      if (open.empty()) continue;
      posts += int64_t(open.size());
      int level = counts.begin()->first;
      // Only a strictly larger count replaces the level, and the map rises by elevation, which is
      // what leaves the lowest of equals.
      for (auto [e, c] : counts)
        if (c > counts[level]) level = e;
      result.tested(int64_t(open.size()));
      for (auto [x, y] : open) {
        const int e = g[x][y];
        if (e == level) continue;
        result.fail(Post(x, y, e, level,
                         "lake post at " + IntToStr(e) + " ft, the lake's water (" + IntToStr(int64_t(tiles.size())) +
                             " tiles from tile " + IntToStr(a0) + "," + IntToStr(b0) + ") lies at " + IntToStr(level) + " ft"),
                    std::abs(e - level));
        marks.mark(kGroup, 0, x, y);
      }
    }
  result.note(IntToStr(areas) + " lakes; " + IntToStr(posts) + " posts under lake tiles with lake on all four sides");
}

void CheckAboveLand(const TheaterView& view, const Grid<uint8_t>& water, CheckResult& result, CheckMarks& marks,
                    int threads) {
  // The ground as the game shows it: every position's records.
  const ViewGrid<int16_t>& g = view.levels[0].elevation;
  const int n = view.n0, slices = WorkerThreads(threads, n, 64);
  std::vector<CheckResult> parts(slices, CheckResult("3c", "", kGroup));
  ForEachTask(slices, slices, [&](long long p) {
    for (int x = int(n * p / slices); x < n * (p + 1) / slices; ++x)
      for (int y = 0; y < n; ++y) {
        // Posts under the shore tiles of a lake were not recorded as lake, so unless the sea check
        // claimed them they count as land here.
        if (water[x][y] == kLand) continue;
        const int e = g[x][y];
        bool besideLand = false;
        // Starts at the post's own elevation, so it drops only for lower land. Water at 10 beside
        // land at 12 and 7 gives 7 and fails by 3; beside land at 10 or more it holds.
        int lowest = e;
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const int px = x + dx, py = y + dy;
          if (!water.inside(px, py) || water[px][py] != kLand) continue;
          besideLand = true;
          lowest = std::min<int>(lowest, g[px][py]);
        }
        // Water posts with no land among their four neighbours are left out of the tested count.
        if (!besideLand) continue;
        parts[p].tested();
        if (lowest >= e) continue;
        parts[p].fail(Post(x, y, e, lowest,
                           std::string(water[x][y] == kSea ? "sea" : "lake") + " post at " + IntToStr(e) +
                               " ft beside land at " + IntToStr(lowest) + " ft"),
                      e - lowest);
        marks.mark(kGroup, 0, x, y);
      }
  });
  for (const CheckResult& p : parts) result.merge(p);
}

}  // namespace

WaterChecks CheckWater(const TheaterView& view, const std::vector<std::string>& textureList, CheckMarks& marks,
                       int threads) {
  WaterChecks out{{"3a", "Sea at 0", kGroup}, {"3b", "Lakes flat", kGroup}, {"3c", "Water not above land", kGroup}};
  int64_t badIds = 0;
  const Grid<TileKind> kinds = TileKinds(view.textures, textureList, badIds);
  if (badIds)
    out.sea.note(IntToStr(badIds) + " level-2 posts name texture ids beyond the texture list; taken as land");
  // Starts as land throughout; the next two calls fill in sea and lake, and the shore check
  // depends on both having finished.
  Grid<uint8_t> water(view.n0, view.n0, kLand);
  CheckSea(view, kinds, water, out.sea, marks, threads);
  CheckLakes(view, kinds, water, out.lakes, marks);
  CheckAboveLand(view, water, out.aboveLand, marks, threads);
  return out;
}

}  // namespace tessaret
