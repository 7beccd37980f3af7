// The objective lists of "Parse .csv" and "Remove duplicates": the class
// data and the clean list turned into the location and region files. A
// failed run must leave both files as they were.
#include "core/null_feedback.h"
#include "fuzz_input.h"
#include "integration/objective_data.h"
#include "objectives/objective_csv.h"
#include "objectives/objective_lists.h"
#include "objectives/objective_regions.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const auto dir = fuzz::FreshFolder();
  Paths paths;
  paths.ExeDir = dir.string() + "/";
  fuzz::WriteFile(paths.native(paths.ExeDir + kClassFile), in.part());
  fuzz::WriteFile(paths.native(paths.ExeDir + kFeatureFile), in.part());
  const auto list = in.rest();
  fuzz::WriteFile(paths.native(paths.ExeDir + kCleanList), list);
  fuzz::WriteFile(paths.native(paths.ExeDir + kCollectedList), list);
  const std::vector<uint8_t> location{1, 2, 3, 4, 5, 6, 7}, regions{9, 9, 9};
  const auto locationPath = paths.native(paths.ExeDir + kParsedLocationFile);
  const auto regionPath = paths.native(paths.ExeDir + kRegionAppendFile);
  fuzz::WriteFile(locationPath, location);
  fuzz::WriteFile(regionPath, regions);

  NullFeedback fb;
  ObjectiveClassData classes;
  bool built = false;
  fuzz::Expect([&] {
    BuildObjectiveFiles(paths, classes, fb);
    built = true;
  });
  if (!built && (fuzz::ReadFile(locationPath) != location || fuzz::ReadFile(regionPath) != regions)) __builtin_trap();
  fuzz::Expect([&] { RemoveDuplicateObjectives(paths, fb); });
  return 0;
}
