// Where the posts of the current 250 m mesh lie on the earth, for the
// GeoTIFF export: the projection the mesh was made with, described as
// what it is.
#pragma once

#include <string>

#include "core/mesh_state.h"
#include "gis/geo_raster.h"

namespace tessaret {

enum class MeshLayout {
  // Lambert azimuthal equal-area on the sphere of radius 6370997 m about a
  // centre; post (x, y) at ProjOriginX + 250 x, ProjOriginY - 250 y.
  Laea,
  // The 8192-post square of 2048 km whose rows are parallels of latitude,
  // each spanning the degrees of longitude that make it 2048 km long.
  Zar2aredoda,
  // No projection: posts 480 a degree of longitude and of latitude from a
  // north-west post, as "Create 250m" cuts them from the tiles.
  Geographic,
};

struct MeshGeoreference {
  MeshLayout layout = MeshLayout::Laea;
  double centreLon = -114;  // degrees: the projection centre, or the square's
  double centreLat = 39;
  double west = 0, north = 0;  // Geographic: longitude and latitude of post (0, 0)
};

// Records that the grid now in `mesh` was made in `layout` about a centre.
void RecordMeshMaking(MeshState& mesh, MeshLayout layout, double centreLon, double centreLat, std::string madeBy);
// The making recorded for the grid now in `mesh`; nullptr when none was, or
// the grid is no longer the one it describes.
const MeshMaking* MeshMakingOf(const MeshState& mesh);

// "laea", "zar2aredoda" or "geographic"; UsageError for any other text.
MeshLayout ParseMeshLayout(const std::string& text);

// The PROJ definition of the projection about (lon, lat).
std::string LaeaDefinition(double centreLon, double centreLat);

// The mesh's GridWidth x GridHeight posts as a one-band raster of metres
// (-32768 no data), rows from the north, posts at cell centres: an affine
// grid of 250 m cells for Laea, ground control points in WGS 84 for the
// zar2aredoda square (its rows are parallels, not straight lines of any
// projection), an affine grid of 1/480 degree in WGS 84 for Geographic.
// UsageError when no mesh is loaded.
GeoRaster MeshRaster(const MeshState& mesh, const MeshGeoreference& where);

}  // namespace tessaret
