// Coast polygon files: the input's bytes read as one.
#include "fuzz_input.h"
#include "worlddata/coast_poly_file.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const auto dir = fuzz::FreshFolder();
  fuzz::WriteFile(dir / "coast.poly", std::vector<uint8_t>(data, data + size));
  fuzz::Expect([&] { ReadCoastPolyFile(dir / "coast.poly"); });
  return 0;
}
