/*
 * Checks boxes and grid sizes, parses bounds given as a hemisphere letter with degrees, and opens
 * an area at 1200 posts per degree as the current mesh. Opening converts the lettered box to
 * signed degrees, checks the size before allocating, and fills a separate grid. Once that grid has
 * moved into the mesh, the statistics and the closing steps run on it, so they must stay after the
 * move.
 */
#include "srtm/tile_area.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "core/errors.h"
#include "core/numbers.h"
#include "srtm/binary_reader.h"
#include "srtm/srtm3_file.h"
#include "srtm/tile_placement.h"
#include "terrain_files/after_mesh_loaded.h"
#include "terrain_files/mesh_files.h"

namespace tessaret {

void CheckAreaBox(const AreaBox& box) {
  if (box.west > box.east)
    throw UsageError("the west bound " + std::to_string(box.west) + " lies east of the east bound " +
                     std::to_string(box.east) +
                     " (a box across the 180 degree meridian is not supported: make one box on each side of it)");
  if (box.south > box.north)
    throw UsageError("the south bound " + std::to_string(box.south) + " lies north of the north bound " +
                     std::to_string(box.north));
  // Bounds name tiles by their south-west corner, so the highest are 179 and 89: tile 179 itself
  // reaches to 180.
  if (box.west < -180 || box.east > 179 || box.south < -90 || box.north > 89)
    throw UsageError("the box " + std::to_string(box.west) + ".." + std::to_string(box.east) + " x " +
                     std::to_string(box.south) + ".." + std::to_string(box.north) +
                     " reaches beyond the tiles of the globe (longitudes -180..179, latitudes -90..89)");
}

void CheckGridSize(int64_t width, int64_t height, const std::string& what) {
  // 2^30 posts of 2 bytes make 2 GiB. At 1200 posts a degree, 27 x 27 tiles (32401 squared, about
  // 1.05 billion) pass and 28 x 28 (about 1.13 billion) do not.
  constexpr int64_t kMaxPosts = int64_t(1) << 30;
  // The sides are tested first, so that their product cannot overflow 64 bits.
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX || width * height > kMaxPosts)
    throw UsageError(what + " of " + std::to_string(width) + " x " + std::to_string(height) +
                     " posts is larger than the 2 GiB this program allocates for one grid; choose a smaller area");
}

namespace {

LetterBound ParseBound(const std::string& text, int digits, const char* letters) {
  LetterBound b;
  // The padding lets an empty text be indexed like any other; its NUL letter is then refused
  // below.
  const std::string t = text + std::string(digits + 1, '\0');
  b.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
  if (b.letter != letters[0] && b.letter != letters[1])
    throw UsageError("'" + text + "' is not a bound of the form " + std::string(1, letters[0]) +
                     std::string(digits, '9') + " or " + std::string(1, letters[1]) + std::string(digits, '9'));
  // Takes at most `digits` characters and stops at the first NUL, so the padding is not passed on.
  // Anything further is ignored: E0123 with 3 digits gives 12.
  b.value = StrToInt(std::string(t.c_str() + 1, std::min<std::size_t>(digits, std::strlen(t.c_str() + 1))));
  return b;
}

}  // namespace

LetterBound ParseLongitudeBound(const std::string& text) { return ParseBound(text, 3, "EW"); }
LetterBound ParseLatitudeBound(const std::string& text) { return ParseBound(text, 2, "NS"); }

// Both end tiles count: E5 to E8 is 3 + 1 = 4 tiles. Across the zero meridian the distances add
// up: W2 to E3 is 3 + 2 + 1 = 6.
int LetterBox::widthTiles() const {
  return left.letter == right.letter ? std::abs(right.value - left.value) + 1 : right.value + left.value + 1;
}
// Works like the width, across the equator: N50 to S1 is 50 + 1 + 1 = 52 tiles.
int LetterBox::heightTiles() const {
  return upper.letter == lower.letter ? std::abs(upper.value - lower.value) + 1 : upper.value + lower.value + 1;
}

LetterBox ParseLetterBox(const std::string& left, const std::string& right, const std::string& upper,
                         const std::string& lower) {
  return {ParseLongitudeBound(left), ParseLongitudeBound(right), ParseLatitudeBound(upper),
          ParseLatitudeBound(lower)};
}

void OpenArea(MeshState& mesh, const LetterBox& box, const Paths& paths, ViewerHooks& viewer, Feedback& fb) {
  fb.log("cleftBound: " + IntToStr(box.left.value));
  fb.log("crightBound: " + IntToStr(box.right.value));
  fb.log("cupperBound: " + IntToStr(box.upper.value));
  fb.log("clowerBound: " + IntToStr(box.lower.value));
  const AreaBox area = ToAreaBox(box);
  const int w = box.widthTiles(), h = box.heightTiles();
  fb.log("aWidth: " + IntToStr(w));
  fb.log("aHeight: " + IntToStr(h));
  fb.log("aWidthSrtm: " + IntToStr(1200 * w));
  fb.log("aHeightSrtm: " + IntToStr(1200 * h));
  // The LL factors make the products 64-bit, so a large box reaches the check without wrapping.
  CheckGridSize(1200LL * w + 1, 1200LL * h + 1, "the area grid");
  TileSearch tiles(paths, FlatBoxTilePaths(paths, area, TileRows::FromSouth));
  // Filled aside, so that a tile that cannot be read leaves the mesh in use.
  TSrtmGrid grid(1200 * w + 1, 1200 * h + 1, 0);
  PlaceAreaTiles(grid, area, tiles, paths, fb);
  mesh.grid = std::move(grid);
  // GridWidth and GridHeight leave out the grid's extra last column and row, while the statistics
  // below get the full grid size.
  mesh.GridWidth = 1200 * w;
  mesh.GridHeight = 1200 * h;
  ElevationStatistics(mesh, mesh.grid.width(), mesh.grid.height(), 0, true, fb);
  AfterMeshLoaded(mesh, viewer, fb);
  tiles.logSummary(fb);
}

}  // namespace tessaret
