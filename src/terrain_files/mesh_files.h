// The 250 m mesh files: the sized mesh "theater\theater.250", the unsized
// "theater\terrain.dat" (feet), the installer's "terrain\terrain.dat", the
// selection files, the interpolation exchange files and the mirror export.
//
// Every path is relative to ExeDir and goes through Paths::native. Writers
// replace their file atomically; readers read the whole file and check its
// header against its size before they allocate.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/feedback.h"
#include "core/grids.h"
#include "core/mesh_state.h"
#include "core/paths.h"
#include "core/viewer_hooks.h"

namespace tessaret {

// Which of the two forms SaveMesh250 writes.
enum class MeshForm {
  WithSize,     // "theater\theater.250": 32-byte header, metres
  WithoutSize,  // "theater\terrain.dat": body only, feet
};

// The 32-byte header of the sized mesh and selection files.
struct MeshHeader {
  int32_t width = 0;
  int32_t height = 0;
  double ProjOriginX = 0;
  double ProjOriginY = 0;
  int32_t TheaterCenterPosX = 0;
  int32_t TheaterCenterPosY = 0;
};
inline constexpr int kMeshHeaderSize = 32;

// Windows-style names below ExeDir.
inline constexpr const char* kTheater250File = "theater\\theater.250";
inline constexpr const char* kTheaterTerrainDatFile = "theater\\terrain.dat";
inline constexpr const char* kInstallerTerrainFile = "terrain\\terrain.dat";
std::string SelectionFile(int selectionSize);           // "theater\selection128.250" / "...64.250"
std::string InterpolationExportFile(int selectionSize);  // "theater\interpolateme128.bin" / "...64.bin"
std::string InterpolationHeaderFile(int selectionSize);  // the same with ".hdr"
std::string InterpolatedFile(int selectionSize);         // "theater\interpolated128.bin" / "...64.bin"

// Selection size by the "128" box: 8192 when checked, else 4096.
inline int SelectionSize(bool size128) { return size128 ? 8192 : 4096; }

// The value a post of `metres` gets in "terrain.dat" before it is stored in
// 16 bits: round(v / 0.3048) in extended precision.
int64_t MetresToFeetValue(int16_t metres);

// --- Writers ---------------------------------------------------------------

// Writes `width` x `height` posts of `grid` in the chosen form; the header
// fields other than the size come from `state`. Logs "SaveMesh250...",
// "aWidth ", "aHeight " and one "elevation ... exceeds 30000 at x,y" line per
// post above 30000. UsageError (nothing written) when the size exceeds the grid.
// In feet a void (-32768) stays -32768, never a height; a closing line gives
// the number of voids written when there are any.
void SaveMesh250(const TSrtmGrid& grid, int32_t width, int32_t height, MeshForm form, const MeshState& state,
                 const Paths& paths, Feedback& fb);
// The same for the current grid, GridWidth x GridHeight.
void SaveMesh250(const MeshState& mesh, MeshForm form, const Paths& paths, Feedback& fb);

// Save 250m and Save terrain.dat: SaveMesh250 of the current grid and the
// closing log line.
void Save250m(const MeshState& mesh, const Paths& paths, Feedback& fb);
void SaveTerrainDat(const MeshState& mesh, const Paths& paths, Feedback& fb);

// Writes the installer's "terrain\terrain.dat": the short header (width,
// height) then the body in feet as SaveMesh250 converts it. The installer
// reads a square mesh, so a width that differs from the height is refused;
// so is a mesh with voids, which the installer would take for heights.
void SaveInstallerTerrain(const MeshState& mesh, const Paths& paths, Feedback& fb);

// Save selection: the N x N window around the theater centre, with values
// -499 ... -1 cleared to 0 in memory too. UsageError naming the centre and
// the allowed range when the window does not lie inside the grid.
void SaveSelection(MeshState& mesh, int selectionSize, const Paths& paths, Feedback& fb);

// Save for interpolation: posts [0..N-1][0..N-1] with -29999 ... -1 cleared
// to 0 in memory; voids and values above 15000 written as -9999; the ".hdr"
// text beside it.
void SaveForInterpolation(MeshState& mesh, int selectionSize, const Paths& paths, Feedback& fb);

// --- Readers ---------------------------------------------------------------

// The check boxes that the loaders read.
struct MeshLoadOptions {
  bool upsideDown = false;         // "upside down" (CB_upsidedown)
  std::string mirrorName = "N40";  // ED_name: the mirror export is ExeDir + name + ".SRTM"
};

// Load projected (LoadDxMesh250 of "theater\theater.250"): GridWidth and
// GridHeight one less than stored, centre set to 0, values unchanged.
// `buildOverlay` (CB_overlay checked) runs right after "LoadDxMesh250...",
// before the mesh is read.
void LoadProjected(MeshState& mesh, const MeshLoadOptions& options, const Paths& paths, ViewerHooks& viewer,
                   Feedback& fb, const std::function<void()>& buildOverlay = {});
// Load 250m: as Load projected, centre kept, -29999 ... -1 set to 0, lowest computed.
void LoadMesh250(MeshState& mesh, const MeshLoadOptions& options, const Paths& paths, ViewerHooks& viewer,
                 Feedback& fb);
// Load selection of the given size: the full header is taken, -499 ... -1 set to 0.
void LoadSelection(MeshState& mesh, int selectionSize, const MeshLoadOptions& options, const Paths& paths,
                   ViewerHooks& viewer, Feedback& fb);
// Load interpolated: N x N posts, mirrored vertically, -7999 ... -1 set to 0.
void LoadInterpolated(MeshState& mesh, int selectionSize, const Paths& paths, ViewerHooks& viewer, Feedback& fb);

// --- Steps shared by the loaders --------------------------------------------

// The statistics pass over x = 0..w-1 (outer), y = 0..h-1 (inner): sets
// mesh.HighestElevation from `initialHighest` (with the "> 10000 at" lines),
// and, when `computeLowest`, mesh.LowestElevation from 0 down to the lowest
// value other than -32768. Logs "highestElevation: ... lowestElevation: ...".
void ElevationStatistics(MeshState& mesh, int32_t w, int32_t h, int16_t initialHighest, bool computeLowest,
                         Feedback& fb);

// Exchanges rows h/2-1-k and h/2+1+k over the width w while h/2+1+k <= h-1.
void UpsideDownRows(TSrtmGrid& grid, int32_t w, int32_t h);
// The upside-down step: UpsideDownRows, then the mirror export of w x h posts
// to ExeDir + name + ".SRTM".
void UpsideDownStep(MeshState& mesh, int32_t w, int32_t h, const MeshLoadOptions& options, const Paths& paths,
                    Feedback& fb);

}  // namespace tessaret
