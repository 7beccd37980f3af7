// Boxes of whole-degree tiles and the tile files that fill them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/feedback.h"
#include "core/grids.h"
#include "core/mesh_state.h"
#include "core/paths.h"
#include "core/viewer_hooks.h"

namespace tessaret {

// A box of tiles in whole degrees; tiles are named by their south-west
// corner, so the box covers latitudes south .. north + 1 and longitudes
// west .. east + 1.
struct AreaBox {
  int west = -129;
  int east = -100;
  int north = 43;
  int south = 34;
  int widthTiles() const { return (east > west ? east - west : west - east) + 1; }
  int heightTiles() const { return (north > south ? north - south : south - north) + 1; }
};
// UsageError unless west <= east and south <= north, within -180..179 and
// -90..89.
void CheckAreaBox(const AreaBox& box);

// A bound written the older way, a hemisphere letter then digits ("W129",
// "N43"): the digits after the letter (three for a longitude, two for a
// latitude) and the letter. ConversionError for digits that are not a number.
struct LetterBound {
  char letter = 'N';
  int value = 0;  // as written, without sign
  int degrees() const { return (letter == 'S' || letter == 'W') ? -value : value; }
};
LetterBound ParseLongitudeBound(const std::string& text);
LetterBound ParseLatitudeBound(const std::string& text);

// The four bounds of the older operations with the width and height in tiles
// as they count them: equal letters give |a - b| + 1, different letters
// (across the prime meridian or the equator) a + b + 1.
struct LetterBox {
  LetterBound left, right, upper, lower;
  int widthTiles() const;
  int heightTiles() const;
};
LetterBox ParseLetterBox(const std::string& left, const std::string& right, const std::string& upper,
                         const std::string& lower);

// "Open area": the grid of (1200 w + 1) x (1200 h + 1) posts gets every
// tile's posts (tiles later in the visiting order overwrite shared edges);
// missing tiles stay 0. Then the statistics and AfterMeshLoaded.
void OpenArea(MeshState& mesh, const LetterBox& box, const Paths& paths, ViewerHooks& viewer, Feedback& fb);

// UsageError when a grid of width x height posts would be larger than the
// program allows itself to allocate (about 2 GiB of 16-bit posts).
void CheckGridSize(int64_t width, int64_t height, const std::string& what);

}  // namespace tessaret
