// Workbench scripts: a script file of the input's bytes read into calls.
#include "cli/workbench_script.h"
#include "fuzz_input.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const auto dir = fuzz::FreshFolder();
  fuzz::WriteFile(dir / "run.txt", in.rest());
  fuzz::Expect([&] { ReadScript((dir / "run.txt").string()); });
  return 0;
}
