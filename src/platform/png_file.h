// PNG pictures (views saved by the viewer).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/rgb_image.h"

namespace tessaret {

// Small: the smallest file (slow); Fast: quick compression, a larger file.
enum class PngCompression { Small, Fast };

// Encodes RGB pixels (top row first) as an 8-bit RGB PNG; UsageError for a
// bad size or buffer.
std::vector<uint8_t> EncodePng(int width, int height, std::span<const uint8_t> rgb,
                               PngCompression compression = PngCompression::Small);
// Writes the encoded picture atomically (WriteFileAtomic).
void WritePng(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> rgb,
              PngCompression compression = PngCompression::Small);
// Reads a PNG of any colour type as 8-bit RGB (alpha dropped); FileError
// naming the file when it is not one, is damaged or is larger than
// kMaxImagePixels.
RgbImage ReadPng(const std::filesystem::path& path);

}  // namespace tessaret
