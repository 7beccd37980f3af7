// Object class data of the objective passes: the class tables read from
// "falcon4.ocd" and the feature bytes of "falcon4.fed".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/paths.h"

namespace tessaret {

inline constexpr const char* kClassFile = "objectives\\falcon4.ocd";
inline constexpr const char* kFeatureFile = "objectives\\falcon4.fed";

inline constexpr int kClassRecordSize = 54;
inline constexpr int kFeatureRecordSize = 32;
// Class ids 0 … 5000 have entries before any file is read.
inline constexpr int kInitialClassCapacity = 5000;

struct ObjectiveClassData {
  std::vector<int16_t> firstFeature;  // TOcdFile: index of the class's first feature
  std::vector<uint8_t> featureCount;  // low byte of the class's feature count
  std::vector<uint8_t> featureBytes;  // the whole feature file

  void clear() {
    firstFeature.clear();
    featureCount.clear();
    featureBytes.clear();
  }
};

// Reads ExeDir + "objectives\falcon4.ocd" and "objectives\falcon4.fed" into
// `data`, with their log lines. FileError when a file is missing or a class
// record is cut short.
void LoadObjectClassData(const Paths& paths, ObjectiveClassData& data, Feedback& fb);

// The class tables from the class file's bytes (`ocdPath` names it in errors),
// with the "ocd size" and "done" lines.
void ParseClassFile(const std::vector<uint8_t>& ocd, const std::string& ocdPath, ObjectiveClassData& data,
                    Feedback& fb);

// Why the class field of an objective cannot be looked up (below 100, a class
// id beyond the tables, features beyond the feature file, feature offsets
// that are not finite or lie beyond 16-bit post coordinates); nullopt when it
// can.
std::optional<std::string> ClassDataProblem(const ObjectiveClassData& data, uint16_t classField);

// The x and y offsets, in feet, of feature m; the caller has checked m.
float FeatureOffsetX(const ObjectiveClassData& data, int m);
float FeatureOffsetY(const ObjectiveClassData& data, int m);

}  // namespace tessaret
