// Lake dumps ("lakes.b"): the input's bytes read back.
#include "fuzz_input.h"
#include "worlddata/lake_dump.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const auto dir = fuzz::FreshFolder();
  fuzz::WriteFile(dir / "lakes.b", std::vector<uint8_t>(data, data + size));
  fuzz::Expect([&] { ReadLakeDump(dir / "lakes.b"); });
  return 0;
}
