/*
 * Finds the lowest shore height of each lake tile by tile, merges these heights into one ini, and
 * repairs tiles from it. The heights travel between the steps as text: LakeMinimaText writes what
 * ReadLakeMinima parses and MergeLakeMinima combines. Survey and repair both start from
 * FilledTile, so they work on the same void-filled samples. The merge belongs between them,
 * because a lake can reach over several tiles and needs one level in all of them.
 */
#include "worlddata/world_batch.h"

#include <algorithm>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/numbers.h"
#include "platform/ini_file.h"
#include "srtm/srtm3_file.h"
#include "worlddata/srtm3_sea_fix.h"
#include "worlddata/void_fill.h"

namespace tessaret {

namespace {

TSrtm3File FilledTile(const std::filesystem::path& path, Feedback& fb) {
  TSrtm3File tile;
  if (!ReadSrtm3File(path, tile, fb))
    throw UsageError(path.string() + ": the tile name gives no south-west corner (like N34E126.hgt); the tile is not used");
  FillVoids(tile.data);
  return tile;
}

}  // namespace

LakeMinima TileLakeElevations(const TGshhsFile& set, const std::filesystem::path& path, Feedback& fb) {
  return TileLakeSurvey(set, path, fb).minima;
}

TileLakes TileLakeSurvey(const TGshhsFile& set, const std::filesystem::path& path, Feedback& fb) {
  const TSrtm3File tile = FilledTile(path, fb);
  SeaFixTools tools;
  tools.set = &set;
  tools.fb = &fb;
  const TGshhsFile lakes = ReduceLakesToTile(tile, tools);
  TileLakes result;
  result.minima = LakeShoreMinima(tile, lakes, TileKind::Srtm3, nullptr);
  for (int k = 0; k < lakes.Count; ++k) result.ids.push_back(lakes.Polys[k].Id);
  // An Id may occur more than once in the reduced set. Sorting puts equal ones side by side, as
  // unique needs, and fixes the order: 7, 3, 7 becomes 3, 7.
  std::sort(result.ids.begin(), result.ids.end());
  result.ids.erase(std::unique(result.ids.begin(), result.ids.end()), result.ids.end());
  return result;
}

std::string LakeMinimaText(const LakeMinima& minima) {
  std::string text;
  for (const auto& [id, e] : minima) {
    text += '[';
    text += std::to_string(id);
    text += "]\r\nelevation=";
    text += std::to_string(e);
    text += "\r\n";
  }
  return text;
}

LakeMinima ReadLakeMinima(const std::filesystem::path& path) {
  const auto lines = ReadLines(path);
  LakeMinima minima;
  // The lake that the following elevation lines belong to; empty until the first section line.
  std::optional<int32_t> section;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    const auto fail = [&](const std::string& what) {
      throw FileError("read", path.string(), "line " + std::to_string(k + 1) + " \"" + line + "\": " + what);
    };
    if (line.empty()) continue;
    try {
      if (line.front() == '[') {
        if (line.size() < 3 || line.back() != ']') fail("a section line is \"[id]\"");
        // Cuts off both brackets: "[42]" has four characters, so the two from position 1 remain.
        // "[]" is refused above for its size.
        section = StrToInt(line.substr(1, line.size() - 2));
      } else if (line.rfind("elevation=", 0) == 0) {
        if (!section) fail("an elevation before the first lake section");
        const int e = StrToInt(line.substr(10));
        auto [it, fresh] = minima.emplace(*section, e);
        // A lake named twice in one file keeps its lower value, the same rule as the merge across
        // files.
        if (!fresh) it->second = std::min(it->second, e);
      } else {
        fail("expected \"[id]\" or \"elevation=\"");
      }
    } catch (const ConversionError& e) {
      // The conversion message alone does not say where it arose; fail adds the file, the line
      // number and the line's text.
      fail(e.what());
    }
  }
  return minima;
}

MergeCounts MergeLakeMinima(const std::vector<std::filesystem::path>& files, IniFile& ini, MergeMode mode) {
  // All files are read before the ini is touched, so a malformed one throws while the ini is still
  // unchanged.
  LakeMinima all;
  for (const auto& f : files)
    for (const auto& [id, e] : ReadLakeMinima(f)) {
      auto [it, fresh] = all.emplace(id, e);
      if (!fresh) it->second = std::min(it->second, e);
    }
  MergeCounts counts;
  counts.lakes = static_cast<int>(all.size());
  for (const auto& [id, e] : all) {
    const std::string section = std::to_string(id);
    // Raised only after the minimum over all files is known: -3 and 4 give -3, which is then
    // written as 1.
    const int level = std::max(e, 1);
    if (ini.sectionExists(section)) {
      // The stored level is compared as text, so under UpdateFromTiles an entry "07" differs from
      // "7" and is rewritten and counted.
      if (mode == MergeMode::KeepExisting || ini.readString(section, "elevation", "") == std::to_string(level)) continue;
      ++counts.changed;
    } else {
      ++counts.added;
    }
    ini.writeInteger(section, "elevation", level);
  }
  return counts;
}

int MergeLakeElevations(const std::vector<std::filesystem::path>& files, const std::filesystem::path& iniPath,
                        Feedback& fb, MergeMode mode) {
  IniFile ini = IniFile::Load(iniPath);
  const MergeCounts c = MergeLakeMinima(files, ini, mode);
  ini.save(iniPath);
  fb.log("merged " + std::to_string(files.size()) + " tiles: " + std::to_string(c.lakes) + " lakes, " +
         std::to_string(c.added) + " added to " + iniPath.string() +
         (mode == MergeMode::UpdateFromTiles ? ", " + std::to_string(c.changed) + " changed" : std::string()));
  return c.added + c.changed;
}

void FixSrtmTile(const TGshhsFile& set, const std::filesystem::path& iniPath, const std::filesystem::path& input,
                 const std::filesystem::path& output, Feedback& fb, int threads) {
  // The repair is complete in memory before the writer is called, so a tile that fails to load or
  // repair leaves the earlier output alone.
  WriteSrtm3File(output, RepairedSrtmTile(set, IniFile::Load(iniPath), input, fb, threads), fb);
}

// The ini is taken by value: FixLakes works on this call's own object, and callers on several
// threads can pass the same one.
TSrtm3File RepairedSrtmTile(const TGshhsFile& set, IniFile ini, const std::filesystem::path& input, Feedback& fb,
                            int threads) {
  TSrtm3File tile = FilledTile(input, fb);
  SeaFixTools tools;
  tools.set = &set;
  tools.fb = &fb;
  tools.threads = threads;
  FixLakes(tile, ini, std::nullopt, tools);
  FixSea(tile, tools);
  return tile;
}

}  // namespace tessaret
