// Windows bitmap files: reading 1-, 4- and 8-bit paletted and 16-, 24- and
// 32-bit pictures (uncompressed or with bit-field masks), writing 24-bit and
// 8-bit paletted ones.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/rgb_image.h"

namespace tessaret {

struct BmpImage {
  int width = 0, height = 0;
  int bitsPerPixel = 24;
  std::vector<uint8_t> rgb;  // width × height × 3, top row first
  // Paletted files: the colour table in file order and each pixel's index
  // (width × height, top row first); empty otherwise.
  std::vector<std::array<uint8_t, 3>> palette;
  std::vector<uint8_t> indices;
};

// FileError naming the file when it is no BMP file, uses a form not read
// here (RLE, embedded JPEG/PNG), or its sizes do not fit the file; checked
// before anything is allocated.
BmpImage ReadBmp(const std::filesystem::path& path);
BmpImage DecodeBmp(std::span<const uint8_t> bytes, const std::string& name);

// A 24-bit bitmap (bottom-up rows, as usual) of RGB pixels, top row first.
std::vector<uint8_t> EncodeBmp(int width, int height, std::span<const uint8_t> rgb);
// An 8-bit paletted bitmap when `image` has a palette (1 to 256 colours)
// and indices, else a 24-bit one of `image.rgb`.
std::vector<uint8_t> EncodeBmp(const BmpImage& image);
// Atomic writes (WriteFileAtomic).
void WriteBmp(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> rgb);
void WriteBmp(const std::filesystem::path& path, const BmpImage& image);

}  // namespace tessaret
