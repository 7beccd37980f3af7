// Registry files: a file of the input's bytes read, looked up, changed and
// saved; the saved file must read back the values written.
#include <cstdlib>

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
    const std::string written = "C:\\Games\\F4 \"new\"\\ caf\xC3\xA9";
    reg.writeString(key, "baseDir", written);
    reg.writeString("Software\\Other", "", "x");
    reg.save();
    const RegistryFile again = RegistryFile::Load(dir / "system.reg");
    if (again.readString(key, "baseDir") != written || again.readString("Software\\Other", "") != "x") std::abort();
  });
  return 0;
}
