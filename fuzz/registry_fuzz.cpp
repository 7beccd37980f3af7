// Registry files: a file of the input's bytes read, looked up, changed and
// saved, and the saved file read again.
#include "fuzz_input.h"
#include "platform/registry.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const auto dir = fuzz::FreshFolder();
  fuzz::WriteFile(dir / "system.reg", in.rest());
  fuzz::Expect([&] {
    RegistryFile reg = RegistryFile::Load(dir / "system.reg");
    const std::string key = "SOFTWARE\\MicroProse\\Falcon\\4.0";
    reg.readString(key, "baseDir");
    reg.readString("Software", "");
    reg.keyExists(key);
    reg.writeString(key, "baseDir", "C:\\Games\\F4 \"new\"\\");
    reg.writeString("Software\\Other", "", "x");
    reg.save();
    RegistryFile::Load(dir / "system.reg").readString(key, "baseDir");
  });
  return 0;
}
