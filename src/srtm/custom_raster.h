// Conversions of large custom elevation rasters (16-bit little-endian, no
// header) into 250 m meshes with a short header, streamed row by row; short
// reads are reported as warnings and the conversion goes on.
#pragma once

#include <cstdint>
#include <string>

#include "core/feedback.h"
#include "core/mesh_state.h"
#include "core/paths.h"

namespace tessaret {

struct CustomMeshSettings {
  std::string source = "e:\\dem\\europe_LAMAZ_9_50-5_v2.bil";
  int32_t sourceWidth = 50447;
  int32_t sourceHeight = 46916;
  int32_t width250 = 20179;
  int32_t height250 = 18767;
  std::string output = "mesh.250";  // below ExeDir
};

// "Save custom 250 mesh": five source rows give two output rows (raster
// form, the last value of each output row 0) until at least height250 rows
// are written. GridWidth/GridHeight become the source size.
void SaveCustom250Mesh(MeshState& mesh, const CustomMeshSettings& settings, const Paths& paths, Feedback& fb);

// "Resample mesh.250": every second post of every second row of
// ExeDir + "mesh.250" into ExeDir + "mesh_resampled.250"; the output size is
// the input's div f (the step is 2 whatever f is).
void ResampleMesh250(MeshState& mesh, int f, const Paths& paths, Feedback& fb);

// "Create custom mesh": a file of zeros, 2 x (width x 1200) x (height x 1201)
// bytes, written in blocks of 72000.
void CreateCustomMesh(int customWidth, int customHeight, const std::string& path, const Paths& paths,
                      Feedback& fb);

// "Load custom matrix into grid": copies `matrix` into the custom mesh from
// byte yStart x width x 2402 + xStart x 2400 on, in blocks of 204802 bytes.
void LoadCustomMatrix(const std::string& matrix, int yStart, int customWidth, int xStart, const std::string& mesh,
                      const Paths& paths, Feedback& fb);

}  // namespace tessaret
