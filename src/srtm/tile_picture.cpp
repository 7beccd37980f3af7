/*
 * Turns one elevation tile into a colour JPEG stored next to it. OpenHgtFile drives the steps: the
 * read fills a grid and leaves the highest and lowest elevation in the mesh state, and the drawing
 * takes its colour range from those two fields, so the read has to come first.
 */
#include "srtm/tile_picture.h"

#include "core/numbers.h"
#include "platform/jpeg_file.h"
#include "srtm/srtm3_file.h"

namespace tessaret {

TSrtmGrid ReadTileAsPicture(MeshState& mesh, const std::filesystem::path& tile, Feedback& fb) {
  TSrtmGrid grid;
  ReadHgtSamples(tile, grid, 128, [&](std::size_t got, const HgtTileReader&) {
    fb.log("AmtTransferred: " + IntToStr(static_cast<int64_t>(got)));
  });
  // A void first sample leaves highest at -32768, which the first valid post raises, but lowest
  // restarts at 0: valid posts from 200 to 900 then give 900 and 0.
  int16_t highest = grid[0][0], lowest = grid[0][0];
  if (lowest == kVoid) {
    lowest = 0;
    fb.log("LOWEST ELEVATION MIGHT BE INACCURATE!");
  }
  for (int r = 0; r < kHgtSize; ++r)
    for (int c = 0; c < kHgtSize; ++c) {
      const int16_t v = grid[c][r];
      if (v == kVoid) continue;
      if (v > highest) highest = v;
      if (v < lowest) lowest = v;
    }
  mesh.HighestElevation = highest;
  mesh.LowestElevation = lowest;
  fb.log("highest: " + IntToStr(highest) + " lowest: " + IntToStr(lowest));
  return grid;
}

std::vector<uint8_t> DrawTileImage(const TSrtmGrid& grid, const Palette& palette, int lowest, int highest,
                                   Feedback& fb) {
  fb.log("DrawSrtmImage...");
  const int w = grid.width(), h = grid.height();
  std::vector<uint8_t> rgb(3 * static_cast<std::size_t>(w) * h);
  fb.overall(w - 1);
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) {
      const Rgb c = ElevationColour(grid[x][y], palette, lowest, highest);
      // The buffer runs row by row while the grid is indexed column first; at width 1201, pixel
      // (2, 1) starts at byte 3 * (1201 + 2) = 3609.
      uint8_t* p = &rgb[3 * (static_cast<std::size_t>(y) * w + x)];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
    fb.overallPosition(x);
  }
  return rgb;
}

std::filesystem::path TilePicturePath(const std::filesystem::path& tile) {
  std::string s = tile.string();
  // The size is unsigned, so subtracting 3 from a shorter path would wrap; such a path becomes
  // just "jpg".
  s.resize(s.size() >= 3 ? s.size() - 3 : 0);
  return s + "jpg";
}

std::filesystem::path OpenHgtFile(MeshState& mesh, const std::filesystem::path& tile, const Palette& palette,
                                  Feedback& fb) {
  const TSrtmGrid grid = ReadTileAsPicture(mesh, tile, fb);
  const auto rgb = DrawTileImage(grid, palette, mesh.LowestElevation, mesh.HighestElevation, fb);
  const auto picture = TilePicturePath(tile);
  WriteJpeg(picture, grid.width(), grid.height(), rgb, 90);
  return picture;
}

}  // namespace tessaret
