// e00 files as both converters read them: the tdf lines with and without
// projection (a small tdf grid that must not be written outside), the world
// files of both kinds, and the byte-0 cleaning. A world file must stay
// readable: an ARC file gets whole arcs and a -1 after every group begun.
#include "core/null_feedback.h"
#include "dcw/coast_line_file.h"
#include "dcw/e00_clean.h"
#include "dcw/e00_tdf.h"
#include "dcw/e00_world.h"
#include "fuzz_input.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  const auto dir = fuzz::FreshFolder();
  fuzz::WriteFile(dir / "in.e00", bytes);
  NullFeedback fb;
  ParseE00ToTdf(dir / "in.e00", nullptr, fb);
  MeshState mesh;
  mesh.GridWidth = mesh.GridHeight = 64;
  mesh.TheaterCenterPosX = mesh.TheaterCenterPosY = 32;
  TTdfGrid marks(64, 64, 0);
  E00Projector projector({-114, 39, size % 2 == 1}, mesh, marks);
  ParseE00ToTdf(dir / "in.e00", &projector, fb);
  for (E00Section s : {E00Section::Arc, E00Section::Lab}) {
    E00WorldFile file = NewE00WorldFile(s, NumberFormat{'.'});
    ConvertE00ToLonLat(dir / "in.e00", file, fb);
    if (s == E00Section::Arc) {
      fuzz::WriteFile(dir / "coast.line", file.bytes.bytes());
      try {
        ReadLineFile(dir / "coast.line", fb);
      } catch (const FileError&) {
        __builtin_trap();  // the converter wrote a line file its reader refuses
      }
    }
  }
  fuzz::Expect([&] { CleanE00File(dir / "in.e00", fb); });
  return 0;
}
