/*
 * Turns forest tiles into forest objectives in two passes over the grid. BuildForests first marks
 * the eligible posts, then scans again; each marked post it meets starts a region, which
 * GrowForestRegion extends along x and CreateForestObjective turns into list lines. Posts taken
 * into a region are re-marked, so none can start or join another. Lists and pools are working
 * copies, handed over together when the run ends.
 */
#include "objectives/forest_builder.h"

#include <array>

#include "core/numbers.h"
#include "objectives/objective_tiles.h"

namespace tessaret {

namespace {

constexpr int kLast = kBuilderSide - 1;

// k x 328.084 feet (100 m) for k = 0 … 5, as the decimals they are.
constexpr std::array<long double, 6> kSteps = {0.0L, 328.084L, 656.168L, 984.252L, 1312.336L, 1640.42L};
// The table holds magnitudes only, so k must lie in -5 … 5.
long double Steps(int k) { return k < 0 ? -kSteps[-k] : kSteps[k]; }

}  // namespace

// The tens of k choose y, rising from -4 to 4 steps, and the units choose x, falling from 5 to -4.
// For k = 37, j = 3 and i = 7, which gives (-656.168, -328.084).
TreeOffset ForestTreeOffset(int k) {
  const int j = k / 10, i = k % 10;
  return {Steps(5 - i), Steps(j - 4)};
}

std::string ForestObjectiveName(int x, int y) { return "forest_" + IntToStr(x) + "_" + IntToStr(kLast - y); }

void GrowForestRegion(TCityGrid& city, int x, int y, std::vector<ForestPost>& region) {
  // A region is one unbroken run: it ends at the first post that is not a
  // forest tile.
  for (; city[x][y] == kCityTileMark; ++x) {
    region.push_back({x, y});
    city[x][y] = kRegionTileMark;
    // Tested after the post is taken: a run may end on a post in the last column but never steps
    // beyond it, and the eighteenth post is the last.
    if (!(x > 0 && x < kLast && y > 0 && y < kLast && region.size() < kMaxForestRegion)) return;
  }
}

int ForestObjectiveWriter::AddObjectiveFeatures(int x0, int y0, int x, int y, Feedback& fb) {
  if (!kinds.forest(textures[x][y] & 0xFFFFu, fb)) return 0;
  random.reseedFromClock();
  random.draw(4);
  for (int k = 0; k < kTreesPerPost; ++k) {
    random.reseedFromClock();
    random.draw(4);
    const int facing = 90 * static_cast<int>(random.draw(4));
    const TreeOffset o = ForestTreeOffset(k);
    lists.fed.push_back(ForestFedLine(lists.nextFed(), FeatureFeetX(o.x, x, x0), FeatureFeetY(o.y, y, y0), 0.0f, facing));
  }
  return kTreesPerPost;
}

void ForestObjectiveWriter::CreateForestObjective(const std::vector<ForestPost>& region, Feedback& fb) {
  const ForestPost origin = region.front();
  const std::string name = ForestObjectiveName(origin.x, origin.y);
  const auto size = static_cast<uint16_t>(region.size());
  int ct = 0;
  const ForestRegionEntry* shared = nullptr;
  // Only the size is compared, so a region whose size is already pooled takes over the tree layout
  // of that earlier region and adds no FED, OCD or CT lines.
  for (const ForestRegionEntry& e : pools.forestRegions)
    if (e.size == size) {
      shared = &e;
      break;
    }
  if (shared) {
    ct = shared->ctIndex;
  } else {
    // Read before any tree is added, because the class lines refer to the features that start
    // here.
    const int first = lists.nextFed();
    int features = 0;
    for (const ForestPost& p : region) features += AddObjectiveFeatures(origin.x, origin.y, p.x, p.y, fb);
    ct = lists.nextCt();
    const auto count = static_cast<uint8_t>(features);  // the class record holds the count in 8 bits
    pools.forestRegions.push_back({size, static_cast<uint16_t>(first), static_cast<uint16_t>(ct), count});
    const int ocd = lists.nextOcd();
    lists.ocd.push_back(OcdLine(ocd, ct, name, count, first, ObjectiveFamily::Forest));
    lists.ct.push_back(CtLine(ct, ocd, ObjectiveFamily::Forest));
    if (features > 255) fb.log("WARNING! objective has more than 255 features! " + IntToStr(features));
  }
  lists.tacEdit.push_back(TacEditLine(name, id, ct, origin.x, kLast - origin.y, ObjectiveFamily::Forest));
  ++id;
}

void BuildForests(BuilderSession& s, Feedback& fb) {
  TCityGrid city = PrepareBuilderRun(s, fb);
  const TileKinds kinds(s.terrainTypes.list);
  const TTextureGrid& textures = s.terrainTypes.grid;

  fb.status("Marking forest tiles...");
  fb.stage(kBuilderSide);
  int64_t forestTiles = 0;
  for (int x = 0; x < kBuilderSide; ++x) {
    for (int y = 0; y < kBuilderSide; ++y)
      if (kinds.isForest(textures[x][y]) && city[x][y] != kObjectiveTileMark) city[x][y] = kCityTileMark;
    fb.stagePosition(x + 1);
  }
  fb.stagePosition(0);
  for (uint16_t mark : city.values()) forestTiles += mark == kCityTileMark;

  fb.status("Creating forest objectives...");
  const ClassListFiles files = ForestListFiles();
  ClassDataLists lists = LoadClassDataLists(s.paths, files);
  ObjectivePools pools = s.pools;  // kept only once the lists are saved
  ForestObjectiveWriter writer{kinds, textures, s.random, pools, lists, static_cast<int>(lists.ct.size()) + 5000};
  fb.log("forest tiles: " + IntToStr(forestTiles));

  // The lists are saved first, so if that throws the session keeps its old pools. The working
  // pools are moved out, so this may be called just once per run.
  const auto save = [&] {
    SaveClassDataLists(s.paths, files, lists);
    s.pools = std::move(pools);
  };
  int regions = 0;
  std::vector<ForestPost> region;
  fb.stage(kBuilderSide);
  for (int x = 0; x < kBuilderSide; ++x) {
    for (int y = 0; y < kBuilderSide; ++y) {
      if (city[x][y] != kCityTileMark) continue;
      ++regions;
      region.assign(1, {x, y});
      city[x][y] = kRegionTileMark;
      // A start post on the grid's edge stays a region of one; the test also keeps x + 1 inside
      // the grid.
      if (x > 0 && x < kLast && y > 0 && y < kLast) GrowForestRegion(city, x + 1, y, region);
      writer.CreateForestObjective(region, fb);
      if (regions == kForestRunRegions) {
        save();
        CopyMarksToMesh(city, s.mesh);
        ShowBuilderMarks(s);
        return;
      }
    }
    fb.stagePosition(x + 1);
  }
  fb.stagePosition(0);
  fb.log("forest regions: " + IntToStr(regions));
  fb.log("k: " + IntToStr(regions));
  save();
  // Cleared last, since the writer reads this grid through `textures`.
  s.terrainTypes.grid.clear();
}

}  // namespace tessaret
