// A picture as 8-bit RGB triples, top row first, each row left to right.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tessaret {

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // width × height × 3 bytes
};

// Largest picture the readers accept (pixels), so that a corrupt header
// never makes them allocate more than a few hundred megabytes.
constexpr int64_t kMaxImagePixels = int64_t{1} << 26;

// UsageError unless 1 <= width, height <= `maxSide` and `rgb` holds
// exactly width × height × 3 bytes; `what` names the caller's output.
void CheckRgbBuffer(int width, int height, std::span<const uint8_t> rgb, int maxSide, const std::string& what);

}  // namespace tessaret
