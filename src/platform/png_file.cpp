/*
 * Converts between RGB bytes and PNG data in memory with libpng, through callbacks that append to
 * a vector or read from one. libpng reports an error by calling OnPngError, which keeps the
 * message and jumps back into Encode or Decode; these free their libpng structs and return false,
 * and the public functions turn that into an exception. ReadPng calls Decode twice, once for the
 * size and, after the limit check, once for the pixels.
 */
#include "platform/png_file.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/file_io.h"

namespace tessaret {

namespace {

constexpr int kMaxPngSide = 1 << 20;

// Where libpng's error path lands: the message, kept for the exception.
struct PngError {
  char message[256] = {};
};

void OnPngError(png_structp png, png_const_charp msg) {
  auto* e = static_cast<PngError*>(png_get_error_ptr(png));
  std::snprintf(e->message, sizeof e->message, "%s", msg);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Nothing is buffered here, but a null flush callback would make libpng use its own, which takes
// the io pointer for a FILE.
void FlushNothing(png_structp) {}

// Reading from a byte buffer.
struct PngInput {
  const std::vector<uint8_t>* bytes;
  std::size_t pos;
};

void ReadBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
  // pos never passes the size, so the subtraction cannot wrap as pos + length could. png_error
  // does not return, so the copy below is not reached.
  if (in->bytes->size() - in->pos < length) png_error(png, "the file ends early");
  std::memcpy(data, in->bytes->data() + in->pos, length);
  in->pos += length;
}

// Encodes into `out`; only plain data and pointers live here, as the error
// path jumps back into this function.
bool Encode(int width, int height, const uint8_t* rgb, bool fast, std::vector<uint8_t>* out, PngError& err) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, OnPngError, OnPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // Set before the calls below, since OnPngError needs a place to land. Both failures share the
  // clean-up, which also accepts a null info.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, AppendBytes, FlushNothing);
  if (fast) {
    png_set_compression_level(png, 1);
    png_set_filter(png, 0, PNG_FILTER_SUB);
  }
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const std::size_t stride = static_cast<std::size_t>(width) * 3;
  for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rgb + std::size_t(y) * stride));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Reads the size (and, with `pixels`, the RGB rows) of the PNG in `in`.
bool Decode(PngInput in, png_uint_32& width, png_uint_32& height, uint8_t* pixels, PngError& err) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, OnPngError, OnPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &in, ReadBytes);
  png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
  png_read_info(png, info);
  width = png_get_image_width(png, info);
  height = png_get_image_height(png, info);
  if (pixels) {
    // Any colour type becomes 8-bit RGB.
    png_set_expand(png);
    // png_set_expand turned palette and low-bit grey into 8 bits and transparency into alpha,
    // which is stripped here; each row then has width * 3 bytes, as the buffer expects.
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
    // An interlaced picture takes 7 passes that fill in the same rows, any other takes 1. Must be
    // asked before png_read_update_info.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t stride = std::size_t(width) * 3;
    for (int pass = 0; pass < passes; ++pass)
      for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, pixels + y * stride, nullptr);
    // Reads on to the end chunk, so a file cut off after its last row is still reported.
    png_read_end(png, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(int width, int height, std::span<const uint8_t> rgb, PngCompression compression) {
  CheckRgbBuffer(width, height, rgb, kMaxPngSide, "PNG");
  std::vector<uint8_t> out;
  PngError err;
  if (!Encode(width, height, rgb.data(), compression == PngCompression::Fast, &out, err))
    throw UsageError(std::string("PNG encoding failed: ") + err.message);
  return out;
}

void WritePng(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> rgb,
              PngCompression compression) {
  WriteFileAtomic(path, EncodePng(width, height, rgb, compression));
}

RgbImage ReadPng(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  const auto fail = [&](const std::string& why) { return FileError("read", path.string(), why); };
  // The length test comes first because png_sig_cmp reads 8 bytes.
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) throw fail("not a PNG picture");
  png_uint_32 width = 0, height = 0;
  PngError err;
  if (!Decode({&bytes, 0}, width, height, nullptr, err)) throw fail(std::string("damaged PNG picture: ") + err.message);
  // Sides up to 1048576 pass Decode, and their product, 2 to the power 40, needs 64 bits.
  if (int64_t(width) * int64_t(height) > kMaxImagePixels)
    throw fail("the picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is too large");
  RgbImage image{int(width), int(height), std::vector<uint8_t>(std::size_t(width) * height * 3)};
  if (!Decode({&bytes, 0}, width, height, image.rgb.data(), err))
    throw fail(std::string("damaged PNG picture: ") + err.message);
  return image;
}

}  // namespace tessaret
