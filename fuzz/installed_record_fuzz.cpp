// The record of the installed level files: whatever it holds is refused
// with a FileError or gives names of level files and their backups only,
// and what is accepted reads back the same after it is written again.
#include <cstdlib>

#include "fuzz_input.h"
#include "installer/installed_record.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const std::vector<uint8_t> bytes = in.rest();
  const std::string text(bytes.begin(), bytes.end());
  fuzz::Expect([&] {
    const InstalledRecord record = ParseInstalledRecord(text, "record");
    if (record.installed.size() > 6 || record.backupSizes.size() > 6) std::abort();
    const InstalledRecord again = ParseInstalledRecord(InstalledRecordText(record), "again");
    if (again.installed != record.installed || again.backupSizes != record.backupSizes) std::abort();
  });
  return 0;
}
