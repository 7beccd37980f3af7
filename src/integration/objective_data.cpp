/*
 * Builds tables indexed by class id from the class file and keeps the feature file as raw bytes,
 * decoding an offset each time one is asked for. LoadObjectClassData fills both, and
 * ClassDataProblem then has to accept a class field before its features are read, because the
 * offset readers index the bytes unchecked. Records in both files start after a 2-byte prefix.
 */
#include "integration/objective_data.h"

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/numbers.h"

namespace tessaret {

namespace {

// Record m starts at byte 2 + 32 * m, so the x offset of feature 3 sits at byte 2 + 96 + 16 = 114.
float FeatureFloat(const ObjectiveClassData& data, int m, int field) {
  return GetF32(data.featureBytes.data() + 2 + static_cast<std::size_t>(kFeatureRecordSize) * m + field);
}

// A feature offset in feet that fits 16-bit post coordinates once turned into posts.
bool UsableOffset(float feet) { return std::isfinite(feet) && std::fabs(feet * 0.3048 / 250.0) < 30000.0; }

}  // namespace

float FeatureOffsetX(const ObjectiveClassData& data, int m) { return FeatureFloat(data, m, 16); }
float FeatureOffsetY(const ObjectiveClassData& data, int m) { return FeatureFloat(data, m, 20); }

void ParseClassFile(const std::vector<uint8_t>& ocd, const std::string& ocdPath, ObjectiveClassData& data,
                    Feedback& fb) {
  int capacity = kInitialClassCapacity;
  fb.log("ocd size " + IntToStr(capacity));
  data.firstFeature.assign(capacity + 1, 0);
  data.featureCount.assign(capacity + 1, 0);
  // A leftover shorter than a record throws instead of being ignored: with 60 bytes, record 0
  // fills bytes 2 to 55 and record 1 fails.
  for (std::size_t start = 2; start < ocd.size(); start += kClassRecordSize) {
    if (start + kClassRecordSize > ocd.size())
      throw FileError("read", ocdPath,
                      "class record " + IntToStr((start - 2) / kClassRecordSize) +
                          " is cut short by the end of the file");
    const int16_t id = GetI16(&ocd[start]);
    if (id < 0) continue;
    // Ids that the file leaves out keep 0 in both tables; when an id repeats, its last record
    // wins.
    if (id > capacity) {
      capacity = id;
      data.firstFeature.resize(capacity + 1, 0);
      data.featureCount.resize(capacity + 1, 0);
    }
    // Only the low byte is kept, so 258 becomes 2 and 256 becomes 0.
    data.featureCount[id] = static_cast<uint8_t>(GetU16(&ocd[start + 50]));
    data.firstFeature[id] = GetI16(&ocd[start + 52]);
  }
  fb.log("done");
}

void LoadObjectClassData(const Paths& paths, ObjectiveClassData& data, Feedback& fb) {
  // Filled aside and moved in at the end, so that a failure keeps the old data.
  ObjectiveClassData loaded;
  const std::string ocdPath = paths.ExeDir + kClassFile;
  fb.log("Loading OCD file " + paths.shown(ocdPath));
  ParseClassFile(ReadFileBytes(paths.native(ocdPath)), ocdPath, loaded, fb);
  const std::string fedPath = paths.ExeDir + kFeatureFile;
  fb.log("Loading FED file " + paths.shown(fedPath));
  loaded.featureBytes = ReadFileBytes(paths.native(fedPath));
  fb.log("fed size " + IntToStr(static_cast<int64_t>(loaded.featureBytes.size())));
  fb.log("done");
  data = std::move(loaded);
}

std::optional<std::string> ClassDataProblem(const ObjectiveClassData& data, uint16_t classField) {
  if (classField < 100) return "class field " + IntToStr(classField) + " is below 100";
  const uint16_t id = static_cast<uint16_t>(classField - 100);
  if (id >= data.firstFeature.size() || id >= data.featureCount.size())
    return "class id " + IntToStr(id) + " is beyond the class tables";
  const int first = data.firstFeature[id];
  // A count of 0 is checked as one feature, since ObjectiveFootprint reads at least one too. With
  // first 10 and count 2 the feature file needs 2 + 32 * 12 = 386 bytes.
  const int count = std::max<int>(data.featureCount[id], 1);
  const std::size_t end = 2 + static_cast<std::size_t>(kFeatureRecordSize) * (static_cast<std::size_t>(first) + count);
  if (first < 0 || end > data.featureBytes.size())
    return "the features of class id " + IntToStr(id) + " lie beyond the feature file";
  for (int m = first; m < first + count; ++m)
    if (!UsableOffset(FeatureOffsetX(data, m)) || !UsableOffset(FeatureOffsetY(data, m)))
      return "feature " + IntToStr(m) + " of class id " + IntToStr(id) + " has an unusable offset";
  return std::nullopt;
}

}  // namespace tessaret
