// Marking the level-2 posts that existing objectives cover, from the
// objective files of the theater and the game's object class and feature
// files ("FALCON4TREE.OCD", "FALCON4TREE.FED").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/feedback.h"
#include "core/grids.h"
#include "core/paths.h"

namespace tessaret {

inline constexpr const char* kMarkedLocationFile = "objectives\\of-objectives.xy";
inline constexpr const char* kMarkedRegionFile = "objectives\\of-objectives.regions";
inline constexpr const char* kGameClassFile = "\\terrdata\\objects\\FALCON4TREE.OCD";    // below F4Dir
inline constexpr const char* kGameFeatureFile = "\\terrdata\\objects\\FALCON4TREE.FED";  // below F4Dir

inline constexpr uint16_t kObjectiveTileMark = 1000;
inline constexpr int kBuilderSide = 1024;  // posts per side of level 2

// The class and feature files as the marking reads them.
class GameObjectClasses {
 public:
  // `ocdName` and `fedName` name the files in errors. FileError for a class
  // file cut inside a record.
  GameObjectClasses(std::vector<uint8_t> ocd, std::string ocdName, std::vector<uint8_t> fed, std::string fedName);

  struct Extent {
    int minX = 0, maxX = 0, minY = 0, maxY = 0;  // level-2 posts
  };
  // The extent of the features of the first class record with this id;
  // nullopt when there is none. FileError for a feature beyond the feature
  // file or an offset that is not a usable number.
  std::optional<Extent> extent(int16_t id) const;

 private:
  std::vector<uint8_t> ocd_, fed_;
  std::string ocdName_, fedName_;
  std::unordered_map<int16_t, std::size_t> firstRecord_;  // id -> start of its first record
};

// Marks 1000 on every post that an objective of "of-objectives.xy" or
// "of-objectives.regions" covers (region end records skipped). Objectives
// whose class has no record are logged and left unmarked. FileError for a
// missing file or one whose size is not a whole number of records.
void MarkObjectiveTiles(const Paths& paths, TCityGrid& city, Feedback& fb);

// The marking of one record (x, y km, class field, flag) into `city`.
void MarkObjective(const GameObjectClasses& classes, uint16_t x, uint16_t y, uint16_t classField, uint8_t flag,
                   TCityGrid& city, Feedback& fb);

}  // namespace tessaret
