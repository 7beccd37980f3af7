// Level files with 7-byte short post records.
#pragma once

#include <filesystem>
#include <string>

#include "core/feedback.h"
#include "core/paths.h"

namespace tessaret {

// Offset file name of a short-record level file: the second-to-last
// character replaced by "o" ("THEATER.L2" gives "THEATER.o2").
std::string ShortOffsetFileName(const std::string& levelPath);

// "Set 0 Segment (2-byte)": sets texture id and elevation of the 256 short
// records of the segments named by offset entries 0 and 1 to 0. Logs the
// offset file name and "===== BINGO =====" for each of the two entries.
// `levelPath` is the chosen file, Windows-style or native.
void SetZeroSegmentsShort(const std::string& levelPath, const Paths& paths, Feedback& fb);

}  // namespace tessaret
