/*
 * Groups the objectives of the clean list into regions and writes them as binary records.
 * BuildObjectiveFiles turns each line into a ListObjective, then repeatedly takes the first one
 * left, grows a region around it with GrowRegion and thins it with DropSameOrigin. What remains
 * goes to the region file, or to the location file if it is a single objective. Class data must be
 * loaded before lines are converted, because the reaches come from it. StartThreadGeneric runs the
 * same job as a background task.
 */
#include "objectives/objective_regions.h"

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/numbers.h"
#include "objectives/objective_csv.h"
#include "objectives/objective_lists.h"

namespace tessaret {

namespace {

// The squares are formed in double, so large differences cannot overflow int.
int RoundedLength(int dx, int dy) { return static_cast<int>(Round(std::sqrt(double(dx) * dx + double(dy) * dy))); }

// The longer of the distances from the post to the two footprint corners at yStart. With the post
// at (100, 200), xStart 97, xEnd 106 and yStart 208, the lengths round to 9 and 10, so the reach
// is 10.
int Reach(const ObjectiveClassData& data, int16_t x, int16_t y, uint16_t classField) {
  const Footprint f = ObjectiveFootprint(data, x, y, classField);
  return std::max(RoundedLength(x - f.xStart, f.yStart - y), RoundedLength(f.xEnd - x, f.yStart - y));
}

bool Overlap(const ListObjective& a, const ListObjective& b) {
  // The comparison is strict: reaches of 10 and 9 join at distance 12 (18 < 19) but not at 13.
  return PostDistance(a, b) + kJoinMargin < a.reach + b.reach;
}

void AppendRecord(const ObjectiveRecord& r, std::vector<uint8_t>& out) {
  uint8_t b[kObjectiveRecordSize];
  PutU16(b, r.x);
  PutU16(b + 2, r.y);
  PutU16(b + 4, r.classField);
  b[6] = r.type;
  out.insert(out.end(), b, b + kObjectiveRecordSize);
}

std::string Count(std::size_t n) { return IntToStr(static_cast<int64_t>(n)); }

}  // namespace

ListObjective MakeListObjective(const std::string& line, const ObjectiveClassData& data) {
  ListObjective o;
  o.line = line;
  o.record = ParseObjectiveLine(line);
  o.postX = ObjectivePostX(o.record.x);
  o.postY = ObjectivePostY(o.record.y, kRegionTheaterPosts);
  if (!o.airbase()) {
    // Reach looks the class up, so an unusable class field has to be refused first.
    if (const auto problem = ClassDataProblem(data, o.record.classField)) throw UsageError(*problem);
    o.reach = Reach(data, o.postX, o.postY, o.record.classField);
  }
  return o;
}

int PostDistance(const ListObjective& a, const ListObjective& b) {
  return RoundedLength(a.postX - b.postX, a.postY - b.postY);
}

// Takes one objective per call, since the erase invalidates the iterator; the caller repeats until
// false. Each call starts again at the front, so an objective passed over earlier can join through
// a newer member: with A in the region and C, B remaining, B may join first and then bring in C.
bool GrowRegion(std::vector<ListObjective>& region, std::vector<ListObjective>& remaining) {
  for (auto candidate = remaining.begin(); candidate != remaining.end(); ++candidate) {
    if (candidate->airbase()) continue;
    const bool joins = std::any_of(region.begin(), region.end(), [&](const ListObjective& member) {
      return !member.airbase() && Overlap(*candidate, member);
    });
    if (joins) {
      region.push_back(std::move(*candidate));
      remaining.erase(candidate);
      return true;
    }
  }
  return false;
}

// Compares positions only; of members with different classes at one place, the first stays.
void DropSameOrigin(std::vector<ListObjective>& region) {
  for (std::size_t i = 0; i < region.size(); ++i) {
    const ObjectiveRecord origin = region[i].record;
    region.erase(std::remove_if(region.begin() + static_cast<long>(i) + 1, region.end(),
                                [&](const ListObjective& m) { return m.record.x == origin.x && m.record.y == origin.y; }),
                 region.end());
  }
}

void AppendRegion(const std::vector<ListObjective>& region, std::vector<uint8_t>& out, Feedback& fb) {
  // As the marker precedes the members, it also separates them from a region already at the end of
  // the file being extended.
  out.insert(out.end(), kObjectiveRecordSize, 0xFF);
  for (const ListObjective& m : region) {
    const ObjectiveRecord& r = m.record;
    AppendRecord(r, out);
    if (r.type == 1)
      fb.log("airbase " + IntToStr(r.x) + ", " + IntToStr(r.y) + ", " + IntToStr(r.classField) + ", " +
             IntToStr(r.type));
  }
}

void BuildObjectiveFiles(const Paths& paths, ObjectiveClassData& data, Feedback& fb) {
  LoadObjectClassData(paths, data, fb);
  std::error_code ec;
  // The error code is ignored, so a file that does not exist is no failure.
  std::filesystem::remove(paths.native(paths.ExeDir + kStaleRegionFile), ec);
  const std::string listName = paths.ExeDir + kCleanList;
  const std::vector<std::string> lines = ReadLines(paths.native(listName));
  fb.log("csv list contains " + Count(lines.size()) + " items");
  const auto total = static_cast<int64_t>(lines.size());
  fb.stage(total);

  // Every line is read before anything is written, so that a bad one leaves
  // both files untouched.
  std::vector<ListObjective> remaining;
  remaining.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    try {
      remaining.push_back(MakeListObjective(lines[i], data));
    } catch (const std::runtime_error& e) {
      ThrowLineError(listName, i + 1, lines[i], e.what());
    }
  }

  std::vector<uint8_t> locations, regions;
  std::size_t singles = 0, regionCount = 0, regionTotal = 0, removed = 0;
  std::vector<ListObjective> region;
  while (!remaining.empty()) {
    region.clear();
    region.push_back(std::move(remaining.front()));
    remaining.erase(remaining.begin());
    // An airbase skips the growing and goes straight to the location file.
    bool single = region.front().airbase();
    if (!single) {
      while (GrowRegion(region, remaining)) {
      }
      DropSameOrigin(region);
      if (region.size() > 1) {
        ++regionCount;
        regionTotal += region.size();
        AppendRegion(region, regions, fb);
        fb.log("found region of size " + Count(region.size()));
      } else {
        ++removed;
        // Nothing joined, or all that joined stood at the same origin; either way one objective is
        // left and is saved as a single.
        single = true;
      }
    }
    if (single) {
      AppendRecord(region.front().record, locations);
      ++singles;
    }
    fb.stagePosition(total - static_cast<int64_t>(remaining.size()));
  }

  const auto regionPath = paths.native(paths.ExeDir + kRegionAppendFile);
  std::vector<uint8_t> regionFile;
  if (std::filesystem::exists(regionPath, ec)) regionFile = ReadFileBytes(regionPath);
  // Earlier regions are kept and the new ones follow them, whereas the location file is replaced
  // on each run.
  regionFile.insert(regionFile.end(), regions.begin(), regions.end());
  WriteFileAtomic(regionPath, regionFile);
  WriteFileAtomic(paths.native(paths.ExeDir + kParsedLocationFile), locations);
  fb.stagePosition(0);
  fb.log("Single objectives: " + Count(singles));
  fb.log("Regions: " + Count(regionCount) + " (" + Count(regionTotal) + ")");
  fb.log("Removed 2-item regions with double origin: " + Count(removed));
  fb.log("Total objectives saved: " + Count(singles + regionTotal));
  data.firstFeature.clear();
  data.featureBytes.clear();
}

std::unique_ptr<BackgroundTask> StartThreadGeneric(int job, const Paths& paths, ObjectiveClassData& data,
                                                   Feedback& owner) {
  // The task holds its own copy of paths but only a reference to data, which must outlive the task
  // and be left alone while it runs.
  return std::make_unique<BackgroundTask>(owner, "Parse .csv", [job, paths, &data](FeedbackRelay& relay) {
    if (job == 1) BuildObjectiveFiles(paths, data, relay);
  });
}

}  // namespace tessaret
