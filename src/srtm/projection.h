// Projection of an area of SRTM tiles onto the flat 250 m theater grid with
// the Lambert azimuthal equal-area projection (sphere of radius 6370997 m):
// every source post, thinned to 480 per degree, is scattered into the
// nearest cell; where several land in one cell the last in column-major
// order wins, cells that none reaches stay void (-32768).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/feedback.h"
#include "core/grids.h"
#include "core/mesh_state.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/viewer_hooks.h"
#include "srtm/resampling.h"
#include "srtm/tile_area.h"

namespace tessaret {

class BackgroundTask;

constexpr double kEarthRadius = 6370997.0;
constexpr double kCellSize = 250.0;

// The projected bounds, metres, 0 until the first point is taken.
struct ProjectedBounds {
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  bool set = false;
  // Takes a point: the first one starts all four bounds, then they follow.
  // (A coordinate of exactly 0, on the centre's meridian or parallel, is a
  // point like any other.)
  void take(double x, double y);
};

// What the coast overlay is built from: a level-0 pair, its size by the
// "128" box, and whether the zar2aredoda layout (8193 rows) is wanted.
struct OverlayRequest {
  std::string levelPath, offsetPath;
  bool size128 = false;
  bool zar2aredodaLayout = false;
};
// Builds the overlay (`build`) and hands it to the viewer (`store`, which
// the projection thread calls on the owning thread). The projections use
// them when their "overlay" box is checked; without them no overlay is built.
struct OverlayBuilder {
  std::function<TSrtmGrid(const OverlayRequest&, Feedback&)> build;
  std::function<void(TSrtmGrid)> store;
  explicit operator bool() const { return build && store; }
};

// UsageError when the box cannot be projected about the centre (whole
// degrees): a centre off the globe, or a box that holds the point opposite
// the centre, where the projection has no single image.
void CheckProjectable(const AreaBox& box, int centreLon, int centreLat);

// Saves the whole log of the session so far, every line of fb.logHistory(),
// as ExeDir + "debug.txt" (after a failed store of the projection).
void SaveDebugLog(const Paths& paths, const Feedback& fb);

// The closing steps of AfterMeshLoaded without its "Rendering..." line.
void ShowProjectedMesh(MeshState& mesh, ViewerHooks& viewer);

struct ThreadProjectionSettings {
  int centreLon = -114;  // whole degrees (ED_center_lon)
  int centreLat = 39;    // ED_center_lat
  AreaBox box;           // ED_horizontal_left/right, ED_vertical_upper/lower
  bool overlay = false;  // CB_overlay
  bool size128 = false;  // CB_128
  std::string overlayLevel = "F:\\theater\\terrain\\theater.l0";
  std::string overlayOffsets = "F:\\theater\\terrain\\theater.O0";
  int threads = 0;  // worker threads for the scatter; 0: every core
  NumberFormat numbers;
  // "Project Area": full-resolution tiles (1200 posts a degree) placed from
  // the southern latitude upwards, voids filled before projecting.
  bool fullResolution = false;
  // How the cells are filled; Last is the scatter described above.
  Resampling resampling = Resampling::Last;
};

// The projection thread's work, on the calling thread: reads the tiles,
// projects them into mesh.grid and sets the mesh state; the viewer is
// called through `viewer` at the end (without the "Rendering..." line).
// UsageError, before anything is allocated, for a box off the globe, a box
// that cannot be projected about the centre, and a box none of whose tiles
// is found. After a failed store the whole log (fb.logHistory()) is saved
// as ExeDir + "debug.txt".
void ThreadProjection(MeshState& mesh, const ThreadProjectionSettings& settings, const Paths& paths,
                      const OverlayBuilder& overlay, ViewerHooks& viewer, Feedback& fb);

// "Project (low mem)": starts ThreadProjection on a worker thread below
// normal priority. The worker owns `mesh` until the task has finished; its
// log, progress and final redraw reach `owner` when the owner pumps the task.
std::shared_ptr<BackgroundTask> StartThreadProjection(MeshState& mesh, ThreadProjectionSettings settings,
                                                      Paths paths, OverlayBuilder overlay,
                                                      std::shared_ptr<ViewerHooks> viewer, Feedback& owner);

// The scatter of step "projecting...": for every area column i (outer) and
// row j, lon = west + i/480, lat = north + 1 - j/480, projected about the
// centre, stored at G[round((x - minX)/250)][round((maxY - y)/250)]. A store
// outside `grid` is logged (three lines) and `onStoreFailure` is called; the
// scatter goes on. Uses `threads` threads for the projection, the stores
// keep the sequential order.
struct ScatterInput {
  const TSrtmGrid* area = nullptr;
  int columns = 0, rows = 0;  // area posts projected: 480 x tiles each
  double west = 0, originLat = 0;  // degrees of area post (0, 0)
  double postsPerDegree = 480;
  double centreLonPacked = 0, centreLatPacked = 0;
  double minX = 0;
  double originY = 0;  // maxY; minY when rows count from the south
  // Rows run north from originLat and cells count from the south:
  // lat = originLat + j/ppd, gy = round((y - originY)/250).
  bool rowsFromSouth = false;
  int threads = 0;
  NumberFormat numbers;
};
void ScatterProjected(const ScatterInput& in, TSrtmGrid& grid, Feedback& fb,
                      const std::function<void()>& onStoreFailure);

// The same scatter, one post after the other through ProjectPoint and a
// checked store: the reference the fast form is tested against.
void ScatterProjectedSequential(const ScatterInput& in, TSrtmGrid& grid, Feedback& fb,
                                const std::function<void()>& onStoreFailure);

// "Single SRTM": one tile at full resolution, centre 9 E 50 50' N, rows
// counted from the south; replaces the current grid.
void ProjectSingleTile(MeshState& mesh, const std::filesystem::path& tile, const Paths& paths, ViewerHooks& viewer,
                       Feedback& fb, NumberFormat numbers = {}, Resampling resampling = Resampling::Last);

}  // namespace tessaret
