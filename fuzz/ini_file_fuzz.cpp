// Ini files: the input read as a file, looked up, changed, written out and
// read again.
#include <cstdlib>

#include "fuzz_input.h"
#include "platform/ini_file.h"

using namespace tessaret;

// A refusal at any step, the reload included, skips the remaining steps and still counts as a
// handled input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const auto dir = fuzz::FreshFolder();
  fuzz::WriteFile(dir / "settings.ini", in.rest());
  fuzz::Expect([&] {
    IniFile ini = IniFile::Load(dir / "settings.ini");
    for (const std::string& s : ini.sections())
      for (const std::string& k : ini.keys(s)) {
        ini.readString(s, k, "");
        ini.readInteger(s, k, 0);
      }
    // The input may already hold these sections and keys, so the writes can meet existing entries
    // as well as new ones.
    ini.writeString("Main", "key", "value");
    ini.writeInteger("Other", "n", -5);
    ini.save(dir / "settings.ini");
    const IniFile again = IniFile::Load(dir / "settings.ini");
    // An abort, unlike a thrown error, cannot be swallowed by Expect's handlers.
    if (again.readString("Main", "key", "") != "value" || again.readInteger("Other", "n", 0) != -5) std::abort();
  });
  return 0;
}
