// PNG pictures read from a file of the input's bytes.
#include <cstdlib>

#include "fuzz_input.h"
#include "platform/png_file.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const auto dir = fuzz::FreshFolder();
  fuzz::WriteFile(dir / "view.png", in.rest());
  fuzz::Expect([&] {
    const RgbImage img = ReadPng(dir / "view.png");
    if (img.rgb.size() != std::size_t(img.width) * std::size_t(img.height) * 3) std::abort();
  });
  return 0;
}
