/*
 * Turns the binary tile-set file into text lines, turns such lines into a flat list whose index is
 * the texture id, and checks ids against that list. TextureBinLines pulls the bytes through one
 * BinCursor, so the order of its reads is the file's layout. LoadTextureList has to fill the list
 * before ids are checked; RequireTexture then stops on a bad id, while ReportTextureUse goes over
 * a whole grid and only logs.
 */
#include "terrain_files/texture_list.h"

#include <algorithm>

#include "core/errors.h"
#include "core/file_io.h"
#include "terrain_files/level_files.h"

namespace tessaret {

namespace {

// Reads texture.bin front to back; a read past the end names what the
// counts promised and where the file ended.
class BinCursor {
 public:
  // Keeps references only, so the bytes and the name must outlive the cursor.
  BinCursor(const std::vector<uint8_t>& bytes, const std::string& name) : bytes_(bytes), name_(name) {}

  uint32_t u32(const std::string& what) { return GetU32(take(4, what)); }
  uint8_t u8(const std::string& what) { return *take(1, what); }
  float f32(const std::string& what) { return GetF32(take(4, what)); }
  const uint8_t* take(std::size_t n, const std::string& what) {
    // pos_ never passes the size, so the subtraction cannot wrap around.
    if (bytes_.size() - pos_ < n)
      throw FileError("read", name_,
                      "the file ends at byte " + IntToStr(static_cast<int64_t>(bytes_.size())) + " in " + what +
                          ", which its counts promise; the file is cut short or damaged");
    const uint8_t* p = bytes_.data() + pos_;
    pos_ += n;
    return p;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  const std::string& name_;
  std::size_t pos_ = 0;
};

// Zero bytes are skipped wherever they stand among the 20 and do not end the name: 'A', 0, 'B'
// gives "AB".
std::string TileName(const uint8_t* p) {
  std::string name;
  for (int i = 0; i < 20; ++i)
    if (p[i] != 0) name += static_cast<char>(p[i]);
  return name;
}

// One area (three floats) or line record (five floats): a tab, the type,
// then the floats, each after a blank.
std::string RecordLine(BinCursor& in, int floats, const std::string& what, NumberFormat fmt) {
  std::string line = "\t";
  line += IntToStr(in.u32(what));
  for (int i = 0; i < floats; ++i) {
    line += ' ';
    line += FormatGeneral(in.f32(what), fmt);
  }
  return line;
}

// Consumes 28 + 16 * areas + 24 * lines bytes: 2 areas and 1 line take 84. Both counts precede the
// records, and a read out of this order would misplace the rest of the file.
void AppendTile(BinCursor& in, std::vector<std::string>& out, const std::string& where, NumberFormat fmt) {
  const std::string name = TileName(in.take(20, "the name of " + where));
  const uint32_t areas = in.u32("the area count of " + where);
  const uint32_t lines = in.u32("the line count of " + where);
  out.push_back(name + " " + IntToStr(areas) + " " + IntToStr(lines));
  for (uint32_t a = 0; a < areas; ++a) out.push_back(RecordLine(in, 3, "area " + IntToStr(a) + " of " + where, fmt));
  for (uint32_t l = 0; l < lines; ++l) out.push_back(RecordLine(in, 5, "line " + IntToStr(l) + " of " + where, fmt));
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

std::vector<std::string> TextureBinLines(const std::vector<uint8_t>& bytes, const std::string& name,
                                         NumberFormat fmt) {
  BinCursor in(bytes, name);
  const uint32_t sets = in.u32("the set count");
  const uint32_t tiles = in.u32("the tile count");
  std::vector<std::string> out{"# Start data", "# Nsets " + IntToStr(sets) + " Tiles " + IntToStr(tiles)};
  for (uint32_t k = 0; k < sets; ++k) {
    const std::string set = "set " + IntToStr(k);
    const uint32_t count = in.u32("the tile count of " + set);
    const uint8_t type = in.u8("the terrain type of " + set);
    // BuildTextureList passes over this "#" line, the "SET" line and the tab-indented records; of
    // a set it uses only tile lines that begin with "H" and the "ENDSET".
    out.push_back("# Start Set " + IntToStr(k) + " has " + IntToStr(count) + " tiles, Terrain type " + IntToStr(type));
    out.push_back("SET " + IntToStr(type));
    for (uint32_t t = 0; t < count; ++t) AppendTile(in, out, "tile " + IntToStr(t) + " of " + set, fmt);
    out.push_back("ENDSET");
  }
  return out;
}

void TextureBinToText(const std::filesystem::path& binPath, const std::filesystem::path& textPath,
                      NumberFormat fmt) {
  const auto lines = TextureBinLines(ReadFileBytes(binPath), binPath.string(), fmt);
  WriteLines(textPath, lines);
}

std::vector<std::string> BuildTextureList(const std::vector<std::string>& lines) {
  std::vector<std::string> list;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (StartsWith(line, "END")) {
      // Rounds the length up to a multiple of 16: 3 gives 16, 16 stays 16, 17 gives 32. Sets of 3
      // and 2 tiles thus get ids 0-2 and 16-17; with nothing after the second END line the list
      // stops at 18 entries.
      const std::size_t m = (list.size() + 15) / 16 * 16;
      if (i + 1 < lines.size()) list.resize(m, kNotUsedEntry);
    } else if (StartsWith(line, "H")) {
      list.push_back(line);
    }
  }
  return list;
}

void LoadTextureList(TerrainTypes& types, const std::filesystem::path& textPath, Feedback& fb) {
  const auto lines = ReadLines(textPath);
  fb.log("texture.bin contains " + IntToStr(static_cast<int64_t>(lines.size())) + " lines");
  types.list = BuildTextureList(lines);
  fb.log("texture list has " + IntToStr(static_cast<int64_t>(types.list.size())) + " entries");
}

// The entry is a view into `list`, so it is valid only until that list is changed or freed.
TextureLookup LookupTexture(const std::vector<std::string>& list, uint32_t id) {
  if (id >= list.size()) return {TextureStatus::NonExistent, {}};
  if (list[id] == kNotUsedEntry) return {TextureStatus::Unused, {}};
  return {TextureStatus::Found, list[id]};
}

// A shorter entry is returned whole. "HCOST012 3 1" has the code "HCOST012" and the type word
// "HCOST".
std::string_view TileCode(std::string_view entry) { return entry.substr(0, 8); }
std::string_view TerrainTypeWord(std::string_view entry) { return entry.substr(0, 5); }
// Needs the sixth character too, which TerrainTypeWord cuts off.
bool IsCoast0Class(std::string_view entry) { return StartsWith(entry, "HCOST0"); }

std::string NonExistentTextureMessage(uint32_t id) {
  return "ERROR: L2 references to a non-existant texture in the texture.bin (" + IntToStr(id) + ")!";
}

std::string_view RequireTexture(const std::vector<std::string>& list, uint32_t id, Feedback& fb) {
  const TextureLookup found = LookupTexture(list, id);
  if (found.status == TextureStatus::Found) return found.entry;
  const std::string text =
      found.status == TextureStatus::NonExistent ? NonExistentTextureMessage(id) : kUnusedTextureMessage;
  fb.message(text, "");
  fb.log(text);
  throw SilentAbort();
}

void ReportTextureUse(const std::vector<std::string>& list, const TTextureGrid& grid, int side, Feedback& fb) {
  std::vector<bool> referenced(list.size(), false);
  const int w = std::min(side, grid.width()), h = std::min(side, grid.height());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t t = grid[x][y];
      // An id past the list must not reach referenced[t], which has one flag per entry.
      if (t >= list.size()) {
        fb.log(NonExistentTextureMessage(t));
        continue;
      }
      // Set for filler entries as well, so a filler id that a post uses is reported as an error
      // and not again as unused.
      referenced[t] = true;
      if (list[t] == kNotUsedEntry) fb.log("ERROR: L2 references to an unset texture in the texture.bin!");
    }
  }
  for (std::size_t j = 0; j < list.size(); ++j) {
    if (referenced[j]) continue;
    const std::string& e = list[j];
    // Cuts the two counts from a tile line when both have one digit: "HCOST012 3 1" loses " 3 1".
    // Filler is shown whole, and an entry under four characters becomes empty.
    const std::string shown = StartsWith(e, "<") ? e : e.substr(0, e.size() < 4 ? 0 : e.size() - 4);
    fb.log("unused: " + shown + "; " + IntToStr(static_cast<int64_t>(j)));
  }
}

void CheckL2TextureBin(const std::filesystem::path& levelPath, const std::filesystem::path& offsetPath,
                       const std::filesystem::path& textPath, TerrainTypes& types, MeshState& mesh, Feedback& fb) {
  constexpr int kSide = 1024;  // level 2 of the theater
  LoadTextureList(types, textPath, fb);
  fb.status("Loading terrain types...");
  types.grid = ReadLevelTextures(levelPath, offsetPath, kSide, fb);
  ReportTextureUse(types.list, types.grid, kSide, fb);
  types.grid.clear();
  // The elevation grid is released too; nothing may go on reading it as a
  // grid of the old size.
  mesh.grid.clear();
  // With size 0, RequireMesh makes the grid tools refuse to work until a mesh is loaded again.
  mesh.GridWidth = mesh.GridHeight = 0;
}

}  // namespace tessaret
