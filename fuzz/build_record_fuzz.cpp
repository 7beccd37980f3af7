// Build records: the input read as a record, asked about a step and its
// output, written back and read again to the same text.
#include "fuzz_input.h"
#include "worlddata/build_record.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const auto dir = fuzz::FreshFolder();
  fuzz::WriteFile(dir / "build-record.ini", std::vector<uint8_t>(data, data + size));
  fuzz::WriteFile(dir / "out", {1, 2, 3});
  fuzz::Expect([&] {
    BuildRecord r = BuildRecord::Load(dir / "build-record.ini");
    r.whyRedo("fix", {{"tile", "0123456789abcdef"}}, {{"tile", dir / "out"}});
    r.markDone("lakes", {{"tile", "0"}}, {{"lakes", dir / "out"}});
    r.save(dir / "again.ini");
    if (BuildRecord::Load(dir / "again.ini").text() != r.text()) __builtin_trap();
  });
  return 0;
}
