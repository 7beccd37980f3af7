// Bitmap files decoded from the input; a decoded picture must hold the pixels
// its size names.
#include <cstdlib>

#include "fuzz_input.h"
#include "platform/bmp_file.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Expect([&] {
    const BmpImage img = DecodeBmp({data, size}, "picture.bmp");
    if (img.rgb.size() != std::size_t(img.width) * std::size_t(img.height) * 3) std::abort();
    if (!img.palette.empty() && img.indices.size() != std::size_t(img.width) * std::size_t(img.height)) std::abort();
  });
  return 0;
}
