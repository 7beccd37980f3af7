// The terrain check's readers: a theater of 512 posts whose offset file of
// one level comes from the input (the rest plain, zero records), and the
// objective files, class data and tile-set file of the checks taken from
// the input and run on a plain theater.
#include <memory>

#include "core/null_feedback.h"
#include "fuzz_input.h"
#include "integration/objective_relocation.h"
#include "terrain_check/objective_check.h"
#include "terrain_check/theater_view.h"
#include "terrain_check/water_check.h"
#include "terrain_files/level_files.h"
#include "terrain_files/texture_list.h"

using namespace tessaret;

namespace {

// Level k has kN0 >> k posts a side, so level 5, the last one, is still 16 posts wide.
constexpr int kN0 = 512;

// The plain theater's files, written once: segments in order, every record 0.
const std::filesystem::path& PlainTheater() {
  // The static runs this lambda on the first call and keeps the path for later ones. The process
  // id in the name keeps fuzzers running side by side out of each other's files.
  static const std::filesystem::path dir = [] {
    const auto d = std::filesystem::temp_directory_path() / ("tessaret-fuzz-theater-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    for (int k = 0; k < 6; ++k) {
      const int s = (kN0 >> k) / kSegmentSide;
      std::vector<uint8_t> offsets;
      // Segment i starts at i * kSegmentBytes, stored as four bytes with the lowest first: an
      // offset of 0x1200 becomes 00 12 00 00.
      for (int i = 0; i < s * s; ++i)
        for (int b = 0; b < 4; ++b) offsets.push_back(uint8_t(uint32_t(i * kSegmentBytes) >> (8 * b)));
      fuzz::WriteFile(d / ("THEATER.O" + std::to_string(k)), offsets);
      // The vector starts out as zeros and has room for the s * s segments that the offsets point
      // at.
      fuzz::WriteFile(d / ("THEATER.L" + std::to_string(k)), std::vector<uint8_t>(std::size_t(s) * s * kSegmentBytes));
    }
    return d;
  }();
  return dir;
}

Paths TheaterPaths(const std::filesystem::path& terrain) {
  Paths p;
  p.TerrainDir = terrain.string() + "/";
  p.ExeDir = terrain.string() + "/";
  return p;
}

const TheaterView& PlainView() {
  static const TheaterView view = ReadTheaterView(TheaterPaths(PlainTheater()), false, 1);
  return view;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const int level = in.byte() % 6;
  const bool skipFlat = in.byte() & 1;
  const auto offsets = in.part();
  const auto dir = fuzz::FreshFolder();
  for (int k = 0; k < 6; ++k) {
    const std::string l = "THEATER.L" + std::to_string(k), o = "THEATER.O" + std::to_string(k);
    std::filesystem::create_symlink(PlainTheater() / l, dir / l);
    // The chosen level gets a file of its own instead of a link, since writing through a link
    // could change the plain theater that later inputs share.
    if (k == level) fuzz::WriteFile(dir / o, offsets);
    else std::filesystem::create_symlink(PlainTheater() / o, dir / o);
  }
  fuzz::Expect([&] { ReadTheaterView(TheaterPaths(dir), skipFlat, 1); });

  NullFeedback fb;
  ObjectiveInputs objectives;
  // The part is taken before the parser runs, so a refused class file still uses up its bytes and
  // the fields below keep their places in the input.
  fuzz::Expect([&] { ParseClassFile(in.part(), "falcon4.ocd", objectives.classes, fb); });
  objectives.classes.featureBytes = in.part();
  objectives.locations = in.part();
  objectives.locationPath = "objectives.xy";
  objectives.regionPath = "objectives.regions";
  std::vector<std::string> list;
  // A refused texture.bin leaves `list` empty, and the checks below then run with that.
  fuzz::Expect([&] { list = BuildTextureList(TextureBinLines(in.part(), "texture.bin")); });
  objectives.regions = in.rest();
  const TheaterView& view = PlainView();
  CheckMarks marks(view.n0, 1);
  // This call stands outside Expect, so an exception from it ends the fuzz run.
  const WaterMap water = MapWater(view.textures, list, view.n0);
  fuzz::Expect([&] { CheckWater(view, water, list, marks, 1); });
  fuzz::Expect([&] { CheckObjectives(view, objectives, list, true, nullptr, marks); });
  const WaterPostBits waterPosts(water);
  fuzz::Expect([&] { CheckObjectives(view, objectives, list, true, &waterPosts, marks); });
  return 0;
}
