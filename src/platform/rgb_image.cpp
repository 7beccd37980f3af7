/*
 * Refuses a picture buffer whose sides or byte count do not fit, checking the sides first so that
 * the size computation sees positive numbers.
 */
#include "platform/rgb_image.h"

#include "core/errors.h"

namespace tessaret {

void CheckRgbBuffer(int width, int height, std::span<const uint8_t> rgb, int maxSide, const std::string& what) {
  if (width < 1 || height < 1 || width > maxSide || height > maxSide)
    throw UsageError(what + ": a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                     " pixels cannot be written (1 to " + std::to_string(maxSide) + " pixels a side)");
  // Widened before multiplying, because 40000 x 40000 x 3 is 4,800,000,000, more than an int
  // holds.
  const uint64_t expected = uint64_t(width) * uint64_t(height) * 3;
  if (rgb.size() != expected)
    throw UsageError(what + ": " + std::to_string(rgb.size()) + " bytes of RGB data given for " + std::to_string(width) +
                     " x " + std::to_string(height) + " pixels (" + std::to_string(expected) + " expected)");
}

}  // namespace tessaret
