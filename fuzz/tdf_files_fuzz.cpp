// The airport and label tdf files as "Create objectives csv" reads them
// (the input split into the two files). A failed run writes no csv.
#include "core/null_feedback.h"
#include "dcw/e00_conversion.h"
#include "fuzz_input.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const auto dir = fuzz::FreshFolder();
  fuzz::WriteFile(dir / "theater/e00/airports.tdf", in.part());
  fuzz::WriteFile(dir / "theater/e00/label.tdf", in.rest());
  Paths paths;
  paths.ExeDir = dir.string() + "/";
  NullFeedback fb;
  bool ok = false;
  fuzz::Expect([&] {
    CreateObjectivesCsv(paths, fb);
    ok = true;
  });
  if (!ok && std::filesystem::exists(dir / "theater/e00/objectives.csv")) __builtin_trap();
  return 0;
}
