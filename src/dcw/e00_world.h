// One e00 file appended to a world file in degrees: ARC files hold groups
// of arcs (one group per e00 file, ended by int32 -1), LAB files labelled
// points. Every coordinate of an ARC file is a 32-bit float, as the line
// and polygon files that are made from it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/file_io.h"
#include "core/numbers.h"
#include "dcw/e00_coverage.h"

namespace tessaret {

// An open world file: its bytes (from the 3-byte header on) and the lines
// of its companion text file.
struct E00WorldFile {
  E00Section section = E00Section::Arc;
  ByteWriter bytes;
  std::vector<std::string> text;
  NumberFormat numbers;  // of the text lines
};

// Starts a world file with its header "ARC" or "LAB".
E00WorldFile NewE00WorldFile(E00Section section, NumberFormat numbers);

// ConvertE00ToLonLat: appends the file's arcs or attributed labels and
// their text lines; returns the coverage name. Per arc: int32 n, int32
// from-node, int32 to-node, n x (float32 x, float32 y); per label: float64
// x, float64 y, int32 L, the L bytes of the name ("No Name" when empty).
// Only whole records are appended, and an ARC group that was started is
// always ended by -1, also when the reading stops early (with a log line
// naming the file and line), so that the world file stays readable. A file
// whose section does not fit the world file is skipped with a log line.
std::string ConvertE00ToLonLat(const std::filesystem::path& path, E00WorldFile& file, Feedback& fb);

}  // namespace tessaret
