/*
 * Converts between RGB bytes and JPEG data in memory with libjpeg; the files themselves are read
 * by ReadFileBytes and written by WriteFileAtomic. Both directions share one error path:
 * OnJpegError keeps the message and jumps to the setjmp of the function at work, which destroys
 * its libjpeg object and reports the failure. Reading decodes twice, first the header for the
 * size, then the pixels into a buffer made once that size has passed the check.
 */
#include "platform/jpeg_file.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "core/errors.h"
#include "core/file_io.h"

namespace tessaret {

namespace {

constexpr int kMaxJpegSide = 65500;  // the format's limit

// libjpeg reports errors through this: the message is kept and control
// jumps back to the caller, instead of the library's exit().
struct ErrorJump {
  // Must stay the first member: libjpeg holds a pointer to this part alone and OnJpegError casts
  // it back to the whole ErrorJump.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void OnJpegError(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<ErrorJump*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  std::longjmp(e->jump, 1);
}

// The library's default would print to stderr. Warnings are still counted in num_warnings, which
// DecodeJpeg looks at.
void IgnoreJpegMessage(j_common_ptr) {}

}  // namespace

std::vector<uint8_t> EncodeJpeg(int width, int height, std::span<const uint8_t> rgb, int quality) {
  CheckRgbBuffer(width, height, rgb, kMaxJpegSide, "JPEG");
  jpeg_compress_struct c{};
  ErrorJump err;
  c.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnJpegError;
  err.pub.output_message = IgnoreJpegMessage;
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&c);
    std::free(mem);
    throw UsageError(std::string("JPEG encoding failed: ") + err.message);
  }
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // Needs in_color_space to be set already, and comes before jpeg_set_quality because it resets
  // the quantization tables.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  const std::size_t stride = static_cast<std::size_t>(width) * 3;
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + c.next_scanline * stride);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // mem and size are final only after jpeg_finish_compress. The buffer comes from malloc, hence
  // the copy and free().
  std::vector<uint8_t> out(mem, mem + size);
  std::free(mem);
  return out;
}

void WriteJpeg(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> rgb, int quality) {
  WriteFileAtomic(path, EncodeJpeg(width, height, rgb, quality));
}

namespace {

// Decodes the picture in `bytes`: its size into width and height and, when
// `pixels` is given, its RGB rows. Only plain data lives here, as the error
// path jumps back into this function. False with `message` on failure.
bool DecodeJpeg(const std::vector<uint8_t>& bytes, JDIMENSION& width, JDIMENSION& height, uint8_t* pixels,
                char (&message)[JMSG_LENGTH_MAX]) {
  jpeg_decompress_struct d{};
  ErrorJump err;
  d.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnJpegError;
  err.pub.output_message = IgnoreJpegMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&d);
    std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
    return false;
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&d, TRUE);
  // After jpeg_read_header, which sets its own default, and before jpeg_start_decompress, which
  // fixes the conversion.
  d.out_color_space = JCS_RGB;
  width = d.image_width;
  height = d.image_height;
  if (pixels) {
    jpeg_start_decompress(&d);
    while (d.output_scanline < d.output_height) {
      JSAMPROW row = pixels + std::size_t(d.output_scanline) * std::size_t(d.output_width) * 3;
      jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
  }
  // In the size-only call just the header has been read, so damage in the pixel data shows in the
  // second call.
  const bool clean = err.pub.num_warnings == 0;  // corrupt data only warns
  jpeg_destroy_decompress(&d);
  if (!clean) std::snprintf(message, JMSG_LENGTH_MAX, "the compressed data is damaged");
  return clean;
}

}  // namespace

RgbImage ReadJpeg(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  JDIMENSION width = 0, height = 0;
  char message[JMSG_LENGTH_MAX] = {};
  if (!DecodeJpeg(bytes, width, height, nullptr, message))
    throw FileError("read", path.string(), std::string("not a readable JPEG picture: ") + message);
  // Checked before the buffer is allocated, and in 64 bits: 65500 x 65500 is 4290250000, more than
  // an int holds.
  if (int64_t(width) * int64_t(height) > kMaxImagePixels)
    throw FileError("read", path.string(),
                    "the picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is too large");
  RgbImage image{static_cast<int>(width), static_cast<int>(height),
                 std::vector<uint8_t>(std::size_t(width) * std::size_t(height) * 3)};
  if (!DecodeJpeg(bytes, width, height, image.rgb.data(), message))
    throw FileError("read", path.string(), std::string("not a readable JPEG picture: ") + message);
  return image;
}

}  // namespace tessaret
