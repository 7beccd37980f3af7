// JPEG pictures read from a file of the input's bytes.
#include <cstdlib>

#include "fuzz_input.h"
#include "platform/jpeg_file.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const auto dir = fuzz::FreshFolder();
  fuzz::WriteFile(dir / "view.jpg", in.rest());
  fuzz::Expect([&] {
    const RgbImage img = ReadJpeg(dir / "view.jpg");
    if (img.rgb.size() != std::size_t(img.width) * std::size_t(img.height) * 3) std::abort();
  });
  return 0;
}
