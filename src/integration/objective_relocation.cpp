/*
 * Flattens the height grid under objectives and blends the flattened blocks into their
 * surroundings. ObjectivePasses walks the two record files held in memory; a record with usable
 * class data goes to SettleObjective, which levels its footprint and adds ramps, or in the second
 * region pass to SettleRegion, which levels a smaller rectangle without ramps. Every pass changes
 * the same grid in place, so a mean is taken from ground that earlier records may have altered,
 * and the order of passes and records affects the result. Skipped objectives are gathered across
 * the passes in one ObjectiveSkips.
 */
#include "integration/objective_relocation.h"

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/numbers.h"
#include "integration/block_ramps.h"

namespace tessaret {

namespace {

// Feet to posts of 250 m, rounded halves to even.
int FeetToPosts(float feet) { return static_cast<int>(Round(static_cast<double>(feet) * 0.3048 / 250.0)); }

// The posts of [from, to] that lie in [lo, hi], as a range (empty when lo > hi).
struct Span {
  int lo, hi;
  int64_t length() const { return hi >= lo ? int64_t(hi) - lo + 1 : 0; }
};
// A range wholly outside comes back inverted, which length() counts as 0: Clip(-10, -3, 1, 99)
// gives {1, -3}.
Span Clip(int from, int to, int lo, int hi) { return {std::max(from, lo), std::min(to, hi)}; }

// The total is 64-bit because a large footprint of 16-bit heights can exceed 32 bits.
int64_t Sum(const TSrtmGrid& g, Span xs, Span ys) {
  int64_t sum = 0;
  for (int x = xs.lo; x <= xs.hi; ++x)
    for (int y = ys.lo; y <= ys.hi; ++y) sum += g[x][y];
  return sum;
}

// Neither range may be empty: an inverted ys would hand std::fill an end before its start, so
// LevelInside checks both lengths first.
void Fill(TSrtmGrid& g, Span xs, Span ys, int16_t v) {
  for (int x = xs.lo; x <= xs.hi; ++x) std::fill(g[x] + ys.lo, g[x] + ys.hi + 1, v);
}

// Levels the rectangle [x0, x1] by [y0, y1] to `mean` where it lies strictly
// inside the grid; returns the number of posts outside.
int64_t LevelInside(TSrtmGrid& g, int x0, int x1, int y0, int y1, int n, int16_t mean) {
  // Posts with x or y equal to 0 are left alone and count as skipped. For x -2 to 5 and y 10 to
  // 12, 5 * 3 of the 8 * 3 posts are levelled and 9 are returned.
  const Span xs = Clip(x0, x1, 1, n - 1), ys = Clip(y0, y1, 1, n - 1);
  if (xs.length() && ys.length()) Fill(g, xs, ys, mean);
  return Span{x0, x1}.length() * Span{y0, y1}.length() - xs.length() * ys.length();
}

void LogSkipped(Feedback& fb, uint16_t classField, int64_t skipped) {
  if (skipped) fb.log("ocdid " + IntToStr(classField) + ", skipped " + IntToStr(skipped) + " points!");
}

// The log line for an objective whose class field has no usable class data.
bool UsableClass(const ObjectiveClassData& data, const ObjectiveRecord& r, uint16_t classField, Feedback& fb,
                 ObjectiveSkips* skips) {
  const auto problem = ClassDataProblem(data, classField);
  if (problem) {
    fb.log("Objective at " + IntToStr(r.x) + "," + IntToStr(r.y) + " (class field " + IntToStr(classField) +
           ") skipped: " + *problem);
    if (skips) skips->note(r, *problem);
  }
  return !problem;
}

// The kinds of class-data problems, by the words of their texts, as the
// summary names them (the file to look at included).
struct SkipKind {
  const char* words;
  const char* summary;
};
// The words must stay substrings of the texts ClassDataProblem returns. A text that matches none
// becomes its own kind, so problems naming different class ids would no longer be counted
// together.
constexpr SkipKind kSkipKinds[] = {
    {"is below 100", "class field below 100 in objectives.xy or objectives.regions"},
    {"beyond the class tables", "class not in falcon4.ocd"},
    {"beyond the feature file", "features missing from falcon4.fed"},
    {"unusable offset", "unusable feature offset in falcon4.fed"},
};

std::string SkipKindOf(const std::string& problem) {
  for (const SkipKind& k : kSkipKinds)
    if (problem.find(k.words) != std::string::npos) return k.summary;
  return problem;
}

}  // namespace

void ObjectiveSkips::note(const ObjectiveRecord& r, const std::string& problem) {
  // The count rises only when the set takes a new key. The key holds the recorded class field, so
  // an airbase skipped under its lowered class field is still the same objective.
  if (seen_.emplace(r.x, r.y, r.classField, r.type).second) ++byKind_[SkipKindOf(problem)];
}

std::string ObjectiveSkips::summary() const {
  if (seen_.empty()) return {};
  std::string why;
  for (const auto& [kind, count] : byKind_) why += (why.empty() ? "" : ", ") + IntToStr(count) + " " + kind;
  return IntToStr(total()) + (total() == 1 ? " objective was" : " objectives were") +
         " skipped, the ground under them left as it was (" + why +
         "); the log (--verbose or --log=FILE) lists each one.";
}

ObjectiveRecord ReadObjectiveRecord(const uint8_t* p) { return {GetU16(p), GetU16(p + 2), GetU16(p + 4), p[6]}; }

int16_t ObjectivePostX(uint16_t x) { return Wrap16(4 * int64_t(x)); }
// The file counts y from the bottom and the grid from the other end: with n = 1024, y = 10 gives
// 1023 - 40 = 983.
int16_t ObjectivePostY(uint16_t y, int n) { return Wrap16(int64_t(n) - 1 - 4 * int64_t(y)); }

// Feature y offsets point against grid y, so maxY extends the start and minY the end. One feature
// 2 posts east and 4 north of post (100, 200) gives x 96 to 111 and y 186 to 203.
Footprint ObjectiveFootprint(const ObjectiveClassData& data, int16_t x, int16_t y, uint16_t classField) {
  const uint16_t k = static_cast<uint16_t>(classField - 100);
  const int first = data.firstFeature.at(k);
  const int count = std::max<int>(data.featureCount.at(k), 1);
  // Starting from 0 keeps the objective's own post inside the extent even when all features lie to
  // one side.
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int m = first; m < first + count; ++m) {
    const int px = FeetToPosts(FeatureOffsetX(data, m)), py = FeetToPosts(FeatureOffsetY(data, m));
    minX = std::min(minX, px);
    maxX = std::max(maxX, px);
    minY = std::min(minY, py);
    maxY = std::max(maxY, py);
  }
  return {Wrap16(x + minX - 4), Wrap16(y - std::abs(maxY) - 10), Wrap16(x + maxX + 9), Wrap16(y + std::abs(minY) + 3)};
}

void SettleObjective(TSrtmGrid& g, const ObjectiveClassData& data, int16_t x, int16_t y, uint16_t classField, int n,
                     Feedback& fb) {
  const Footprint f = ObjectiveFootprint(data, x, y, classField);
  const Span xs = Clip(f.xStart, f.xEnd, 1, n - 1), ys = Clip(f.yStart, f.yEnd, 1, n - 1);
  // At least 1, so that a footprint wholly off the grid gives mean 0 instead of a division by
  // zero.
  const int64_t count = std::max<int64_t>(xs.length() * ys.length(), 1);
  const int64_t mean = (xs.length() && ys.length() ? Sum(g, xs, ys) : 0) / count;
  // This only reports an unusual mean; the levelling below still uses it.
  if (mean > 10000 || mean < 1) fb.log("elevation " + IntToStr(mean) + " numpoints " + IntToStr(count));
  const int64_t skipped = LevelInside(g, f.xStart, f.xEnd, f.yStart, f.yEnd, n, Wrap16(mean));

  const PostBlock block{f.xStart, f.yStart, f.xEnd, f.yEnd};
  // When the ramps do not fit, the footprint stays levelled with its edges unblended.
  if (RampsFit(block, n)) {
    std::vector<RampPost> ramp;
    for (BlockSide side : kBlockSides)
      for (const RampPost& p : RampBlockSide(g, block, side, ramp)) {
        if (p.x <= 0 || p.x >= n) continue;
        int16_t& v = g[p.x][p.y];
        // The sum is wrapped to 16 bits before the clamp, so a post at -150 becomes -49 and then
        // 0.
        v = Wrap16(v + 101);
        if (v < 0) v = 0;
      }
    // Corners come after the loop over the sides, so they are filled on a grid that already holds
    // the raised ramp posts.
    for (BlockCorner corner : kBlockCorners) FillBlockCorner(g, block, corner);
  }
  LogSkipped(fb, classField, skipped);
}

void SettleRegion(TSrtmGrid& g, const ObjectiveClassData& data, const std::vector<ObjectiveRecord>& region, int n,
                  Feedback& fb, ObjectiveSkips* skips) {
  for (const ObjectiveRecord& r : region) {
    if (!UsableClass(data, r, r.classField, fb, skips)) continue;
    const Footprint f = ObjectiveFootprint(data, ObjectivePostX(r.x), ObjectivePostY(r.y, n), r.classField);
    // The mean covers the whole footprint, including posts at 0, unlike the range from 1 in
    // SettleObjective.
    const Span xs = Clip(f.xStart, f.xEnd, 0, n - 1), ys = Clip(f.yStart, f.yEnd, 0, n - 1);
    const int64_t count = std::max<int64_t>(xs.length() * ys.length(), 1);
    const int64_t mean = (xs.length() && ys.length() ? Sum(g, xs, ys) : 0) / count;
    // One post is taken off each side, so the footprint's outer ring counts in the mean but keeps
    // its heights: x 96 to 111 levels 97 to 110.
    const int64_t skipped = LevelInside(g, f.xStart + 1, f.xEnd - 1, f.yStart + 1, f.yEnd - 1, n, Wrap16(mean));
    LogSkipped(fb, r.classField, skipped);
  }
}

// The grid, class data and feedback are held by reference and must outlive this object. The grid's
// width serves as the side for both axes.
ObjectivePasses::ObjectivePasses(TSrtmGrid& grid, const ObjectiveClassData& data, std::vector<uint8_t> locations,
                                 std::string locationPath, std::vector<uint8_t> regions, std::string regionPath,
                                 Feedback& fb)
    : g_(grid), data_(data), locations_(std::move(locations)), regions_(std::move(regions)),
      locationPath_(std::move(locationPath)), regionPath_(std::move(regionPath)), fb_(fb), n_(grid.width()) {}

ObjectiveRecord ObjectivePasses::readAt(const std::vector<uint8_t>& bytes, const std::string& path,
                                        std::size_t pos) const {
  if (pos + kObjectiveRecordSize > bytes.size())
    throw FileError("read", path,
                    "the file ends inside the 7-byte objective record at byte " + IntToStr(static_cast<int64_t>(pos)) +
                        " (file size " + IntToStr(static_cast<int64_t>(bytes.size())) + ")");
  return ReadObjectiveRecord(&bytes[pos]);
}

// The position always comes from the record, while the class field may differ from the recorded
// one, as in the airbase region pass.
void ObjectivePasses::settle(const ObjectiveRecord& r, uint16_t classField) {
  if (UsableClass(data_, r, classField, fb_, &skips_))
    SettleObjective(g_, data_, ObjectivePostX(r.x), ObjectivePostY(r.y, n_), classField, n_, fb_);
}

void ObjectivePasses::regionPass(RegionAction action) {
  fb_.stage(static_cast<int64_t>(regions_.size()));
  std::vector<ObjectiveRecord> region;
  std::size_t pos = 0;
  while (pos < regions_.size()) {
    // A region end record closes the region; any other record is read again
    // as the next objective.
    if (readAt(regions_, regionPath_, pos).classField == kRegionEndField) {
      // The action runs only here, on the objectives gathered since the previous end record. For
      // A, B, end, C, end it gets {A, B} and then {C}.
      pos += kObjectiveRecordSize;
      regionAction(action, region);
      region.clear();
    }
    // Tested again because the end record just consumed may have been the last in the file.
    if (pos < regions_.size()) {
      region.push_back(readAt(regions_, regionPath_, pos));
      pos += kObjectiveRecordSize;
      fb_.stagePosition(static_cast<int64_t>(pos));
    }
  }
  fb_.stagePosition(0);
}

void ObjectivePasses::regionAction(RegionAction action, const std::vector<ObjectiveRecord>& region) {
  if (region.empty()) {
    fb_.log(action == RegionAction::First ? "Single obj found in region" : "Single objective found in region!!!!");
    return;
  }
  switch (action) {
    case RegionAction::First:
      for (const ObjectiveRecord& r : region)
        if (r.type != 1) settle(r, r.classField);
      break;
    case RegionAction::Second:
      SettleRegion(g_, data_, region, n_, fb_, &skips_);
      break;
    // A recorded class field of 350 is settled as 250, which is class id 150. Below 100 the
    // subtraction wraps, 50 becoming 65486, and ClassDataProblem rejects that as beyond the class
    // tables.
    case RegionAction::Airbase:
      // The airbase pass levels with the class 100 below the one recorded.
      for (const ObjectiveRecord& r : region)
        if (r.type == 1) settle(r, static_cast<uint16_t>(r.classField - 100));
      break;
  }
}

void ObjectivePasses::locationPass(bool airbases) {
  // The airbase pass moves the stage position without setting the stage's size itself.
  if (!airbases) fb_.stage(static_cast<int64_t>(locations_.size()));
  std::size_t pos = 0;
  // The first read comes before the size test, so empty location bytes raise FileError, whereas an
  // empty region file simply yields no regions.
  do {
    const ObjectiveRecord r = readAt(locations_, locationPath_, pos);
    pos += kObjectiveRecordSize;
    // Each of the two passes reads every record and settles only its own kind, so all other
    // objectives can be done before the airbases.
    if ((r.type == 1) == airbases) settle(r, r.classField);
    fb_.stagePosition(static_cast<int64_t>(pos));
  } while (pos < locations_.size());
  fb_.stagePosition(0);
}

void ObjectivePasses::FirstRegionPass() {
  fb_.log("FileSize(region): " + IntToStr(static_cast<int64_t>(regions_.size())));
  regionPass(RegionAction::First);
}
void ObjectivePasses::NonAirbaseLocationPass() { locationPass(false); }
void ObjectivePasses::SecondRegionPass() { regionPass(RegionAction::Second); }
void ObjectivePasses::AirbaseRegionPass() { regionPass(RegionAction::Airbase); }
void ObjectivePasses::AirbaseLocationPass() { locationPass(true); }

}  // namespace tessaret
