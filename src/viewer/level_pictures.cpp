/*
 * Turns elevation posts into pictures and text: headerless raw bytes, JPEG or bitmap files, and a
 * tab-separated table. The drawing paths check the requested size with RequireGrid before indexing
 * the grid, then colour each post through ColourOf. The level loaders start in ReadForViewer,
 * which puts the level's extremes into the mesh, and those values then set the colour scale of the
 * level 2 and level 0 pictures. Level 1 is not drawn here but replaces the mesh's grid and is
 * handed to the viewer.
 */
#include "viewer/level_pictures.h"

#include <string>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/numbers.h"
#include "platform/bmp_file.h"
#include "platform/jpeg_file.h"
#include "terrain_files/level0_overlay.h"
#include "terrain_files/level_files.h"

namespace tessaret {

namespace {

constexpr Rgb kSeaLevel{60, 80, 100};  // the colour of 0 m

Rgb ColourOf(int32_t v, const ColourScale& s) { return ElevationColour(v, s.palette, s.lowest, s.highest); }

// Sizes equal to the grid's pass, and so does 0, which yields an empty picture or table. The
// callers index without further checks, so this has to run first.
void RequireGrid(const TSrtmGrid& grid, int width, int height) {
  if (width < 0 || height < 0 || width > grid.width() || height > grid.height())
    throw UsageError("the grid holds " + IntToStr(grid.width()) + " x " + IntToStr(grid.height()) +
                     " posts, fewer than the " + IntToStr(width) + " x " + IntToStr(height) + " to draw");
}

}  // namespace

std::vector<uint8_t> SrtmImageBytes(const TSrtmGrid& grid, int width, int height, SrtmImageForm form,
                                    const ViewState& view, const ColourScale& scale, Feedback& fb) {
  RequireGrid(grid, width, height);
  fb.log("DrawSrtmImage...");
  fb.log("BmpLine length: " + IntToStr(3 * int64_t{width}));
  fb.log("sizeof(BmpLine): " + IntToStr(3 * int64_t{width}));
  // White coast posts belong to the area form only; the level form never consults the overlay.
  const bool coastWhite = form == SrtmImageForm::Area && !view.srtmArea && view.overlay;
  std::vector<uint8_t> bytes;
  // The cast makes the product a size_t: 30000 x 30000 posts need 2,700,000,000 bytes, more than a
  // 32-bit int holds.
  bytes.reserve(3 * static_cast<std::size_t>(width) * height);
  fb.overall(height);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      Rgb c = ColourOf(grid[x][y], scale);
      // inside() comes before the lookup because the overlay may be smaller than the picture.
      if (coastWhite && x < 4096 && y < 4096 && view.OverlayGrid.inside(x, y) &&
          view.OverlayGrid[x][y] == kOverlayCoast)
        c = {255, 255, 255};
      // The area form recognises 0 m by its colour, not its value, so another elevation with that
      // same colour is written the same way. {60, 80, 100} blue first is 0x64 0x50 0x3C, so the
      // sea keeps its colour while other posts turn grey.
      if (form == SrtmImageForm::Level)
        bytes.insert(bytes.end(), {c.b, c.g, c.r});
      else if (c == kSeaLevel)
        bytes.insert(bytes.end(), {0x64, 0x50, 0x3C});
      else
        bytes.insert(bytes.end(), {c.b, c.b, c.b});
    }
    fb.overallPosition(height - y);
  }
  return bytes;
}

void DrawSrtmImage(const TSrtmGrid& grid, int width, int height, SrtmImageForm form, const ViewState& view,
                   const ColourScale& scale, const std::filesystem::path& path, Feedback& fb) {
  // The bytes are complete before the write starts, so a refused size leaves an existing file as
  // it was.
  WriteFileAtomic(path, SrtmImageBytes(grid, width, height, form, view, scale, fb));
}

// "x.L2" at size 1024 becomes "x.jpg" and "x.L0" at 4096 becomes "x.bmp". The dot stays because
// just two characters are cut; a shorter path is emptied instead of underflowing the length.
std::filesystem::path LxPicturePath(const std::filesystem::path& levelPath, int size) {
  std::string s = levelPath.string();
  s.resize(s.size() >= 2 ? s.size() - 2 : 0);
  return s + (size <= 2048 ? "jpg" : "bmp");
}

std::filesystem::path DrawLxImage(const TSrtmGrid& grid, int size, const std::filesystem::path& levelPath,
                                  const ColourScale& scale, Feedback& fb) {
  RequireGrid(grid, size, size);
  fb.log("DrawLxImage...");
  std::vector<uint8_t> rgb(3 * static_cast<std::size_t>(size) * size);
  fb.overall(size);
  for (int x = 0; x < size; ++x) {
    for (int y = 0; y < size; ++y) {
      const Rgb c = ColourOf(grid[x][y], scale);
      // The grid is indexed column first but the buffer is stored row by row: at size 1024, post
      // (2, 1) starts at byte 3 * (1024 + 2) = 3078.
      uint8_t* p = &rgb[3 * (static_cast<std::size_t>(y) * size + x)];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
    fb.overallPosition(x + 1);
  }
  const auto picture = LxPicturePath(levelPath, size);
  // This limit must match the one in LxPicturePath, or the extension would no longer fit the
  // format written.
  if (size <= 2048)
    WriteJpeg(picture, size, size, rgb, 90);
  else
    WriteBmp(picture, size, size, rgb);
  fb.overallPosition(0);
  return picture;
}

namespace {

struct LevelViewer {
  const char* name;  // "L2"
  int level, size;
};

// The extremes are stored after the read returns, so a read that throws leaves the mesh's old ones
// in place. RenderView takes its scale from the same two fields.
LevelElevations ReadForViewer(const std::filesystem::path& path, const LevelViewer& v, MeshState& mesh,
                              Feedback& fb) {
  fb.log(std::string("Load") + v.name + "File(" + path.string() + ")...");
  fb.log(std::string("Reading ") + v.name + " file...");
  LevelElevations read = ReadLevelElevations(path, v.level, v.size, fb);
  mesh.HighestElevation = read.highest;
  mesh.LowestElevation = read.lowest;
  return read;
}

}  // namespace

void LoadL2File(const std::filesystem::path& level, MeshState& mesh, const Palette& palette, ViewerHooks& viewer,
                Feedback& fb) {
  LevelElevations read = ReadForViewer(level, {"L2", 2, 1024}, mesh, fb);
  const auto picture = DrawLxImage(read.grid, 1024, level, {palette, mesh.LowestElevation, mesh.HighestElevation}, fb);
  // The picture has been written by now, so the elevations are dropped before it is shown.
  read.grid.clear();
  viewer.showPicture(picture);
  fb.stagePosition(0);
}

void LoadL1File(const std::filesystem::path& level, MeshState& mesh, ViewState& view, ViewerHooks& viewer,
                Feedback& fb) {
  LevelElevations read = ReadForViewer(level, {"L1", 1, 2048}, mesh, fb);
  mesh.grid = std::move(read.grid);
  // The sizes must follow the new grid before the redraw, since the renderer limits posts by them.
  mesh.GridWidth = mesh.GridHeight = 2048;
  view.initialized = true;
  // Zero offsets put post (0, 0) in the top left pixel.
  view.offsetX = view.offsetY = 0;
  view.timerEnabled = true;
  viewer.render(mesh);
  fb.stagePosition(0);
}

void LoadL0File(const std::filesystem::path& level, MeshState& mesh, const ViewState& view, const Palette& palette,
                const std::filesystem::path& rawPicture, Feedback& fb) {
  LevelElevations read = ReadForViewer(level, {"L0", 0, 4096}, mesh, fb);
  // The view is passed on only because the signature asks for it; the level form ignores its
  // overlay settings.
  DrawSrtmImage(read.grid, 4096, 4096, SrtmImageForm::Level, view,
                {palette, mesh.LowestElevation, mesh.HighestElevation}, rawPicture, fb);
  fb.stagePosition(0);
}

void WriteGridTable(const MeshState& mesh, const std::filesystem::path& path, Feedback& fb) {
  RequireGrid(mesh.grid, mesh.GridWidth, mesh.GridHeight);
  std::string text;
  fb.overall(mesh.GridHeight);
  for (int y = 0; y < mesh.GridHeight; ++y) {
    for (int x = 0; x < mesh.GridWidth; ++x) {
      // The tab precedes each cell but the first, so a line has no trailing tab: 5 and 7 give "5",
      // tab, "7", CR LF.
      if (x) text += '\t';
      text += IntToStr(mesh.grid[x][y]);
    }
    text += "\r\n";
    fb.overallPosition(y + 1);
  }
  WriteFileAtomic(path, text);
}

}  // namespace tessaret
