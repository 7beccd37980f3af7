// The tile-set file "texture.bin", its text form, the texture list built
// from that text form, texture-id lookups and tile codes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/feedback.h"
#include "core/mesh_state.h"
#include "core/numbers.h"

namespace tessaret {

// The filler entry of positions that no tile takes.
inline constexpr const char* kNotUsedEntry = "<not used>";

// Reads "texture.bin" front to back and writes its text form to `textPath`
// (CR LF lines, floats in the general format of `fmt`), replacing it.
// FileError, and no text file written, when the file is missing or shorter
// than its counts promise.
void TextureBinToText(const std::filesystem::path& binPath, const std::filesystem::path& textPath,
                      NumberFormat fmt = {});
// The text form of texture.bin bytes; `name` is the path shown in errors.
std::vector<std::string> TextureBinLines(const std::vector<uint8_t>& bytes, const std::string& name,
                                         NumberFormat fmt = {});

// Builds the entries from the lines of a text form: tile lines ("H...")
// appended, each set padded with "<not used>" to a multiple of 16 at its
// "END..." line unless that is the last line.
std::vector<std::string> BuildTextureList(const std::vector<std::string>& lines);
// Loads a text form and makes it the texture list; logs "texture.bin
// contains N lines" and "texture list has N entries". FileError when the file
// cannot be read; the previous list then stays.
void LoadTextureList(TerrainTypes& types, const std::filesystem::path& textPath, Feedback& fb);

// The result of looking up one texture id.
enum class TextureStatus { Found, NonExistent, Unused };
struct TextureLookup {
  TextureStatus status = TextureStatus::NonExistent;
  std::string_view entry;  // the list entry when found
};
TextureLookup LookupTexture(const std::vector<std::string>& list, uint32_t id);

// Tile code (first eight characters) and terrain-type word (first five).
std::string_view TileCode(std::string_view entry);
std::string_view TerrainTypeWord(std::string_view entry);
// The "HCOST0" class, compared on its own by the terrain repair.
bool IsCoast0Class(std::string_view entry);

// The two failure texts of a lookup.
std::string NonExistentTextureMessage(uint32_t id);
inline constexpr const char* kUnusedTextureMessage = "ERROR: L2 references to an unused texture in the texture.bin!";

// The lookup as the Apply pipeline and the builders make it: on a
// non-existent or unused id shows the failure text in a message box, logs
// it and throws SilentAbort. Returns the entry.
std::string_view RequireTexture(const std::vector<std::string>& list, uint32_t id, Feedback& fb);

// The report of "Check L2 for unused textures in texture.bin" over a
// texture grid already read (first `side` x `side` posts, y outer, x inner):
// one error line per bad post, then "unused: <entry>; <index>" lines.
void ReportTextureUse(const std::vector<std::string>& list, const TTextureGrid& grid, int side, Feedback& fb);

// The whole check: loads the text list, reads the level-2 texture ids
// (1024 x 1024, grid order) into the texture grid, reports, then empties the
// texture grid and the current elevation grid.
void CheckL2TextureBin(const std::filesystem::path& levelPath, const std::filesystem::path& offsetPath,
                       const std::filesystem::path& textPath, TerrainTypes& types, MeshState& mesh, Feedback& fb);

}  // namespace tessaret
