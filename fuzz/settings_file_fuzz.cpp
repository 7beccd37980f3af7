// Settings files: the input read as the settings file and its entries
// applied to a session, as both programs do at their start.
#include "app/settings.h"
#include "app/settings_file.h"
#include "fuzz_input.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const auto dir = fuzz::FreshFolder();
  fuzz::WriteFile(dir / "settings.ini", in.rest());
  fuzz::Expect([&] {
    Session session;
    FrontEndSettings settings;
    ApplySettingsFile(ReadSettingsFile(dir / "settings.ini"), session, settings);
  });
  return 0;
}
