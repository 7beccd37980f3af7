// The record of an Apply's switches: the input read as the record file, and
// a record that parses written out and read again to the same switches.
#include <cstdlib>

#include "fuzz_input.h"
#include "terrain_files/apply_record.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const auto dir = fuzz::FreshFolder();
  fuzz::WriteFile(dir / kApplyRecordFile, in.rest());
  fuzz::Expect([&] {
    const std::optional<ApplyRecord> record = ReadApplyRecord(dir);
    if (!record) std::abort();  // the file is there
    WriteApplyRecord(dir, *record);
    if (ReadApplyRecord(dir) != record) std::abort();
  });
  return 0;
}
