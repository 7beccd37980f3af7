// Change journals: the reader on the input, then the recovery of a folder
// that holds the input as its journal beside files the journal may name.
// Whatever the journal says, nothing outside the folder may change, and a
// journal that is refused leaves the folder as it was.
#include <cstdlib>

#include "core/commit_journal.h"
#include "fuzz_input.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const std::vector<uint8_t> journal = in.rest();
  fuzz::Expect([&] { ParseJournal(journal, "journal"); });

  const auto dir = fuzz::FreshFolder();
  const auto folder = dir / "terrain";
  const std::vector<uint8_t> outside = {'o', 'u', 't'}, level = {'L'}, fresh = {'N'};
  fuzz::WriteFile(dir / "outside", outside);
  fuzz::WriteFile(folder / "THEATER.L0", level);
  fuzz::WriteFile(folder / "THEATER.L0.tmp-1", fresh);
  // A new file and a kept old file of this version's names.
  fuzz::WriteFile(folder / ".tessaret-new-1-THEATER.L1", fresh);
  fuzz::WriteFile(folder / ".tessaret-old-1-THEATER.L2", level);
  fuzz::WriteFile(folder / kCommitJournalName, journal);
  bool refused = true;
  fuzz::Expect([&] {
    RecoverCommitJournal(folder);
    refused = false;
  });
  if (fuzz::ReadFile(dir / "outside") != outside) std::abort();
  std::size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) entries += 1 + 0 * e.is_regular_file();
  if (entries != 2) std::abort();  // "outside" and "terrain", nothing new beside them
  if (refused && (fuzz::ReadFile(folder / "THEATER.L0") != level || fuzz::ReadFile(folder / "THEATER.L0.tmp-1") != fresh))
    std::abort();
  return 0;
}
