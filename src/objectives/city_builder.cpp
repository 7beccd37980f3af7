/*
 * Turns the city tiles of the texture grid into one-post objectives. Marking passes rewrite one
 * grid of marks in place, then a walk over that grid hands each marked post to the writer, which
 * appends lines to lists in memory; these are saved at the end. Marking and writing draw from the
 * same random generator, so the order and number of draws decide the result, even where a drawn
 * value is dropped.
 */
#include "objectives/city_builder.h"

#include "core/numbers.h"
#include "objectives/city_features.h"
#include "objectives/objective_tiles.h"

namespace tessaret {

namespace {

constexpr int kLast = kBuilderSide - 1;
// Compared with a draw from 0 … 99, so 30 of the 100 values make a variety.
constexpr int kVarietyPercent = 30;
constexpr int kMaxSpreadDepth = 5;

// Counts among the eight posts around (x, y); those outside the grid are skipped, so a corner has
// at most three.
int SurroundNeighbours(const TCityGrid& city, int x, int y) {
  int n = 0;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      if ((dx || dy) && city.inside(x + dx, y + dy) && city[x + dx][y + dy] == kSurroundTileMark) ++n;
  return n;
}

// The spreading of a variety into the city tiles around it. It is called
// right after the post has become a variety tile, so it stops at its first
// test and changes nothing (no mark, no draw); kept as called, since
// whether varieties should spread is an open choice.
void SpreadVariety(TCityGrid& city, int x, int y, int depth, Random& random) {
  if (depth > kMaxSpreadDepth || city[x][y] != kCityTileMark || x <= 0 || y <= 0 || x >= kLast || y >= kLast) return;
  city[x][y] = kVarietyTileMark;
  ++depth;
  const int k = random.range(0, 9);
  const int nx = x - 1 + k % 3, ny = y - 1 + k / 3;
  if (random.range(0, 100) - 10 * depth < 20) SpreadVariety(city, nx, ny, depth, random);
}

// A pass over every post, x outer and y inner, with the first bar counting x.
template <class Visit>
void EveryPost(const std::string& status, Feedback& fb, Visit visit) {
  fb.status(status);
  fb.stage(kBuilderSide);
  for (int x = 0; x < kBuilderSide; ++x) {
    for (int y = 0; y < kBuilderSide; ++y) visit(x, y);
    fb.stagePosition(x + 1);
  }
  fb.stagePosition(0);
}

}  // namespace

// The y axis is flipped: post (10, 20) is named "city_10_1003".
std::string CityObjectiveName(int x, int y) { return "city_" + IntToStr(x) + "_" + IntToStr(kLast - y); }

// The passes depend on their order. Suburbs can be found only once all surround marks are set, and
// marking them apart keeps them out of the variety draw; the last loop then gives them the city
// mark again.
void MarkCityTiles(const TileKinds& kinds, const TTextureGrid& textures, TCityGrid& city, Random& random,
                   Feedback& fb) {
  EveryPost("Marking city tiles...", fb, [&](int x, int y) {
    const uint32_t id = textures[x][y];
    if (kinds.isSurround(id)) city[x][y] = kSurroundTileMark;
    // A code in both lists ends as a city tile, even on an objective tile.
    if (kinds.isCity(id) && city[x][y] != kObjectiveTileMark) city[x][y] = kCityTileMark;
  });
  EveryPost("Marking suburb tiles...", fb, [&](int x, int y) {
    // Three of the eight neighbours are enough. The pass reads surround marks and changes only
    // city marks, so working in place doesn't affect later posts.
    if (city[x][y] == kCityTileMark && SurroundNeighbours(city, x, y) > 2) city[x][y] = kSuburbTileMark;
  });
  EveryPost("Creating varieties...", fb, [&](int x, int y) {
    // The mark is tested first, so a number is drawn only for tiles still marked as city.
    if (city[x][y] == kCityTileMark && random.range(0, 100) < kVarietyPercent) {
      city[x][y] = kVarietyTileMark;
      SpreadVariety(city, x, y, 1, random);
    }
  });
  for (uint16_t& mark : city.values())
    if (mark == kSuburbTileMark) mark = kCityTileMark;
}

int CityObjectiveWriter::AddObjectiveFeatures(int x0, int y0, int x, int y, CityKind kind, Feedback& fb) {
  kinds.city(textures[x][y], fb);  // a bad texture id ends the run here
  // The value is dropped, but the draw moves the generator on; removing it would change the picks
  // that follow.
  if (run == CityRun::Tree) random.range(0, 100);
  random.draw(kCityFeatureOffsets);
  const FeetOffset offset = CityFeatureOffset(random.range(0, kCityFeatureOffsets));
  if (run == CityRun::Cities && kind == CityKind::Suburb) random.range(0, 100);
  const CityFeature f = PickCityFeature(random);
  lists.fed.push_back(CityFedLine(lists.nextFed(), f.featureCt, f.classByte3, f.classByte4,
                                  FeatureFeetX(offset.x, x, x0), FeatureFeetY(offset.y, y, y0), 0.0f, f.facing));
  return 1;
}

void CityObjectiveWriter::CreateCityObjective(int x, int y, CityKind kind, Feedback& fb) {
  const std::string name = CityObjectiveName(x, y);
  const bool tree = run == CityRun::Tree;
  // A Tree run puts both kinds into the variety pool, under its own lower limit.
  std::vector<PoolEntry>& pool = kind == CityKind::Suburb && !tree ? pools.suburb : pools.variety;
  const std::size_t limit = tree ? kTreePoolLimit : kCityPoolLimit;
  int ct = 0;
  if (pool.size() < limit) {
    // Read before the feature is added, since adding it moves the next FED index.
    const int first = lists.nextFed();
    const int count = AddObjectiveFeatures(x, y, x, y, kind, fb);
    if (count == 0 && !tree)
      fb.log(std::string(kind == CityKind::Suburb ? "suburb" : "objective") +
             " without features! fedptr: " + IntToStr(first));
    // The OCD and CT lines name each other, so both indexes are taken before either line is
    // appended.
    ct = lists.nextCt();
    pool.push_back({static_cast<uint16_t>(ct), static_cast<uint16_t>(first), static_cast<uint8_t>(count)});
    const int ocd = lists.nextOcd();
    lists.ocd.push_back(OcdLine(ocd, ct, name, static_cast<uint8_t>(count), first, ObjectiveFamily::City));
    lists.ct.push_back(CtLine(ct, ocd, ObjectiveFamily::City));
  } else {
    // The pool has reached its limit here, so it is not empty. The objective shares the class of
    // an earlier one and adds no OCD, FED or CT line.
    ct = pool[static_cast<std::size_t>(random.range(0, static_cast<int32_t>(pool.size())))].ctIndex;
  }
  // Written for every objective, with its own id even when the class is shared.
  lists.tacEdit.push_back(TacEditLine(name, id, ct, x, kLast - y, ObjectiveFamily::City));
  ++id;
}

void BuildCities(BuilderSession& s, CityRun run, Feedback& fb) {
  // Must come first: it loads the texture list and grid that the kinds and the marking read.
  TCityGrid city = PrepareBuilderRun(s, fb);
  const TileKinds kinds(s.terrainTypes.list);
  const TTextureGrid& textures = s.terrainTypes.grid;
  MarkCityTiles(kinds, textures, city, s.random, fb);
  // Copied before the loop below turns the marks into objective marks, so the mesh keeps city and
  // variety tiles apart.
  CopyMarksToMesh(city, s.mesh);

  fb.status("Creating city regions...");
  const ClassListFiles files = run == CityRun::Tree ? CityTreeListFiles() : CityListFiles();
  ClassDataLists lists = LoadClassDataLists(s.paths, files);
  // Pool entries count once their lines are saved: a run that fails keeps
  // the pools as they were.
  ObjectivePools pools = s.pools;
  // Ids start 5000 above the number of CT lines loaded: with 3000 lines the first is 8000.
  CityObjectiveWriter writer{run, kinds, textures, s.random, pools, lists, static_cast<int>(lists.ct.size()) + 5000};
  // A Tree run passes over varieties, so the kind it hands to the writer is always Suburb.
  const auto objectiveMark = [&](uint16_t mark) {
    return mark == kCityTileMark || (run == CityRun::Cities && mark == kVarietyTileMark);
  };
  int64_t cityTiles = 0;
  for (uint16_t mark : city.values()) cityTiles += objectiveMark(mark);
  fb.log("city tiles: " + IntToStr(cityTiles));

  fb.stage(kBuilderSide);
  for (int x = 0; x < kBuilderSide; ++x) {
    for (int y = 0; y < kBuilderSide; ++y) {
      const uint16_t mark = city[x][y];
      if (!objectiveMark(mark)) continue;
      city[x][y] = kObjectiveTileMark;
      writer.CreateCityObjective(x, y, mark == kCityTileMark ? CityKind::Suburb : CityKind::Variety, fb);
    }
    fb.stagePosition(x + 1);
  }
  fb.stagePosition(0);

  SaveClassDataLists(s.paths, files, lists);
  s.pools = std::move(pools);
  if (run == CityRun::Cities) ShowBuilderMarks(s);
  // The writer reads this grid by reference, so it is emptied only after the last objective.
  s.terrainTypes.grid.clear();
}

}  // namespace tessaret
