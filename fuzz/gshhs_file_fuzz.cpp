// GSHHS shoreline files: the input's bytes read by both loaders.
#include "core/null_feedback.h"
#include "fuzz_input.h"
#include "worlddata/gshhs_file.h"

using namespace tessaret;

// Each loader runs in its own Expect, so a file the shoreline loader refuses still reaches the
// lake loader; an exception outside the four types Expect catches ends the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const auto dir = fuzz::FreshFolder();
  fuzz::WriteFile(dir / "littleendian.b", std::vector<uint8_t>(data, data + size));
  NullFeedback fb;
  ViewState view;
  PolyImage image;
  fuzz::Expect([&] { LoadGshhsShorelines(dir / "littleendian.b", view, fb, &image); });
  fuzz::Expect([&] { LoadGshhsLakes(dir / "littleendian.b", fb); });
  return 0;
}
