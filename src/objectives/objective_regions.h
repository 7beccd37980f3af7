// "Parse .csv": the cleaned objective list becomes an objective location
// file of single objectives and regions of overlapping objectives appended
// to a region file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/feedback_relay.h"
#include "core/paths.h"
#include "integration/objective_data.h"
#include "integration/objective_relocation.h"

namespace tessaret {

inline constexpr const char* kParsedLocationFile = "objectives\\ff3-objectives.xy";
inline constexpr const char* kRegionAppendFile = "objectives\\of-objectives.regions";
inline constexpr const char* kStaleRegionFile = "objectives\\ff3-objectives.regions";

// Posts per side of the theater the reaches are computed on.
inline constexpr int kRegionTheaterPosts = 4096;
// A candidate joins when distance + this margin is below the sum of the reaches.
inline constexpr int kJoinMargin = 6;

// One objective of the list with what region growth needs of it.
struct ListObjective {
  std::string line;
  ObjectiveRecord record;
  int16_t postX = 0, postY = 0;  // level-0 post (4x, 4095 - 4y)
  int reach = 0;                 // 0 for airbases, which never join
  bool airbase() const { return record.type == 1; }
};

// The objective of one CSV line: parsed, placed and, unless it is an
// airbase, given its reach from the class data. ConversionError from the
// parse; UsageError when its class cannot be looked up.
ListObjective MakeListObjective(const std::string& line, const ObjectiveClassData& data);

// Rounded distance between the posts of two objectives.
int PostDistance(const ListObjective& a, const ListObjective& b);

// Moves the first remaining objective that overlaps a region member to the
// end of the region; false when none does.
bool GrowRegion(std::vector<ListObjective>& region, std::vector<ListObjective>& remaining);
// Removes every member that stands at the x and y of an earlier one.
void DropSameOrigin(std::vector<ListObjective>& region);
// The records of one region as the region file holds them: the end record
// (seven bytes of 255) first, then the members; airbase members are logged.
void AppendRegion(const std::vector<ListObjective>& region, std::vector<uint8_t>& out, Feedback& fb);

// The whole job: class data loaded into `data`, the clean list turned into
// the location file and regions appended to the region file, the counts
// logged, then the first-feature table and the feature bytes released. A bad
// line fails with its number before any file is changed; both files are
// written whole at the end, so a failure leaves them as they were.
void BuildObjectiveFiles(const Paths& paths, ObjectiveClassData& data, Feedback& fb);

// The objective-list worker: job 1 runs BuildObjectiveFiles on a thread of
// its own; its log lines and progress reach `owner` when the owner pumps.
// Other job numbers do nothing.
std::unique_ptr<BackgroundTask> StartThreadGeneric(int job, const Paths& paths, ObjectiveClassData& data,
                                                   Feedback& owner);

}  // namespace tessaret
