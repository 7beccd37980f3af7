/*
 * Sorts texture ids into city, surround and forest tiles. The code sets are spelled as prefix
 * groups, expanded into sorted vectors on first use and searched by binary search. TileKinds runs
 * these searches once for each list entry, so the passes over the grid need just an index into its
 * table. An id without a usable texture is reported when a tile asks for it, not when the table is
 * built.
 */
#include "objectives/builder_tiles.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "terrain_files/texture_list.h"

namespace tessaret {

namespace {

// Codes written as a prefix followed by each of its last characters.
using CodeGroup = std::pair<const char*, const char*>;

// Appends each character of the second string to the prefix: {"HCITYEE", "FC"} gives HCITYEEC and
// HCITYEEF. An empty second string means that the prefix is already a whole code. The sort is
// required by the binary search in Contains.
std::vector<std::string> Expand(std::initializer_list<CodeGroup> groups) {
  std::vector<std::string> codes;
  for (const auto& [prefix, lasts] : groups) {
    if (*lasts == '\0') codes.emplace_back(prefix);
    for (const char* c = lasts; *c; ++c) codes.push_back(std::string(prefix) + *c);
  }
  std::sort(codes.begin(), codes.end());
  return codes;
}

// The comparison works on string views, so a lookup builds no temporary string. It must order
// codes as the sort in Expand does.
bool Contains(const std::vector<std::string>& sorted, std::string_view code) {
  return std::binary_search(sorted.begin(), sorted.end(), code,
                            [](std::string_view a, std::string_view b) { return a < b; });
}

}  // namespace

const std::vector<std::string>& CityCodes() {
  static const std::vector<std::string> codes = Expand({
      {"HCOST798", ""}, {"HCOST794", ""}, {"HCOST791", ""}, {"HCOST668", ""}, {"HCOST661", ""},
      {"HCITY83", "AC35697BED"}, {"HCITY41", "8E97"}, {"HCITY43", "5AD7E93C6BF"}, {"HCITY81", "78E"},
      {"HCITYB2", "7AF5B"}, {"HCITYC2", "F7B5"}, {"HCITYEC", "FED"}, {"HCITYE8", "FBEC4A531"},
      {"HCITYEE", "FC"},
  });
  return codes;
}

// This set overlaps the city set: HCITYB2A, for one, is in both. The caller has to decide which
// kind wins.
const std::vector<std::string>& SurroundCodes() {
  static const std::vector<std::string> codes = Expand({
      {"HCOST79", "CE4D78123A56"}, {"HCOST66", "CE73146BDA529"}, {"HCOST68", "D4B6"}, {"HCOST67", "1076"},
      {"HCITY80", "8C4A1E53B26"}, {"HCITY84", "B6D4"}, {"HCITY32", "8142"}, {"HCITY30", "4AD238CE5BF6179"},
      {"HCITYB2", "8C4A231"}, {"HCITYEC", "8C4ED5A231"}, {"HCITYE8", "8C4A5231"}, {"HCITYEE", "8C4A5231D7"},
      {"HCITY40", "8C4A5231DBE7"}, {"HCITY44", "DB46"}, {"HCITYC2", "8C4A5231"},
  });
  return codes;
}

const std::vector<std::string>& ForestCodes() {
  static const std::vector<std::string> codes = Expand({
      {"HFORR20", "4AFDE79"}, {"HFORR2D", "C4FDE576"}, {"HFORR21", "89CD"}, {"HFORR2B", "CAF5BD3"},
      {"HFORR28E", ""}, {"HCOST2B", "679"}, {"HCOST25A", ""}, {"HCOST2F", "531"}, {"HCOST28", "F7BD"},
  });
  return codes;
}

bool IsCityCode(std::string_view code) { return Contains(CityCodes(), code); }
bool IsSurroundTile(std::string_view entry) {
  return Contains(SurroundCodes(), TileCode(entry)) || TerrainTypeWord(entry) == "HBASE";
}
bool IsForestCode(std::string_view code) { return Contains(ForestCodes(), code); }

// Entries that are not found keep found = false, which is what check() tests later. The list is
// held by reference and must outlive this object; the kinds are a snapshot, so later changes to
// the list do not show in them.
TileKinds::TileKinds(const std::vector<std::string>& list) : list_(list), kinds_(list.size()) {
  for (std::size_t id = 0; id < list.size(); ++id) {
    const auto found = LookupTexture(list, static_cast<uint32_t>(id));
    if (found.status != TextureStatus::Found) continue;
    const std::string_view code = TileCode(found.entry);
    kinds_[id] = {true, IsCityCode(code), IsSurroundTile(found.entry), IsForestCode(code)};
  }
}

const TileKinds::Kind& TileKinds::check(uint32_t id, Feedback& fb) const {
  // The return below relies on this call not coming back, since an id past the end has no element
  // in kinds_.
  if (id >= kinds_.size() || !kinds_[id].found) RequireTexture(list_, id, fb);  // reports and aborts
  return kinds_[id];
}

}  // namespace tessaret
