// The installer's mesh "terrain\terrain.dat" as Apply reads it: the header,
// then (for a side Apply accepts, a positive multiple of 512 up to 4096) the
// body.
#include "core/null_feedback.h"
#include "fuzz_input.h"
#include "terrain_files/installer_mesh.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const std::vector<uint8_t> bytes = in.rest();
  NullFeedback fb;
  fuzz::Expect([&] {
    const uint32_t n0 = ReadInstallerMeshSize(bytes, "terrain.dat");
    if (n0 == 0 || n0 % 512 != 0 || n0 > 4096) return;
    ReadInstallerMeshBody(bytes, n0, "terrain.dat", fb);
  });
  return 0;
}
