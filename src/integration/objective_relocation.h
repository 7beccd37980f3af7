// Objective relocation: the ground under every objective is levelled to the
// mean elevation of its footprint and ramped into the terrain; the objectives
// of a region are levelled together.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/feedback.h"
#include "core/grids.h"
#include "integration/objective_data.h"

namespace tessaret {

inline constexpr const char* kLocationFile = "objectives\\objectives.xy";
inline constexpr const char* kRegionFile = "objectives\\objectives.regions";

inline constexpr int kObjectiveRecordSize = 7;
inline constexpr uint16_t kRegionEndField = 65535;  // class field of a region end record

struct ObjectiveRecord;

// The objectives that the passes left where they were because their class
// data is missing or unusable: each objective counted once, however many
// passes skipped it, under the kind of problem first found for it.
class ObjectiveSkips {
 public:
  void note(const ObjectiveRecord& r, const std::string& problem);
  int64_t total() const { return static_cast<int64_t>(seen_.size()); }
  const std::map<std::string, int64_t>& byKind() const { return byKind_; }
  // One line for the end of the run ("" when nothing was skipped): how many
  // and why, and where the details are.
  std::string summary() const;

 private:
  std::set<std::tuple<uint16_t, uint16_t, uint16_t, uint8_t>> seen_;
  std::map<std::string, int64_t> byKind_;
};

// One 7-byte record of the location and region files.
struct ObjectiveRecord {
  uint16_t x = 0;           // kilometres east (4 level-0 posts)
  uint16_t y = 0;           // kilometres north, counted from the bottom
  uint16_t classField = 0;  // class id + 100
  uint8_t type = 0;         // 1 for an airbase
};
ObjectiveRecord ReadObjectiveRecord(const uint8_t* p);

// A rectangle of level-0 posts, inclusive, 16-bit signed as computed.
struct Footprint {
  int16_t xStart = 0, yStart = 0, xEnd = 0, yEnd = 0;
  bool operator==(const Footprint&) const = default;
};

// The level-0 post of an objective at (x, y) km on a grid of n posts:
// (4x, n - 1 - 4y) in 16-bit arithmetic.
int16_t ObjectivePostX(uint16_t x);
int16_t ObjectivePostY(uint16_t y, int n);

// The footprint around level-0 post (x, y) from the class's features. The
// class field must pass ClassDataProblem.
Footprint ObjectiveFootprint(const ObjectiveClassData& data, int16_t x, int16_t y, uint16_t classField);

// Levels one objective's footprint to its mean and ramps it into the terrain.
void SettleObjective(TSrtmGrid& g, const ObjectiveClassData& data, int16_t x, int16_t y, uint16_t classField, int n,
                     Feedback& fb);

// Levels the inner footprint of every objective of a region, in file order,
// without ramps. Objectives without class data are skipped with a log line.
void SettleRegion(TSrtmGrid& g, const ObjectiveClassData& data, const std::vector<ObjectiveRecord>& region, int n,
                  Feedback& fb, ObjectiveSkips* skips = nullptr);

// The five passes over the two objective files, held in memory. Paths are
// the Windows-style names used in errors.
class ObjectivePasses {
 public:
  ObjectivePasses(TSrtmGrid& grid, const ObjectiveClassData& data, std::vector<uint8_t> locations,
                  std::string locationPath, std::vector<uint8_t> regions, std::string regionPath, Feedback& fb);

  void FirstRegionPass();
  void NonAirbaseLocationPass();
  void SecondRegionPass();
  void AirbaseRegionPass();
  void AirbaseLocationPass();
  // The objectives skipped by the passes run so far.
  const ObjectiveSkips& skips() const { return skips_; }

 private:
  enum class RegionAction { First, Second, Airbase };
  void regionPass(RegionAction action);
  void regionAction(RegionAction action, const std::vector<ObjectiveRecord>& region);
  void locationPass(bool airbases);
  // SettleObjective of a record with the given class field, or the skip line.
  void settle(const ObjectiveRecord& r, uint16_t classField);
  ObjectiveRecord readAt(const std::vector<uint8_t>& bytes, const std::string& path, std::size_t pos) const;

  TSrtmGrid& g_;
  const ObjectiveClassData& data_;
  std::vector<uint8_t> locations_, regions_;
  std::string locationPath_, regionPath_;
  Feedback& fb_;
  int n_;
  ObjectiveSkips skips_;
};

}  // namespace tessaret
