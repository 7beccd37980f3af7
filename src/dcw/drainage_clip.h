// Drainage lines clipped at lakes: every point of a plain-line ".db" file
// that lies in a lake or pond is dropped; a river that crosses a lake thus
// goes on as one record whose points jump across it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "core/feedback.h"

namespace tessaret {

// Whether a point (longitude, latitude in degrees) lies in a lake or pond.
using LakeTest = std::function<bool(float x, float y)>;

struct DrainageClipResult {
  int32_t sourceRecords = 0, writtenRecords = 0;
  int64_t droppedPoints = 0;
};

// Reads `source`, writes `dest` (replaced once at the end) with the records
// that keep at least one point, and shows after every record the status
// "i (written - 1, dropped) / count delta: ms (smoothed) ms, ETA: h hours".
// Logs "iNumSrcRecords " and "iNumDstRecords ". FileError for a source that
// cannot be read whole (an empty file among them).
DrainageClipResult ClipDrainageAtLakes(const std::filesystem::path& source, const std::filesystem::path& dest,
                                       const LakeTest& inLake, Feedback& fb);

}  // namespace tessaret
