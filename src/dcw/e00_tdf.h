// One e00 file as tdf lines: one line per arc ("COAST 3 x,y x,y x,y 0") or
// labelled point ("AIRPORT 1 x,y code name"), in degrees as written or
// projected onto the theater's 1 km cells.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "dcw/e00_projection.h"

namespace tessaret {

struct E00TdfResult {
  std::vector<std::string> lines;
  std::string coverage;  // from the export header; empty when unreadable
  std::string stopped;   // why the reading ended early or did not start; empty when whole
};

// ParseE00ToTdf. With a projector, points become grid cells and an arc with
// a point outside the theater is dropped (coastline arcs are kept whole);
// a labelled point outside is dropped. A double-precision ARC section shows
// "e00 is of Double Precision ARC Type", another section or coverage
// "Unable to Process e00 due to unsupported e00 type". Any other failure
// (file unreadable, a field missing, a number that does not parse) ends the
// reading with a log line naming the file and line; the lines made before
// are returned.
E00TdfResult ParseE00ToTdf(const std::filesystem::path& path, E00Projector* projector, Feedback& fb);

// The log line of a file whose reading stopped early.
std::string E00StoppedLine(const std::filesystem::path& path, std::size_t lineIndex, const std::string& reason);

}  // namespace tessaret
