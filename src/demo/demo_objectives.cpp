/*
 * Turns a terrain and a seed into the objective data, first as class tables, then as placed
 * objectives, then as the two files that list them. Placing an objective also repaints terrain
 * tiles, and later placements read those tiles back, so the order of the plan shapes the result.
 * Texture ids taken from the terrain should therefore be computed after this has run. Class
 * features come from DemoHash, places and classes from one Random stream.
 */
#include "demo/demo_objectives.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/file_io.h"
#include "core/random.h"

namespace tessaret {

namespace {

enum class Kind { Airbase, Town, Bridge, Other };

// Both ends of the id range are included, and the ranges of the kinds don't overlap, so an id
// alone tells its kind.
struct ClassRange {
  int16_t first, last;  // class ids
  int minFeatures, maxFeatures;
  float spreadFeet;     // features lie within +-spread of the objective
};

// Class ids of each kind. An airbase's region pass uses the class 100 below
// its own, which is a town class here.
constexpr ClassRange kBridgeClasses{0, 9, 1, 3, 400};
constexpr ClassRange kTownClasses{10, 29, 3, 8, 1500};
constexpr ClassRange kOtherClasses{30, 49, 1, 6, 2500};
constexpr ClassRange kAirbaseClasses{120, 123, 8, 8, 3000};
constexpr ClassRange kAllClasses[] = {kBridgeClasses, kTownClasses, kOtherClasses, kAirbaseClasses};

constexpr int kOcdRecord = 54, kFedRecord = 32;

// Classes refer to their features by index into one shared list, so `features` runs on across all
// classes. If class 0 gets 2 features, class 1 starts at index 2. At most 342 features can arise,
// well within the 16-bit fields.
void MakeClassFiles(uint32_t seed, DemoObjectiveData& out) {
  ByteWriter ocd, fed;
  std::vector<uint8_t> ocdRecords, fedRecords;
  int classes = 0, features = 0;
  for (const ClassRange& range : kAllClasses)
    for (int16_t id = range.first; id <= range.last; ++id) {
      const uint32_t h = DemoHash(seed, id, 0, 51);
      // The + 1 makes the maximum reachable: bridges take h % 3, giving 1 to 3. For airbases the
      // divisor is 1, so they get exactly 8.
      const int count = range.minFeatures + static_cast<int>(h % (range.maxFeatures - range.minFeatures + 1));
      uint8_t record[kOcdRecord] = {};
      PutU16(record, static_cast<uint16_t>(id));
      PutU16(record + 50, static_cast<uint16_t>(count));
      // Must be written before the feature loop advances the counter, as it is the index of this
      // class's first feature.
      PutU16(record + 52, static_cast<uint16_t>(features));
      ocdRecords.insert(ocdRecords.end(), record, record + kOcdRecord);
      for (int f = 0; f < count; ++f) {
        uint8_t feature[kFedRecord] = {};
        PutU16(feature, static_cast<uint16_t>(id));  // the feature's own class, for the reader's eye only
        for (int axis = 0; axis < 2; ++axis) {
          const uint32_t r = DemoHash(seed, id, f * 2 + axis, 52);
          // r % 2001 spans 0 to 2000, which maps to -1 to 1 inclusive. With r = 500 and a spread
          // of 400 the offset is -200 feet.
          const float feet = std::round((static_cast<float>(r % 2001) / 1000.0f - 1.0f) * range.spreadFeet);
          PutF32(feature + 16 + 4 * axis, feet);
        }
        fedRecords.insert(fedRecords.end(), feature, feature + kFedRecord);
        ++features;
      }
      ++classes;
    }
  // The counts lead the files but are known only after the loop, hence the separate record
  // buffers.
  ocd.u16(static_cast<uint16_t>(classes));
  ocd.raw(ocdRecords);
  fed.u16(static_cast<uint16_t>(features));
  fed.raw(fedRecords);
  out.ocd = std::move(ocd.bytes());
  out.fed = std::move(fed.bytes());
}

// Keeps a reference to the terrain and edits its tiles, so the terrain must outlive it.
class Placer {
 public:
  Placer(DemoTerrain& t, uint32_t seed) : t_(t) { rng_.setSeed(seed ^ 0xA5A5F00Du); }

  // Tries random places until one suits `kind`; false when none is found.
  bool place(Kind kind, DemoObjective& o) {
    // The margin also keeps mark() inside the grid: it reaches at most 2 tiles from the centre and
    // does no bounds check.
    const int km = t_.n / 4, margin = 12;
    for (int attempt = 0; attempt < 400; ++attempt) {
      const int x = rng_.range(margin, km - margin), y = rng_.range(margin, km - margin);
      // y counts north while b counts south. On a 128 km map y = 12 gives b = 115.
      const int a = x, b = km - 1 - y;  // the level-2 post it stands on
      if (!suits(kind, a, b) || taken(x, y)) continue;
      o.x = static_cast<uint16_t>(x);
      o.y = static_cast<uint16_t>(y);
      o.type = kind == Kind::Airbase;
      // The stored class is the class id plus 100, so town class 10 becomes 110. RegionFile relies
      // on this offset to recognise towns.
      o.classField = static_cast<uint16_t>(100 + pickClass(kind));
      mark(kind, a, b);
      placed_.push_back(o);
      return true;
    }
    return false;
  }

 private:
  bool suits(Kind kind, int a, int b) const {
    // City and base tiles count as occupied, so nothing but a bridge is tried on ground painted by
    // an earlier airbase or town, and bridges need a river tile.
    const DemoTile tile = t_.tiles[a][b];
    if (kind == Kind::Bridge) return tile == DemoTile::River;
    const bool dry = tile != DemoTile::Sea && tile != DemoTile::Coast && tile != DemoTile::Lake &&
                     tile != DemoTile::River && tile != DemoTile::City && tile != DemoTile::Base;
    if (!dry) return false;
    if (kind == Kind::Airbase) return t_.metres[4 * a][4 * b] < 700;
    return true;
  }
  bool taken(int x, int y) const {
    // Blocks a 5 by 5 km square around each placed objective: one at (10, 10) rules out (12, 12)
    // but not (13, 10).
    return std::any_of(placed_.begin(), placed_.end(),
                       [&](const DemoObjective& o) { return std::abs(o.x - x) < 3 && std::abs(o.y - y) < 3; });
  }
  int pickClass(Kind kind) {
    const ClassRange& r = kind == Kind::Airbase ? kAirbaseClasses
                          : kind == Kind::Town  ? kTownClasses
                          : kind == Kind::Bridge ? kBridgeClasses
                                                 : kOtherClasses;
    return rng_.range(r.first, r.last + 1);
  }
  // Airbases stand on base tiles, towns on city tiles.
  void mark(Kind kind, int a, int b) {
    if (kind != Kind::Airbase && kind != Kind::Town) return;
    const int reach = kind == Kind::Airbase ? 1 : 2;
    for (int da = -reach; da <= reach; ++da)
      for (int db = -reach; db <= reach; ++db) {
        // Trims the 5 by 5 square to a diamond of 13 tiles; an airbase fills its whole 3 by 3
        // square.
        if (kind == Kind::Town && std::abs(da) + std::abs(db) > 2) continue;
        DemoTile& tile = t_.tiles[a + da][b + db];
        // Water keeps its kind, so a town beside a river leaves the river tiles for bridges.
        if (tile != DemoTile::Sea && tile != DemoTile::Coast && tile != DemoTile::Lake && tile != DemoTile::River)
          tile = kind == Kind::Airbase ? DemoTile::Base : DemoTile::City;
      }
  }

  DemoTerrain& t_;
  Random rng_;
  std::vector<DemoObjective> placed_;
};

void PutObjective(ByteWriter& w, const DemoObjective& o) {
  w.u16(o.x);
  w.u16(o.y);
  w.u16(o.classField);
  w.u8(o.type);
}

// As long as one objective record, 7 bytes, so the file stays a sequence of equal records. Its x
// of 65535 lies far outside the map.
void PutRegionEnd(ByteWriter& w) {
  for (int i = 0; i < 7; ++i) w.u8(255);
}

int Distance2(const DemoObjective& p, const DemoObjective& q) {
  return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
}

// Each airbase and town with its nearest free neighbours forms a region; the
// region writer puts the end record before each region.
std::vector<uint8_t> RegionFile(const std::vector<DemoObjective>& all) {
  ByteWriter w;
  std::vector<bool> used(all.size(), false);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const bool airbase = all[i].type == 1;
    // Towns have no type value of their own, so the class field decides: 110 to 129.
    const bool town = all[i].classField >= 100 + kTownClasses.first && all[i].classField <= 100 + kTownClasses.last;
    if ((!airbase && !town) || used[i]) continue;
    // Set before the search, so the centre can't become its own neighbour.
    used[i] = true;
    std::vector<std::size_t> members{i};
    std::vector<std::size_t> near;
    // The limits are squared kilometres: 20 km around an airbase, 12 km around a town. Other
    // airbases are excluded, but a free town can be absorbed and then heads no region itself.
    for (std::size_t j = 0; j < all.size(); ++j)
      if (!used[j] && all[j].type != 1 && Distance2(all[i], all[j]) <= (airbase ? 400 : 144)) near.push_back(j);
    std::sort(near.begin(), near.end(),
              [&](std::size_t p, std::size_t q) { return Distance2(all[i], all[p]) < Distance2(all[i], all[q]); });
    // Only the nearest few are claimed; the rest stay free for later centres. A centre with no
    // neighbours still forms a region of one.
    for (std::size_t k = 0; k < near.size() && k < (airbase ? 3u : 2u); ++k) {
      used[near[k]] = true;
      members.push_back(near[k]);
    }
    PutRegionEnd(w);
    for (std::size_t m : members) PutObjective(w, all[m]);
  }
  return std::move(w.bytes());
}

}  // namespace

DemoObjectiveData MakeDemoObjectives(DemoTerrain& terrain, uint32_t seed) {
  DemoObjectiveData out;
  MakeClassFiles(seed, out);
  // Counts grow with the theater's area, with a few of each on the smallest.
  const int scale = std::max(1, (terrain.n / 512) * (terrain.n / 512));
  // At 4096 posts scale is 64, which plans 12 airbases, 32 towns, 32 bridges and 64 others; at 512
  // the minimums 2, 3, 2 and 5 apply. Airbases lead the list, so they also claim neighbours first
  // in RegionFile.
  const std::pair<Kind, int> plan[] = {{Kind::Airbase, std::max(2, scale / 5)},
                                       {Kind::Town, std::max(3, scale / 2)},
                                       {Kind::Bridge, std::max(2, scale / 2)},
                                       {Kind::Other, std::max(5, scale)}};
  Placer placer(terrain, seed);
  for (const auto& [kind, count] : plan)
    for (int i = 0; i < count; ++i) {
      DemoObjective o;
      // The plan is an upper limit: an objective that finds no place in 400 attempts is dropped.
      if (placer.place(kind, o)) out.objectives.push_back(o);
    }
  ByteWriter xy;
  for (const DemoObjective& o : out.objectives) PutObjective(xy, o);
  out.xy = std::move(xy.bytes());
  out.regions = RegionFile(out.objectives);
  return out;
}

}  // namespace tessaret
