// The terrain check of an installed theater: the six levels, their offset
// files, the texture list and the objective files read back and tested
// against the rules of the Apply, with a summary table, a details file and
// a map of the failing posts.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/paths.h"
#include "terrain_check/check_result.h"

namespace tessaret {

struct TerrainCheckOptions {
  bool skipFlatSegments = false;  // the theater was written with -ignoresharedsegments
  bool texFix = false;            // the theater was written with -texfix
  // Judge the water and objective rows (3a to 4b) as -flatwater lays the
  // water, whatever the theater's last Apply recorded.
  bool flatWater = false;
  std::filesystem::path reportDir;  // where the details and the map go; empty: the installer folder
  int threads = 0;                // 0: every core
};

inline constexpr const char* kCheckDetailsFile = "terrain_check.txt";
inline constexpr const char* kCheckMapFile = "terrain_check.png";

struct TerrainCheckReport {
  std::vector<CheckResult> results;  // 1, 2a, 2b, 3a, 3b, 3c, 4a, 4b
  std::vector<std::string> summary;  // the table, as printed
  std::filesystem::path detailsPath, mapPath;
  // Whether every judged row holds.
  bool holds() const;
};

// Raised by the front ends' operations when a check does not hold, after
// the report has been shown; the front ends end with their own status.
class TerrainCheckFailed : public std::runtime_error {
 public:
  TerrainCheckFailed() : std::runtime_error("the terrain check found faults") {}
};

// Runs every check and writes the details and the map. The switches of the
// theater's last Apply ("tessaret-apply.ini" in its terrain folder) count as
// given. Rows 1, 2a and 2b are always judged; 3a to 4b when the water was
// levelled (-flatwater recorded or given), else they are counted and listed
// only. FileError when the theater's files cannot be read as level and
// offset files at all.
TerrainCheckReport RunTerrainCheck(const Paths& paths, const TerrainCheckOptions& options, Feedback& fb);

}  // namespace tessaret
