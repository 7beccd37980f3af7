// JPEG pictures (the level and tile pictures of the viewer).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/rgb_image.h"

namespace tessaret {

// Encodes RGB pixels (top row first) as a baseline JPEG of the given quality.
// UsageError for a bad size or buffer.
std::vector<uint8_t> EncodeJpeg(int width, int height, std::span<const uint8_t> rgb, int quality = 90);
// Writes the encoded picture atomically (WriteFileAtomic).
void WriteJpeg(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> rgb,
               int quality = 90);
// Decodes a JPEG file to RGB; FileError naming the file when it is not one,
// is damaged or is larger than kMaxImagePixels.
RgbImage ReadJpeg(const std::filesystem::path& path);

}  // namespace tessaret
