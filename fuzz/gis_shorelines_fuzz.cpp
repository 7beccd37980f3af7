// Shoreline polygons of any vector file: the input's bytes as a GeoJSON
// file (GDAL parses it), imported as a GSHHS file with the level taken from
// the attribute "lvl". Bad input must end in one of the program's errors.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/errors.h"
#include "core/null_feedback.h"
#include "gis/shoreline_import.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  char dir[] = "/tmp/gis-fuzz-XXXXXX";
  if (!mkdtemp(dir)) return 0;
  const std::filesystem::path in = std::filesystem::path(dir) / "in.geojson";
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  Paths paths;
  NullFeedback fb;
  try {
    ImportShorelines({in.string(), "lvl", (std::filesystem::path(dir) / "out.b").string()}, paths, fb);
  } catch (const FileError&) {
  } catch (const UsageError&) {
  }
  std::filesystem::remove_all(dir);
  return 0;
}
