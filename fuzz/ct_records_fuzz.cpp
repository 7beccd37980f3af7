// The game's class table "FALCON4.CT" as "Show CT recs" reads it.
#include "fuzz_input.h"
#include "objectives/ct_records.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  fuzz::Expect([&] {
    const CtTable t = ReadCtRecords(bytes, "FALCON4.CT", NumberFormat{'.'});
    if (t.rows.size() != (size - 2) / kCtRecordSize + 2) __builtin_trap();
    CtTableLines(t);
  });
  return 0;
}
