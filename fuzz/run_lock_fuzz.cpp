// Run lock files: whatever a lock file holds gives a holder that can be
// shown (a pid in range, printable name).
#include <cstdlib>

#include "fuzz_input.h"
#include "installer/run_lock.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const auto dir = fuzz::FreshFolder();
  fuzz::WriteFile(dir / kRunLockFile, in.rest());
  const RunLockHolder holder = ReadRunLockHolder(dir / kRunLockFile);
  if (holder.pid < 0 || holder.program.size() > 256) std::abort();
  for (char c : holder.program)
    if (c < 0x20 || c >= 0x7F) std::abort();
  holder.describe();
  return 0;
}
