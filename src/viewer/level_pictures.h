// The viewer's pictures: the raw RGB pictures of the current grid and of a
// level 0, the JPEG or bitmap picture of a level, the level viewers, and
// the grid as a text table.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/feedback.h"
#include "core/mesh_state.h"
#include "core/view_state.h"
#include "core/viewer_hooks.h"
#include "viewer/elevation_colour.h"

namespace tessaret {

inline constexpr const char* kAreaImageName = "xSrtmAreaImage.raw";
inline constexpr const char* kLevelImageName = "LxImage.raw";

enum class SrtmImageForm {
  Area,   // "Save image": the colour 0 m as bytes 0x64 0x50 0x3C, any other as three copies of its blue
  Level,  // the level-0 viewer: blue, green, red
};

// The colour scale a picture uses.
struct ColourScale {
  const Palette& palette;
  int32_t lowest, highest;
};

// DrawSrtmImage: width x height posts of `grid`, 3 bytes a post, no header,
// rows from height - 1 down to 0, each from column 0. In the area form a
// post of the 4096 square whose OverlayGrid value is -20000 is white when
// the overlay is on and CHB_srtmarea is off. Logs "DrawSrtmImage...",
// "BmpLine length: " and "sizeof(BmpLine): " (3 x width); the overall bar
// counts rows. UsageError when the grid is smaller than width x height.
std::vector<uint8_t> SrtmImageBytes(const TSrtmGrid& grid, int width, int height, SrtmImageForm form,
                                    const ViewState& view, const ColourScale& scale, Feedback& fb);
// The same written (atomically) to `path`.
void DrawSrtmImage(const TSrtmGrid& grid, int width, int height, SrtmImageForm form, const ViewState& view,
                   const ColourScale& scale, const std::filesystem::path& path, Feedback& fb);

// The picture of a level: levelPath with its last two characters replaced
// by "jpg" (size up to 2048) or "bmp".
std::filesystem::path LxPicturePath(const std::filesystem::path& levelPath, int size);
// DrawLxImage: size x size pixels, pixel (x, y) the colour of grid[x][y]
// (file row 0 of the level at the bottom); a JPEG of quality 90 up to 2048,
// a 24-bit bitmap above. Logs "DrawLxImage..."; the overall bar counts
// columns and ends at 0. Returns the picture's path.
std::filesystem::path DrawLxImage(const TSrtmGrid& grid, int size, const std::filesystem::path& levelPath,
                                  const ColourScale& scale, Feedback& fb);

// The level viewers ("Open .L2", "Open .L1", "Open .L0"): read the level's
// elevations with their statistics (which become HighestElevation and
// LowestElevation), then level 2 is drawn as its picture (shown in the
// header picture), level 1 becomes the current grid (2048 x 2048) and is
// shown in the viewer, level 0 is written as `rawPicture` in the level form.
// The stage bar ends at 0.
void LoadL2File(const std::filesystem::path& level, MeshState& mesh, const Palette& palette, ViewerHooks& viewer,
                Feedback& fb);
void LoadL1File(const std::filesystem::path& level, MeshState& mesh, ViewState& view, ViewerHooks& viewer,
                Feedback& fb);
void LoadL0File(const std::filesystem::path& level, MeshState& mesh, const ViewState& view, const Palette& palette,
                const std::filesystem::path& rawPicture, Feedback& fb);

// "Load grid": the current grid as a text table, cell (column x, row y)
// the decimal G[x][y]: one line per row, cells separated by tabs, CR LF
// after every line. The overall bar counts rows.
void WriteGridTable(const MeshState& mesh, const std::filesystem::path& path, Feedback& fb);

}  // namespace tessaret
