// The five objective passes over location and region files taken from the
// input, on a small grid, with class data parsed from the input too.
#include "core/null_feedback.h"
#include "fuzz_input.h"
#include "integration/objective_data.h"
#include "integration/objective_relocation.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const int n = 64 << (in.byte() % 2);
  NullFeedback fb;
  ObjectiveClassData classes;
  fuzz::Expect([&] { ParseClassFile(in.part(), "falcon4.ocd", classes, fb); });
  classes.featureBytes = in.part();
  auto locations = in.part();
  auto regions = in.rest();
  TSrtmGrid grid(n, n);
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) grid[x][y] = int16_t((x * 37 + y * 11) % 900);
  ObjectivePasses passes(grid, classes, std::move(locations), "objectives.xy", std::move(regions),
                         "objectives.regions", fb);
  fuzz::Expect([&] {
    passes.FirstRegionPass();
    passes.NonAirbaseLocationPass();
    passes.SecondRegionPass();
    passes.AirbaseRegionPass();
    passes.AirbaseLocationPass();
  });
  return 0;
}
