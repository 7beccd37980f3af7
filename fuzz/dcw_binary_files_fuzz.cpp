// The binary files of the vector data: ".db" files of plain lines and of
// populated-place lines and areas (with their joining into city polygons),
// the world line file "coast.line" (with its joining into "coast.poly") and
// "coast.poly" itself. The first input byte picks the reader.
#include "core/null_feedback.h"
#include "dcw/coast_line_file.h"
#include "dcw/db_files.h"
#include "dcw/lines_to_polygons.h"
#include "fuzz_input.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const uint8_t which = in.byte() % 4;
  const auto dir = fuzz::FreshFolder();
  fuzz::WriteFile(dir / "in", in.rest());
  NullFeedback fb;
  switch (which) {
    case 0:
      fuzz::Expect([&] { ReadPlainLineDb(dir / "in"); });
      break;
    case 1:
      fuzz::Expect([&] { CityLinesToPolygons(dir / "in", dir / "out", fb); });
      break;
    case 2:
      fuzz::Expect([&] { LinesToPolygons(dir / "in", dir / "out", fb); });
      break;
    default:
      fuzz::Expect([&] { ReadPolygonFile(dir / "in"); });
  }
  return 0;
}
