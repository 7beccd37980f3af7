#include "terrain_check/objective_check.h"

#include <cstdlib>
#include <map>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/parallel.h"
#include "integration/block_ramps.h"
#include "integration/objective_relocation.h"
#include "integration/terrain_repair.h"
#include "terrain_files/texture_list.h"

namespace tessaret {

WaterPostBits::WaterPostBits(const WaterMap& map) : n_(map.n0), bits_(std::size_t(map.n0) * std::size_t(map.n0)) {
  // A column is a whole number of 64-bit words (n0 is a multiple of 512),
  // so threads that take whole columns share no word.
  ForSlices(n_, WorkerThreads(0, n_, 256), [&](long long x0, long long x1) {
    for (int x = int(x0); x < x1; ++x)
      for (int y = 0; y < n_; ++y) bits_[std::size_t(x) * n_ + y] = map.posts[x][y] != WaterPost::Land;
  });
}

namespace {

// Lies below every index of a write, so a comparison with a later write treats a post no pass
// touched like one written earlier.
constexpr int32_t kUntouched = -1;

enum class WriteKind : uint8_t { Level, Ramp, RegionLevel, Sea };

// One write of the passes: an objective's levelling or its ramps, a
// region's inner levelling, or the second sea pass.
struct Write {
  WriteKind kind;
  ObjectiveRecord objective;
  uint16_t classField = 0;
  Footprint footprint;
  bool airbase = false;
  const char* pass = "";
};

// Which write was the last at each post, as the write's number + 1 (0:
// none), in 16 bits a post when the passes can make no more writes than
// that holds, else in 32.
class LastWrites {
 public:
  LastWrites(int n, uint64_t mostWrites) {
    if (mostWrites < UINT16_MAX) Clear(narrow_, n);
    else Clear(wide_, n);
  }
  void set(int x, int y, int32_t w) {
    if (narrow_.width()) narrow_[x][y] = uint16_t(w + 1);
    else wide_[x][y] = uint32_t(w + 1);
  }
  int32_t at(int x, int y) const { return int32_t(narrow_.width() ? narrow_[x][y] : wide_[x][y]) - 1; }

 private:
  template <class T>
  static void Clear(ViewGrid<T>& g, int n) {
    g.allocate(n);
    ForSlices(n, 0, [&](long long x0, long long x1) { std::fill(g[x0], g[x0] + (x1 - x0) * n, T(0)); });
  }
  ViewGrid<uint16_t> narrow_;
  ViewGrid<uint32_t> wide_;
};

class PassReplay {
 public:
  // `mostWrites`: as many writes as the passes can make at most.
  PassReplay(const ObjectiveClassData& classes, int n, uint64_t mostWrites)
      : classes_(classes), n_(n), last_(n, mostWrites) {}

  // The write that was the last at post (x, y), or kUntouched.
  int32_t last(int x, int y) const { return last_.at(x, y); }
  const std::vector<Write>& writes() const { return writes_; }

  // SettleObjective: the footprint levelled where strictly inside the grid,
  // then, where they fit, ramps and corner fills over the three posts
  // around it.
  void settle(const ObjectiveRecord& r, uint16_t classField, bool airbase, const char* pass) {
    if (ClassDataProblem(classes_, classField)) return;
    const Footprint f = ObjectiveFootprint(classes_, ObjectivePostX(r.x), ObjectivePostY(r.y, n_), classField);
    const int level = add({WriteKind::Level, r, classField, f, airbase, pass});
    paint(f.xStart, f.xEnd, f.yStart, f.yEnd, 1, level);
    const PostBlock block{f.xStart, f.yStart, f.xEnd, f.yEnd};
    if (!RampsFit(block, n_)) return;
    const int ramp = add({WriteKind::Ramp, r, classField, f, airbase, pass});
    for (int x = f.xStart - 3; x <= f.xEnd + 3; ++x)
      for (int y = f.yStart - 3; y <= f.yEnd + 3; ++y)
        if (x < f.xStart || x > f.xEnd || y < f.yStart || y > f.yEnd) last_.set(x, y, ramp);
  }
  // SettleRegion: the inner footprint of each objective.
  void settleRegion(const std::vector<ObjectiveRecord>& region) {
    for (const ObjectiveRecord& r : region) {
      if (ClassDataProblem(classes_, r.classField)) continue;
      const Footprint f = ObjectiveFootprint(classes_, ObjectivePostX(r.x), ObjectivePostY(r.y, n_), r.classField);
      const int w = add({WriteKind::RegionLevel, r, r.classField, f, false, "second region pass"});
      paint(f.xStart + 1, f.xEnd - 1, f.yStart + 1, f.yEnd - 1, 1, w);
    }
  }
  void sea(int x, int y) {
    if (seaWrite_ < 0) seaWrite_ = add({WriteKind::Sea, {}, 0, {}, false, "second repair pass"});
    last_.set(x, y, seaWrite_);
  }

 private:
  int add(const Write& w) {
    writes_.push_back(w);
    return int(writes_.size()) - 1;
  }
  void paint(int x0, int x1, int y0, int y1, int lo, int32_t w) {
    for (int x = std::max(x0, lo); x <= std::min(x1, n_ - 1); ++x)
      for (int y = std::max(y0, lo); y <= std::min(y1, n_ - 1); ++y) last_.set(x, y, w);
  }

  const ObjectiveClassData& classes_;
  int n_;
  LastWrites last_;
  std::vector<Write> writes_;
  int seaWrite_ = -1;
};

ObjectiveRecord RecordAt(const std::vector<uint8_t>& bytes, const std::string& path, std::size_t pos) {
  if (pos + kObjectiveRecordSize > bytes.size())
    throw FileError("read", path,
                    "the file ends inside the 7-byte objective record at byte " + IntToStr(int64_t(pos)) +
                        " (file size " + IntToStr(int64_t(bytes.size())) + "), so the objective passes stopped there");
  return ReadObjectiveRecord(&bytes[pos]);
}

// The regions of the region file as the region passes take them: a region
// end record closes the region gathered so far; objectives after the last
// one are not acted on.
template <class Action>
void ForRegions(const ObjectiveInputs& in, Action action) {
  std::vector<ObjectiveRecord> region;
  std::size_t pos = 0;
  while (pos < in.regions.size()) {
    // Only the record at the top of the loop is tested for the end mark. The one following an end
    // record goes straight into the new region, so a region is empty here only when the file
    // begins with an end record.
    if (RecordAt(in.regions, in.regionPath, pos).classField == kRegionEndField) {
      pos += kObjectiveRecordSize;
      if (!region.empty()) action(region);
      region.clear();
    }
    if (pos < in.regions.size()) {
      region.push_back(RecordAt(in.regions, in.regionPath, pos));
      pos += kObjectiveRecordSize;
    }
  }
}

template <class Action>
void ForLocations(const ObjectiveInputs& in, Action action) {
  std::size_t pos = 0;
  // The first record is read before the size is tested, so an empty location file raises the
  // FileError of RecordAt.
  do {
    action(RecordAt(in.locations, in.locationPath, pos));
    pos += kObjectiveRecordSize;
  } while (pos < in.locations.size());
}

// The order of the passes decides every result, because a later one takes over the posts of an
// earlier one. Records of type 1 are left out of the first two passes and settled at the end, over
// the sea tiles.
void ReplayPasses(PassReplay& replay, const ObjectiveInputs& in, const TheaterView& view,
                  const std::vector<std::string>& list, bool seaRepair) {
  ForRegions(in, [&](const std::vector<ObjectiveRecord>& region) {
    for (const ObjectiveRecord& r : region)
      if (r.type != 1) replay.settle(r, r.classField, false, "first region pass");
  });
  ForLocations(in, [&](const ObjectiveRecord& r) {
    if (r.type != 1) replay.settle(r, r.classField, false, "location pass");
  });
  ForRegions(in, [&](const std::vector<ObjectiveRecord>& region) { replay.settleRegion(region); });
  if (seaRepair) {
    // The outermost ring of tiles is left out. The loops below cover four rows of four posts and a
    // fifth row without its last post, 19 posts a tile.
    const int n2 = view.textures.width();
    for (int a = 1; a <= n2 - 2; ++a)
      for (int b = 1; b <= n2 - 2; ++b) {
        const TextureLookup t = LookupTexture(list, view.textures[a][b]);
        if (t.status != TextureStatus::Found) continue;
        const std::string_view code = TileCode(t.entry);
        if (code != "HCOST00F" && code != "HCOST73F") continue;
        const PostBlock k = RepairBlock(a, b);
        for (int y = k.y0; y <= k.y3 + 1; ++y)
          for (int x = k.x0; x <= k.x3; ++x)
            if (!(y == k.y3 + 1 && x == k.x3)) replay.sea(x, y);
      }
  }
  ForRegions(in, [&](const std::vector<ObjectiveRecord>& region) {
    for (const ObjectiveRecord& r : region)
      if (r.type == 1) replay.settle(r, uint16_t(r.classField - 100), true, "airbase region pass");
  });
  ForLocations(in, [&](const ObjectiveRecord& r) {
    if (r.type == 1) replay.settle(r, r.classField, true, "airbase location pass");
  });
}

std::string Describe(const Write& w) {
  return std::string(w.airbase ? "airbase" : "objective") + " at " + IntToStr(w.objective.x) + "," +
         IntToStr(w.objective.y) + " km (class field " + IntToStr(w.classField) + ", " + w.pass + ")";
}

// Posts that -flatwater gives back to the water are no part of a footprint
// or ramp; `water` is null when the water was not levelled.
bool IsWater(const WaterPostBits* water, int x, int y) { return water && (*water)(x, y); }

// Whether level-0 post (x, y) shows the Apply's values for its own place
// (not the records of a later offset entry, nor a flat segment left alone).
bool OwnValues(const TheaterView& view, int x, int y) { return view.levels[0].state[x][y] == PostState::Written; }

// Every footprint holds one elevation on land where its levelling was the
// last write.
void CheckFootprints(const TheaterView& view, const PassReplay& replay, const WaterPostBits* water, CheckResult& result,
                     CheckMarks& marks) {
  // The ground as the game shows it: every position's records.
  const ViewGrid<int16_t>& g = view.levels[0].elevation;
  int64_t footprints = 0;
  std::vector<std::pair<int, int>> posts;
  for (std::size_t w = 0; w < replay.writes().size(); ++w) {
    const Write& write = replay.writes()[w];
    if (write.kind != WriteKind::Level && write.kind != WriteKind::RegionLevel) continue;
    // The posts of its rectangle that it wrote last.
    const Footprint& f = write.footprint;
    const int inset = write.kind == WriteKind::RegionLevel;
    posts.clear();
    for (int x = std::max(f.xStart + inset, 1); x <= std::min(f.xEnd - inset, view.n0 - 1); ++x)
      for (int y = std::max(f.yStart + inset, 1); y <= std::min(f.yEnd - inset, view.n0 - 1); ++y)
        if (replay.last(x, y) == int32_t(w) && !IsWater(water, x, y) && OwnValues(view, x, y)) posts.push_back({x, y});
    if (posts.empty()) continue;
    ++footprints;
    std::map<int, int64_t> counts;
    for (auto [x, y] : posts) ++counts[g[x][y]];
    int level = counts.begin()->first;
    for (auto [e, c] : counts)
      if (c > counts[level]) level = e;
    result.tested(int64_t(posts.size()));
    for (auto [x, y] : posts) {
      const int e = g[x][y];
      if (e == level) continue;
      result.fail({0, x, y, e, level,
                   "footprint post at " + IntToStr(e) + " ft, the rest of the footprint of the " +
                       Describe(write) + " at " + IntToStr(level) + " ft"},
                  std::abs(e - level));
      marks.mark(kRowFootprints, 0, x, y);
    }
  }
  result.note(IntToStr(footprints) + " footprints tested where their levelling was the last write");
}

// The value the ramp rule gives e posts out from `edge` towards `outer`,
// with the objective passes' lift of 101 ft.
int RuleRampValue(int16_t edge, int16_t outer, int e) {
  const int16_t f = Wrap16(int(edge) - outer);
  // Works in quarters of a foot: fl is the floor, also for negative values, and r the remaining
  // quarters. A half goes to the even neighbour: edge 10 and outer 8 give 9.5 at e = 1, rounded to
  // 10, and 8.5 at e = 3, rounded to 8, before the lift.
  const int q = 4 * edge - e * f, fl = q >> 2, r = q & 3;
  const int rounded = r < 2 ? fl : r > 2 ? fl + 1 : fl + (fl & 1);
  const int16_t v = Wrap16(Wrap16(rounded) + 101);
  return v < 0 ? 0 : v;
}

// Ramps of airbases: along each line from the footprint's edge post over
// the three ramp posts to the post four steps out, no step may be steeper
// than the steepest step of the rule's own line between the same two ends.
void CheckAirbaseRamps(const TheaterView& view, const PassReplay& replay, const WaterPostBits* water, CheckResult& result,
                       CheckMarks& marks) {
  // The ground as the game shows it: every position's records.
  const ViewGrid<int16_t>& g = view.levels[0].elevation;
  int64_t lines = 0;
  const auto& writes = replay.writes();
  for (std::size_t w = 0; w < writes.size(); ++w) {
    const Write& ramp = writes[w];
    if (ramp.kind != WriteKind::Ramp || !ramp.airbase) continue;
    const int level = int(w) - 1;  // the levelling just before its ramps
    const Footprint& f = ramp.footprint;
    auto line = [&](int ex, int ey, int dx, int dy) {
      int px[5], py[5];
      for (int e = 0; e < 5; ++e) px[e] = ex + e * dx, py[e] = ey + e * dy;
      if (replay.last(px[0], py[0]) != level || replay.last(px[4], py[4]) > level) return;
      for (int e = 0; e < 5; ++e)
        // A ramp that meets the shore, or posts that show another place.
        if (IsWater(water, px[e], py[e]) || !OwnValues(view, px[e], py[e])) return;
      for (int e = 0; e < 5; ++e)
        if (e >= 1 && e <= 3 && replay.last(px[e], py[e]) != int32_t(w)) return;
      const int16_t edge = g[px[0]][py[0]], outer = g[px[4]][py[4]];
      int rule[5] = {edge, RuleRampValue(edge, outer, 1), RuleRampValue(edge, outer, 2), RuleRampValue(edge, outer, 3), outer};
      int limit = 0;
      for (int e = 1; e < 5; ++e) limit = std::max(limit, std::abs(rule[e] - rule[e - 1]));
      ++lines;
      result.tested(3);
      for (int e = 1; e < 5; ++e) {
        const int step = std::abs(int(g[px[e]][py[e]]) - g[px[e - 1]][py[e - 1]]);
        if (step <= limit) continue;
        const int at = e == 4 ? 3 : e;  // the ramp post of the steep step
        result.fail({0, px[at], py[at], step, limit,
                     "ramp step of " + IntToStr(step) + " ft where the rule gives at most " + IntToStr(limit) +
                         " ft, around the " + Describe(ramp)},
                    step - limit);
        marks.mark(kRowRamps, 0, px[at], py[at]);
        break;
      }
    };
    for (int x = f.xStart; x <= f.xEnd; ++x) {
      line(x, f.yStart, 0, -1);
      line(x, f.yEnd, 0, 1);
    }
    for (int y = f.yStart; y <= f.yEnd; ++y) {
      line(f.xStart, y, -1, 0);
      line(f.xEnd, y, 1, 0);
    }
  }
  result.note(IntToStr(lines) + " ramp lines of airbases tested where their ramps were the last write");
}

}  // namespace

struct ObjectiveReplay::Passes {
  Passes(ObjectiveInputs in, int n, uint64_t mostWrites)
      : inputs(std::move(in)), replay(inputs.classes, n, mostWrites) {}
  ObjectiveInputs inputs;  // before the replay, which reads its class data
  PassReplay replay;
};

ObjectiveReplay::ObjectiveReplay(std::unique_ptr<Passes> passes) : passes_(std::move(passes)) {}
ObjectiveReplay::ObjectiveReplay(ObjectiveReplay&&) noexcept = default;
ObjectiveReplay& ObjectiveReplay::operator=(ObjectiveReplay&&) noexcept = default;
ObjectiveReplay::~ObjectiveReplay() = default;

ObjectiveReplay ReplayObjectivePasses(const TheaterView& view, ObjectiveInputs inputs,
                                      const std::vector<std::string>& textureList, bool seaRepair) {
  // Each region record is settled by at most two passes, one of them with
  // ramps; each location record by one; the sea pass is one write more.
  const uint64_t records = inputs.locations.size() / kObjectiveRecordSize,
                 regionRecords = inputs.regions.size() / kObjectiveRecordSize;
  auto passes =
      std::make_unique<ObjectiveReplay::Passes>(std::move(inputs), view.n0, 2 * records + 3 * regionRecords + 2);
  ReplayPasses(passes->replay, passes->inputs, view, textureList, seaRepair);
  return ObjectiveReplay(std::move(passes));
}

ObjectiveChecks CheckObjectives(const TheaterView& view, const ObjectiveReplay& replay, const WaterPostBits* water,
                                CheckMarks& marks) {
  ObjectiveChecks out{{"4a", "Objective footprints flat", kRowFootprints}, {"4b", "Airbase ramps", kRowRamps}};
  CheckFootprints(view, replay.passes().replay, water, out.footprints, marks);
  CheckAirbaseRamps(view, replay.passes().replay, water, out.ramps, marks);
  return out;
}

}  // namespace tessaret
