// The objective class data ("falcon4.ocd", "falcon4.fed") and the lookups of
// the class fields that the objective passes make.
#include <cstdlib>

#include "core/null_feedback.h"
#include "fuzz_input.h"
#include "integration/objective_data.h"
#include "integration/objective_relocation.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const auto dir = fuzz::FreshFolder();
  Paths paths;
  paths.ExeDir = dir.string() + "/";
  const uint16_t fields[] = {in.u16(), in.u16(), 0, 99, 100, 101, 5100, 65535};
  fuzz::WriteFile(paths.native(paths.ExeDir + kClassFile), in.part());
  fuzz::WriteFile(paths.native(paths.ExeDir + kFeatureFile), in.rest());
  ObjectiveClassData classes;
  NullFeedback fb;
  fuzz::Expect([&] { LoadObjectClassData(paths, classes, fb); });
  for (uint16_t field : fields)
    if (!ClassDataProblem(classes, field)) ObjectiveFootprint(classes, 100, 100, field);
  return 0;
}
