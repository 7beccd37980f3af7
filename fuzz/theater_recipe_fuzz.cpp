// Theater recipes: the input's text read as a recipe in a folder holding
// the files and folders a good recipe names.
#include "fuzz_input.h"
#include "worlddata/theater_recipe.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const auto dir = fuzz::FreshFolder();
  std::filesystem::create_directories(dir / "tiles");
  std::filesystem::create_directories(dir / "installer");
  fuzz::WriteFile(dir / "coast.b", {});
  fuzz::WriteFile(dir / "theater.ini", std::vector<uint8_t>(data, data + size));
  fuzz::Expect([&] { ReadTheaterRecipe(dir / "theater.ini"); });
  return 0;
}
