// Lake elevation files of the world batch: the input's text merged into a
// lake elevation ini of its own.
#include "core/null_feedback.h"
#include "fuzz_input.h"
#include "worlddata/world_batch.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const auto dir = fuzz::FreshFolder();
  fuzz::WriteFile(dir / "N40E050.lakes", std::vector<uint8_t>(data, data + size));
  NullFeedback fb;
  fuzz::Expect([&] { MergeLakeElevations({dir / "N40E050.lakes"}, dir / "lakeelevations.ini", fb); });
  return 0;
}
