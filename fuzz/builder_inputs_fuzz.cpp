// What the city and forest builders read besides the theater: the game's
// object class and feature files, the objective files whose tiles are
// marked, and a source class-data list.
#include "core/null_feedback.h"
#include "fuzz_input.h"
#include "objectives/class_data_lists.h"
#include "objectives/objective_tiles.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const auto dir = fuzz::FreshFolder();
  Paths paths;
  paths.ExeDir = dir.string() + "/";
  paths.F4Dir = dir.string() + "/game";
  fuzz::WriteFile(paths.native(paths.F4Dir + kGameClassFile), in.part());
  fuzz::WriteFile(paths.native(paths.F4Dir + kGameFeatureFile), in.part());
  fuzz::WriteFile(paths.native(paths.ExeDir + kMarkedLocationFile), in.part());
  const auto rest = in.rest();
  fuzz::WriteFile(paths.native(paths.ExeDir + kMarkedRegionFile), rest);
  const ClassListFiles files = CityListFiles();
  for (const auto& name : {files.ocdSource, files.fedSource, files.ctSource})
    fuzz::WriteFile(paths.native(paths.ExeDir + "objectives\\" + name), rest);

  NullFeedback fb;
  TCityGrid city(kBuilderSide, kBuilderSide, 0);
  fuzz::Expect([&] { MarkObjectiveTiles(paths, city, fb); });
  for (uint16_t mark : city.values())
    if (mark != 0 && mark != kObjectiveTileMark) __builtin_trap();
  fuzz::Expect([&] { LoadClassDataLists(paths, files); });
  return 0;
}
