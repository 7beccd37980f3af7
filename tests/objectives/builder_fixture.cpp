/*
 * Writes the state a test holds in memory as files below a temporary directory. The constructor
 * fills the textures with grass and sets the paths. A test then edits the public grids and record
 * lists, and write() turns them into files, so an edit made after write() stays out of the files
 * until it is called again. Damage to a finished file has to come after write(), which would
 * replace it.
 */
#include "objectives/builder_fixture.h"

#include "objectives/objective_tiles.h"

#include <map>

#include "core/file_io.h"
#include "terrain_files/level_files.h"

namespace tessaret::testing {

namespace {

// A level file whose segments hold the given texture ids, identical
// segments stored once, and its offset file.
void WriteLevel2(const TTextureGrid& grid, const std::filesystem::path& level, const std::filesystem::path& offsets) {
  const TTextureGrid f = ToFileOrder(grid);
  const int s = f.width() / kSegmentSide;
  std::vector<uint8_t> levelBytes, offsetBytes;
  std::map<std::string, uint32_t> stored;  // segment bytes -> offset
  for (int i = 0; i < s * s; ++i) {
    std::vector<uint8_t> segment(kSegmentBytes, 0);
    const int r0 = (i / s) * kSegmentSide, c0 = (i % s) * kSegmentSide;
    for (int j = 0; j < kSegmentPosts; ++j)
      PutPostRecord(&segment[size_t(j) * kPostRecordSize], {f[r0 + j / kSegmentSide][c0 + j % kSegmentSide], 0, 0, 0, 0});
    // The size before the append is the offset the new segment will get. For a repeated segment
    // emplace keeps the first offset and adds nothing, so an all-grass grid gives one stored
    // segment and s * s offsets of 0.
    auto [it, added] = stored.emplace(std::string(segment.begin(), segment.end()), uint32_t(levelBytes.size()));
    if (added) levelBytes.insert(levelBytes.end(), segment.begin(), segment.end());
    uint8_t entry[4];
    PutU32(entry, it->second);
    offsetBytes.insert(offsetBytes.end(), entry, entry + 4);
  }
  WriteBytes(level, levelBytes);
  WriteBytes(offsets, offsetBytes);
}

std::vector<uint8_t> Join(const std::vector<std::vector<uint8_t>>& records) {
  std::vector<uint8_t> out;
  for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
  return out;
}

void WriteList(const std::filesystem::path& p, const std::string& what, int lines) {
  std::vector<std::string> l{what + " header"};
  for (int k = 0; k < lines; ++k) l.push_back(what + " source " + std::to_string(k));
  WriteLines(p, l);
}

}  // namespace

BuilderTheater::BuilderTheater() : textures(kBuilderSide, kBuilderSide, kGrass) {
  // ExeDir ends in a separator and F4Dir does not; the paths joined in write() rely on both forms.
  paths.ExeDir = (dir_.path() / "installer").string() + "/";
  paths.F4Dir = (dir_.path() / "game").string();
  paths.deriveTheaterPaths();
}

std::filesystem::path BuilderTheater::objectivesFile(const std::string& name) const {
  return paths.native(paths.ExeDir + "objectives\\" + name);
}

std::vector<std::string> BuilderTheater::lines(const std::string& objectivesName) const {
  return ReadLines(objectivesFile(objectivesName));
}

void BuilderTheater::write(int sourceLines) {
  // Level 2 is the one level with real content. The others get a single byte and one zero offset,
  // enough for the files to exist.
  for (int k = 0; k < 6; ++k) {
    if (k == 2) continue;
    WriteBytes(paths.native(paths.TerrainDir + "THEATER.L" + std::to_string(k)), {0});
    WriteBytes(paths.native(paths.TerrainDir + "THEATER.O" + std::to_string(k)), {0, 0, 0, 0});
  }
  WriteLevel2(textures, paths.native(paths.TerrainDir + "THEATER.L2"), paths.native(paths.TerrainDir + "THEATER.O2"));
  WriteBytes(paths.native(paths.ExeDir + "terrain\\terrain.datx"), {0});
  // The order of the names gives the texture ids and has to match FixtureTile: HCITYE81 stands
  // fourth, which is kCityE81 = 3.
  WriteLines(paths.native(paths.ExeDir + "terrain\\korea.bid"),
             {"# Start data", "SET 0", "HGRAS001 1 1", "HCITY83A 1 1", "HCITY801 1 1", "HCITYE81 1 1", "HBASE123 1 1",
              "HFORR204 1 1", "HFORR28E 1 1", "ENDSET"});
  WriteBytes(paths.native(paths.F4Dir + "\\terrdata\\objects\\FALCON4TREE.OCD"), gameClasses.ocd);
  WriteBytes(paths.native(paths.F4Dir + "\\terrdata\\objects\\FALCON4TREE.FED"), gameClasses.fed);
  WriteBytes(objectivesFile("of-objectives.xy"), Join(locations));
  WriteBytes(objectivesFile("of-objectives.regions"), Join(regions));
  for (const char* name : {"Falcon4_OCD_src.csv", "Falcon4_FED_src.csv", "Falcon4_CT_src.csv",
                           "Falcon4TREE_OCD_src.csv", "Falcon4TREE_FED_src.csv"})
    WriteList(objectivesFile(name), name, sourceLines);
}

}  // namespace tessaret::testing
