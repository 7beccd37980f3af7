/*
 * Turns BMP bytes into a top-row-first RGB picture and back. Decoding has two stages: ReadLayout
 * checks the headers against the byte count and returns a BmpLayout, then DecodeBmp walks the rows
 * with unchecked indexing, relying on those checks. Encoding starts with PutHeaders, which fixes
 * the offset of the pixels, so the palette and rows that follow must have exactly the sizes it was
 * given. In both directions the file's blue-green-red order and its row order are exchanged for
 * the callers' red-green-blue, top row first.
 */
#include "platform/bmp_file.h"

#include <algorithm>
#include <bit>

#include "core/errors.h"
#include "core/file_io.h"

namespace tessaret {

namespace {

constexpr int kMaxBmpSide = 1 << 20;

// The shape of a bitmap as its headers describe it.
struct BmpLayout {
  int width = 0, height = 0;  // height > 0
  bool topDown = false;
  int bitsPerPixel = 0;
  uint32_t masks[3] = {};  // red, green, blue for 16 and 32 bits
  // Offsets count from the start of the file. They are 64-bit so that sums of 32-bit header values
  // cannot wrap before they are compared with the file size.
  uint64_t pixelOffset = 0, stride = 0;
  uint64_t paletteOffset = 0, paletteCount = 0, paletteEntry = 4;
};

bool KnownHeaderSize(uint32_t n) {
  for (uint32_t k : {12u, 40u, 52u, 56u, 64u, 108u, 124u})
    if (n == k) return true;
  return false;
}

// Reads and checks the headers; every size is checked against the file
// before the caller allocates anything.
BmpLayout ReadLayout(std::span<const uint8_t> b, const std::string& name) {
  const auto fail = [&](const std::string& why) { return FileError("read", name, why); };
  if (b.size() < 2 || b[0] != 'B' || b[1] != 'M') throw fail("not a BMP file (it does not begin with \"BM\")");
  if (b.size() < 26) throw fail("the file ends inside its header");
  const uint32_t headerSize = GetU32(&b[14]);
  if (!KnownHeaderSize(headerSize)) throw fail("unsupported bitmap header of " + std::to_string(headerSize) + " bytes");
  // The fields read below end at byte 26 for the 12-byte header and at byte 50 for the larger
  // ones, which reach at least byte 54, so this one test covers them all.
  if (14 + uint64_t(headerSize) > b.size()) throw fail("the file ends inside its header");

  BmpLayout L;
  L.pixelOffset = GetU32(&b[10]);
  int64_t width, height;
  uint32_t compression = 0, colours = 0;
  if (headerSize == 12) {  // OS/2 1.x core header, 3-byte colour entries
    width = GetU16(&b[18]);
    height = GetI16(&b[20]);
    L.bitsPerPixel = GetU16(&b[24]);
    L.paletteEntry = 3;
  } else {
    width = GetI32(&b[18]);
    height = GetI32(&b[22]);
    L.bitsPerPixel = GetU16(&b[28]);
    compression = GetU32(&b[30]);
    colours = GetU32(&b[46]);
  }
  const int bpp = L.bitsPerPixel;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    throw fail("unsupported bit depth " + std::to_string(bpp));
  // Values 3 and 6 mean colour masks only at 16 and 32 bits. The 64-byte OS/2 header is left out
  // because there 3 stands for a different coding.
  const bool bitFields = (compression == 3 || compression == 6) && (bpp == 16 || bpp == 32) && headerSize != 64;
  if (compression != 0 && !bitFields)
    throw fail("compressed bitmaps (compression " + std::to_string(compression) +
               ": run-length, JPEG or PNG) are not read; save the picture uncompressed");
  // Width and height are still 64-bit here, so the range is settled before they are narrowed to
  // int, and even the lowest 32-bit height can be negated below.
  if (width < 1 || height == 0 || width > kMaxBmpSide || height > kMaxBmpSide || height < -kMaxBmpSide)
    throw fail("bad picture size " + std::to_string(width) + " x " + std::to_string(height));
  L.width = int(width);
  L.topDown = height < 0;
  L.height = int(height < 0 ? -height : height);
  if (int64_t(L.width) * L.height > kMaxImagePixels)
    throw fail("the picture of " + std::to_string(L.width) + " x " + std::to_string(L.height) + " pixels is too large");

  // Bit-field masks stand in the larger headers, or right after a 40-byte one.
  uint64_t afterHeader = 14 + uint64_t(headerSize);
  if (bitFields) {
    const uint64_t at = headerSize >= 52 ? 54 : afterHeader;
    if (at + 12 > b.size()) throw fail("the file ends inside its colour masks");
    for (int i = 0; i < 3; ++i) L.masks[i] = GetU32(&b[at + 4 * i]);
    if (headerSize == 40) afterHeader += compression == 6 ? 16 : 12;
  } else if (bpp == 16) {
    L.masks[0] = 0x7C00, L.masks[1] = 0x03E0, L.masks[2] = 0x001F;
  } else if (bpp == 32) {
    L.masks[0] = 0xFF0000, L.masks[1] = 0xFF00, L.masks[2] = 0xFF;
  }
  if (bpp <= 8) {
    L.paletteOffset = afterHeader;
    // A count of zero means the full table for the depth, for example 16 entries at 4 bits. A
    // stated count may be smaller than that, so pixels can name entries that do not exist.
    L.paletteCount = colours ? colours : (1u << bpp);
    if (L.paletteCount > 256) throw fail("a colour table of " + std::to_string(L.paletteCount) + " entries");
    if (L.paletteOffset + L.paletteCount * L.paletteEntry > b.size()) throw fail("the colour table runs past the end of the file");
  }

  // Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits are 72 bits, and (72 + 31) / 32
  // * 4 gives 12 bytes, of which 9 hold pixels.
  L.stride = (uint64_t(L.width) * bpp + 31) / 32 * 4;
  const uint64_t lastRow = (uint64_t(L.width) * bpp + 7) / 8;  // the last row may lack its padding
  const uint64_t needed = L.stride * (L.height - 1) + lastRow;
  // The offset is tested first, since the subtraction would wrap round if it lay beyond the end.
  if (L.pixelOffset > b.size() || needed > b.size() - L.pixelOffset)
    throw fail("the pixel data (" + std::to_string(needed) + " bytes from offset " + std::to_string(L.pixelOffset) +
               ") runs past the end of the file (" + std::to_string(b.size()) + " bytes)");
  return L;
}

// One colour component of a masked pixel, scaled to 8 bits.
uint8_t Component(uint32_t pixel, uint32_t mask) {
  // Leaving early also keeps the shift valid, because countr_zero of 0 is 32, the full width of
  // the value.
  if (!mask) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  const uint32_t v = (pixel & mask) >> shift;
  // Wider components lose their low bits: a 10-bit 1023 becomes 255.
  if (bits >= 8) return uint8_t(v >> (bits - 8));
  const uint32_t max = (1u << bits) - 1;
  // Adding half of max rounds to the nearest value. With 5 bits, 31 gives 255 and 16 gives (4080 +
  // 15) / 31 = 132.
  return uint8_t((v * 255 + max / 2) / max);
}

// Writes 54 bytes: the 14-byte file header and the 40-byte bitmap header. `colours` entries of 4
// bytes and `height` rows of `stride` bytes must come next, as the sizes stated here are worked
// out from them.
void PutHeaders(ByteWriter& w, int width, int height, int bpp, uint32_t colours, uint64_t stride) {
  const uint32_t pixelOffset = 14 + 40 + colours * 4;
  const uint64_t imageSize = stride * uint64_t(height);
  w.u8('B');
  w.u8('M');
  w.u32(uint32_t(pixelOffset + imageSize));
  w.u32(0);
  w.u32(pixelOffset);
  w.u32(40);
  w.i32(width);
  w.i32(height);  // bottom-up
  w.u16(1);
  w.u16(uint16_t(bpp));
  w.u32(0);  // uncompressed
  w.u32(uint32_t(imageSize));
  w.i32(2835);  // 72 dpi
  w.i32(2835);
  w.u32(colours);
  w.u32(0);
}

}  // namespace

BmpImage DecodeBmp(std::span<const uint8_t> b, const std::string& name) {
  const BmpLayout L = ReadLayout(b, name);
  BmpImage img;
  img.width = L.width;
  img.height = L.height;
  img.bitsPerPixel = L.bitsPerPixel;
  for (uint64_t i = 0; i < L.paletteCount; ++i) {
    const uint8_t* e = &b[L.paletteOffset + i * L.paletteEntry];
    // Entries are stored blue, green, red; the fourth byte of a 4-byte entry is dropped.
    img.palette.push_back({e[2], e[1], e[0]});
  }
  const std::size_t pixels = std::size_t(L.width) * L.height;
  // resize fills with zeros, which is what leaves a pixel black when its index lies beyond the
  // table.
  img.rgb.resize(pixels * 3);
  if (L.bitsPerPixel <= 8) img.indices.resize(pixels);

  const int bpp = L.bitsPerPixel;
  for (int r = 0; r < L.height; ++r) {
    const uint8_t* row = &b[L.pixelOffset + uint64_t(r) * L.stride];
    // In a bottom-up file of 4 rows, file row 0 is picture row 3.
    const int y = L.topDown ? r : L.height - 1 - r;
    for (int x = 0; x < L.width; ++x) {
      const std::size_t at = std::size_t(y) * L.width + x;
      uint8_t* out = &img.rgb[at * 3];
      if (bpp <= 8) {
        const int perByte = 8 / bpp;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 8 - 4 = 4 and x
        // = 1 by 8 - 8 = 0.
        const uint8_t index = uint8_t((row[x / perByte] >> (8 - bpp * (x % perByte + 1))) & ((1 << bpp) - 1));
        img.indices[at] = index;
        if (index < img.palette.size()) {  // beyond the table: black, as Windows shows it
          out[0] = img.palette[index][0], out[1] = img.palette[index][1], out[2] = img.palette[index][2];
        }
      } else if (bpp == 24) {
        out[0] = row[3 * x + 2], out[1] = row[3 * x + 1], out[2] = row[3 * x];
      } else {
        const uint32_t p = bpp == 16 ? GetU16(&row[2 * x]) : GetU32(&row[4 * x]);
        for (int c = 0; c < 3; ++c) out[c] = Component(p, L.masks[c]);
      }
    }
  }
  return img;
}

BmpImage ReadBmp(const std::filesystem::path& path) {
  const auto bytes = ReadFileBytes(path);
  return DecodeBmp(bytes, path.string());
}

std::vector<uint8_t> EncodeBmp(int width, int height, std::span<const uint8_t> rgb) {
  CheckRgbBuffer(width, height, rgb, kMaxBmpSide, "BMP");
  const uint64_t stride = (uint64_t(width) * 24 + 31) / 32 * 4;
  ByteWriter w;
  w.bytes().reserve(54 + stride * height);
  PutHeaders(w, width, height, 24, 0, stride);
  // One buffer serves every row. Only its first width * 3 bytes are overwritten, so the padding
  // stays zero.
  std::vector<uint8_t> row(stride, 0);
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t* in = &rgb[std::size_t(y) * width * 3];
    for (int x = 0; x < width; ++x) row[3 * x] = in[3 * x + 2], row[3 * x + 1] = in[3 * x + 1], row[3 * x + 2] = in[3 * x];
    w.raw(row);
  }
  return std::move(w.bytes());
}

std::vector<uint8_t> EncodeBmp(const BmpImage& image) {
  // The palette alone picks the form. When there is one, `rgb` and `bitsPerPixel` are ignored, so
  // a 1-bit picture is written back with 8 bits and changes made to `rgb` alone do not reach the
  // file.
  if (image.palette.empty()) return EncodeBmp(image.width, image.height, image.rgb);
  const int width = image.width, height = image.height;
  if (width < 1 || height < 1 || width > kMaxBmpSide || height > kMaxBmpSide || image.palette.size() > 256 ||
      image.indices.size() != std::size_t(width) * std::size_t(height))
    throw UsageError("BMP: a paletted picture needs 1 to 256 colours and one index per pixel");
  // DecodeBmp accepts indices beyond the table, but here they are refused, so such a picture
  // cannot be written back in paletted form.
  for (uint8_t i : image.indices)
    if (i >= image.palette.size())
      throw UsageError("BMP: index " + std::to_string(i) + " is beyond the palette of " +
                       std::to_string(image.palette.size()) + " colours");
  const uint64_t stride = (uint64_t(width) * 8 + 31) / 32 * 4;
  ByteWriter w;
  PutHeaders(w, width, height, 8, uint32_t(image.palette.size()), stride);
  for (const auto& c : image.palette) {
    w.u8(c[2]);
    w.u8(c[1]);
    w.u8(c[0]);
    w.u8(0);
  }
  std::vector<uint8_t> row(stride, 0);
  for (int y = height - 1; y >= 0; --y) {
    std::copy_n(&image.indices[std::size_t(y) * width], width, row.begin());
    w.raw(row);
  }
  return std::move(w.bytes());
}

void WriteBmp(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> rgb) {
  WriteFileAtomic(path, EncodeBmp(width, height, rgb));
}

void WriteBmp(const std::filesystem::path& path, const BmpImage& image) { WriteFileAtomic(path, EncodeBmp(image)); }

}  // namespace tessaret
