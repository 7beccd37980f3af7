/*
 * Projects latitude/longitude elevation posts onto a flat grid about a chosen centre.
 * ThreadProjection checks the request, reads the tiles into an area grid, projects the outline of
 * the box to get the bounds, sizes the mesh from them and fills the cells; ProjectSingleTile takes
 * a similar path with a fixed place and centre. ScatterInput carries the geometry to the fill, and
 * its origin must be a corner of the bounds that sized the grid, or posts land in wrong cells.
 * StartThreadProjection runs the work as a background task and hands viewer calls back to the
 * owner.
 */
#include "srtm/projection.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "core/parallel.h"
#include "core/errors.h"
#include "core/feedback_relay.h"
#include "core/file_io.h"
#include "srtm/area_void_fill.h"
#include "srtm/cell_resampling.h"
#include "srtm/hgt_thinning.h"
#include "srtm/srtm3_file.h"
#include "srtm/tile_picture.h"
#include "srtm/tile_placement.h"
#include "support/lambert_azimuthal_equal_area.h"
#include "support/projections.h"

namespace tessaret {

// The first point sets all four bounds, so no start values are needed. Points must be finite: a
// NaN taken first would stay, since comparisons with it are false.
void ProjectedBounds::take(double x, double y) {
  if (!set) {
    minX = maxX = x;
    minY = maxY = y;
    set = true;
  }
  minX = std::min(minX, x);
  maxX = std::max(maxX, x);
  minY = std::min(minY, y);
  maxY = std::max(maxY, y);
}

namespace {

constexpr int kLaeaMode = 0;

// round() into a cell index; far-off values (no image, overflow) become a
// value that lies outside every grid.
int64_t RoundToCell(double v) {
  // The negated test also catches NaN, for which the comparison is false. The limit 4e18 lies
  // below the largest int64_t, about 9.22e18, so Round gets a value that fits.
  if (!(std::fabs(v) < 4e18)) return INT64_MIN;
  return Round(v);
}

struct PostGeometry {
  double lon, lat;
};

// Column 0 lies on the western edge. Row 0 lies at originLat and the rows go north or south from
// there: southward from 51 at 480 posts a degree, row 960 is at 49.
PostGeometry PostLonLat(const ScatterInput& in, int i, int j) {
  const double lon = in.west + i / in.postsPerDegree;
  const double lat = in.rowsFromSouth ? in.originLat + j / in.postsPerDegree : in.originLat - j / in.postsPerDegree;
  return {lon, lat};
}

struct Cell {
  int64_t gx, gy;
};

// Offsets are taken from the corner at which row 0 lies, so points inside the bounds give indexes
// from 0 up. A point 2.6 cells east of minX falls in column 3, since cells are centred on their
// index.
Cell CellOf(const ScatterInput& in, double x, double y) {
  const double dy = in.rowsFromSouth ? y - in.originY : in.originY - y;
  return {RoundToCell((x - in.minX) / kCellSize), RoundToCell(dy / kCellSize)};
}

void LogStoreFailure(const ScatterInput& in, int i, int j, double x, double y, const Cell& cell, Feedback& fb) {
  const std::string si = IntToStr(i), sj = IntToStr(j);
  fb.log("EXCEPTION(" + si + "," + sj + ")! px " + IntToStr(cell.gx) + ", py " + IntToStr(cell.gy));
  fb.log("x " + FormatGeneral(x, in.numbers) + ", y " + FormatGeneral(y, in.numbers));
  fb.log("i " + si + ", j " + sj);
}

}  // namespace

// Works in batches of columns: the threads write nothing but cell numbers, and a single thread
// then stores the elevations by column and row. Where several posts fall in one cell, the result
// therefore does not depend on the thread count.
void ScatterProjected(const ScatterInput& in, TSrtmGrid& grid, Feedback& fb,
                      const std::function<void()>& onStoreFailure) {
  const auto params = SetupLambertAzimuthal({kEarthRadius, in.centreLonPacked, in.centreLatPacked, 0, 0});
  if (!params) throw UsageError("the projection centre is not a point of the globe");
  // Cell numbers are kept in 32 bits below, with -1 for none, so the number of posts in the grid
  // has to fit.
  CheckGridSize(grid.width(), grid.height(), "the projected grid");
  const int threads =
      in.threads > 0 ? in.threads : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  // At 64 columns a thread, 8 threads take 512 columns at a time; with 1200 rows the table holds
  // 614400 numbers of 4 bytes, however wide the area is.
  const int batch = std::max(64, 64 * threads);
  const int rows = in.rows;
  std::vector<int32_t> target(static_cast<std::size_t>(batch) * std::max(rows, 0));
  int16_t* cells = grid.values().data();
  const TSrtmGrid& area = *in.area;
  fb.stage(in.columns);
  for (int i0 = 0; i0 < in.columns; i0 += batch) {
    const int i1 = std::min(in.columns, i0 + batch);
    // The projections are independent: compute every target cell first ...
    ForEachIndexInSlices(threads, i0, i1, [&](int i) {
      // A column writes to its own stretch of the table, so the threads need no lock.
      int32_t* out = &target[static_cast<std::size_t>(i - i0) * rows];
      for (int j = 0; j < rows; ++j) {
        auto [x, y] = PostLonLat(in, i, j);
        LambertAzimuthalForward(*params, x, y);
        const Cell c = CellOf(in, x, y);
        out[j] = grid.inside(c.gx, c.gy) ? static_cast<int32_t>(c.gx * grid.height() + c.gy) : -1;
      }
    });
    // ... then store in the sequential order, so the last post still wins.
    for (int i = i0; i < i1; ++i) {
      const int32_t* t = &target[static_cast<std::size_t>(i - i0) * rows];
      const int16_t* src = area[i];
      for (int j = 0; j < rows; ++j) {
        if (t[j] >= 0) {
          cells[t[j]] = src[j];
          continue;
        }
        // The table kept no coordinates, so a failed post is projected again for the log.
        auto [x, y] = PostLonLat(in, i, j);
        LambertAzimuthalForward(*params, x, y);
        LogStoreFailure(in, i, j, x, y, CellOf(in, x, y), fb);
        onStoreFailure();
      }
      fb.stagePosition(i + 1);
    }
  }
}

// Stores the posts one by one in the same column and row order, with the projection centre passed
// to ProjectPoint for each post and no table in between. The range test is the exception thrown by
// at(), so a failed post is logged and the loop goes on.
void ScatterProjectedSequential(const ScatterInput& in, TSrtmGrid& grid, Feedback& fb,
                                const std::function<void()>& onStoreFailure) {
  fb.stage(in.columns);
  for (int i = 0; i < in.columns; ++i) {
    for (int j = 0; j < in.rows; ++j) {
      auto [x, y] = PostLonLat(in, i, j);
      ProjectPoint(x, y, kLaeaMode, kEarthRadius, in.centreLonPacked, in.centreLatPacked, 0, 0);
      const Cell c = CellOf(in, x, y);
      try {
        grid.at(c.gx, c.gy) = in.area->at(i, j);
      } catch (const GridRangeError&) {
        LogStoreFailure(in, i, j, x, y, c, fb);
        onStoreFailure();
      }
    }
    fb.stagePosition(i + 1);
  }
}

namespace {

struct ThreadRun {
  MeshState& mesh;
  const ThreadProjectionSettings& s;
  const Paths& paths;
  Feedback& fb;
  std::string fmt(double v) const { return FormatGeneral(v, s.numbers); }
  int ppd() const { return s.fullResolution ? 1200 : 480; }  // area posts per degree
};

// Whole degrees scaled to the form of the packed centre fields: 9 becomes 9000000. The double
// factor keeps the product out of int arithmetic.
double Packed(int degrees) { return degrees * 1000000.0; }

void LogBox(const ThreadRun& run, int w, int h) {
  const auto& s = run.s;
  double x = 109, y = 34;
  ProjectPoint(x, y, kLaeaMode, kEarthRadius, Packed(s.centreLon), Packed(s.centreLat), 0, 0);
  run.fb.log("P(109,34): " + run.fmt(x) + " | " + run.fmt(y));
  run.fb.log("center_lon " + run.fmt(Packed(s.centreLon)));
  run.fb.log("center_lat " + run.fmt(Packed(s.centreLat)));
  run.fb.log("westlon: " + IntToStr(s.box.west));
  run.fb.log("eastlon: " + IntToStr(s.box.east));
  run.fb.log("aWidth: " + IntToStr(w));
  run.fb.log("northlat: " + IntToStr(s.box.north));
  run.fb.log("southlat: " + IntToStr(s.box.south));
  run.fb.log("aHeight: " + IntToStr(h));
  run.fb.log("aWidthSrtm: " + IntToStr(run.ppd() * w));
  run.fb.log("aHeightSrtm: " + IntToStr(run.ppd() * h));
}

// The tiles in the order ReadArea visits them.
std::vector<std::string> AreaTilePaths(const ThreadRun& run) {
  const TileRows order = run.s.fullResolution ? TileRows::FromSouth : TileRows::FromNorth;
  return FlatBoxTilePaths(run.paths, run.s.box, order);
}

// Tiles north to south (outer), west to east (inner), thinned to 480 a
// degree; at full resolution from the south, with the voids filled.
void ReadArea(const ThreadRun& run, TileSearch& tiles, TSrtmGrid& area) {
  const AreaBox& box = run.s.box;
  if (run.s.fullResolution) {
    PlaceAreaTiles(area, box, tiles, run.paths, run.fb);
    FillAreaVoids(area);
    return;
  }
  TSrtmGrid tile;
  for (const auto& [lon, lat] : BoxTiles(box, TileRows::FromNorth)) {
    const auto file = tiles.announce(FlatTilePath(run.paths, lon, lat), run.fb);
    // A missing tile leaves its square of the area at 0.
    if (!file) continue;
    ReadHgtAs480(*file, tile, run.fb);
    // Here lat is the tile's southern edge, and row 0 is the north edge of the box: with box.north
    // 50, the tile at 48 starts at row 960.
    const int x0 = 480 * (lon - box.west), y0 = 480 * (box.north - lat);
    // Column and row 480 of the tile hold 0 and are left out; those places belong to the first
    // posts of the neighbours.
    for (int c = 0; c < 480; ++c) std::copy_n(tile[c], 480, area[x0 + c] + y0);
  }
}

// Values -499..-1 become 0; the highest value from 1 up, with the
// "> 10000 at" lines of the mesh statistics.
void CleanAndMeasure(const ThreadRun& run, TSrtmGrid& area) {
  int16_t highest = 1;
  for (int x = 0; x < area.width(); ++x) {
    int16_t* col = area[x];
    for (int y = 0; y < area.height(); ++y) {
      // Values below -499, the void -32768 among them, pass through unchanged and do not raise the
      // maximum.
      if (col[y] >= -499 && col[y] <= -1) col[y] = 0;
      if (col[y] > highest) highest = col[y];
      if (highest > 10000) run.fb.log(IntToStr(highest) + " > 10000 at " + IntToStr(x) + " | " + IntToStr(y));
    }
  }
  run.mesh.HighestElevation = highest;
  run.mesh.LowestElevation = 0;
}

// Walks the four edges post by post instead of taking the corners, because meridians and parallels
// can curve in the projection and bulge past them. A box with an edge point that has no image
// stops here, before the mesh is resized.
ProjectedBounds ProjectBoxEdges(const ThreadRun& run, int w, int h) {
  const AreaBox& box = run.s.box;
  ProjectedBounds b;
  auto take = [&](double lon, double lat) {
    const double pointLon = lon, pointLat = lat;
    if (!ProjectPoint(lon, lat, kLaeaMode, kEarthRadius, Packed(run.s.centreLon), Packed(run.s.centreLat), 0, 0) ||
        !std::isfinite(lon) || !std::isfinite(lat))
      throw UsageError("the point " + run.fmt(pointLon) + ", " + run.fmt(pointLat) +
                       " of the box has no image about the projection centre " + IntToStr(run.s.centreLon) + ", " +
                       IntToStr(run.s.centreLat) + "; choose a centre in or near the box");
    b.take(lon, lat);
  };
  const int n = run.ppd();
  const double step = n;
  for (int k = 0; k <= n * w; ++k) take(box.west + k / step, box.north + 1);
  // Logged after the first edge; the later edges can still raise maxY, so the returned bounds may
  // differ from the logged lines.
  run.fb.log("northern bound " + run.fmt(b.maxY));
  for (int k = 0; k <= n * w; ++k) take(box.west + k / step, box.south);
  run.fb.log("southern bound " + run.fmt(b.minY));
  for (int k = 0; k <= n * h; ++k) take(box.west, box.south + k / step);
  run.fb.log("western bound " + run.fmt(b.minX));
  for (int k = 0; k <= n * h; ++k) take(box.west + w, box.south + k / step);
  run.fb.log("eastern bound " + run.fmt(b.maxX));
  return b;
}

// Logs the bounds and sizes; sets GridWidth/GridHeight and gives the grid
// (GridWidth + 1) x (GridHeight + 1) posts of `fill`, the first
// GridWidth x GridHeight of them `inner`.
void AllocateProjectedGrid(MeshState& mesh, const ProjectedBounds& b, int16_t inner, Feedback& fb,
                           NumberFormat numbers, bool logSizes250) {
  fb.log("minX " + FormatGeneral(b.minX, numbers));
  fb.log("maxX " + FormatGeneral(b.maxX, numbers));
  fb.log("minY " + FormatGeneral(b.minY, numbers));
  fb.log("maxY " + FormatGeneral(b.maxY, numbers));
  // The span is rounded to whole units first, then divided into cells. A span of 10 cells has
  // posts 0 to 10, so GridWidth becomes 11, and the grid gets one more column, 12 in all.
  const int64_t pwidth = Round(std::fabs(b.maxX - b.minX)), pheight = Round(b.maxY - b.minY);
  const int64_t pws = Round(pwidth / kCellSize), phs = Round(pheight / kCellSize);
  fb.log("pwidth " + IntToStr(pwidth));
  fb.log("pheight " + IntToStr(pheight));
  fb.log("pwidthsampled " + IntToStr(pws));
  fb.log("pheightsampled " + IntToStr(phs));
  fb.log("assigning memory for projected data...");
  CheckGridSize(pws + 2, phs + 2, "the projected grid");
  mesh.GridWidth = static_cast<int32_t>(pws + 1);
  mesh.GridHeight = static_cast<int32_t>(phs + 1);
  if (logSizes250) {
    fb.log("aWidth250: " + IntToStr(mesh.GridWidth));
    fb.log("aHeight250: " + IntToStr(mesh.GridHeight));
  }
  mesh.grid.resize(mesh.GridWidth + 1, mesh.GridHeight + 1, 0);
  // The grid starts as 0; with another fill value, cells that get no post keep that value, while
  // the extra column and row stay 0.
  if (inner != 0)
    for (int x = 0; x < mesh.GridWidth; ++x) std::fill_n(mesh.grid[x], mesh.GridHeight, inner);
}

// The scatter of the last post, the mean of each cell, or the post nearest
// to each cell's centre (from the full-resolution tiles when the area is
// thinned, so that it is the post a GIS warp would take).
void FillCells(const ScatterInput& in, MeshState& mesh, const ThreadProjectionSettings& s, const Paths& paths,
               Feedback& fb, const std::function<void()>& onStoreFailure) {
  if (s.resampling == Resampling::Average) return ScatterAverage(in, mesh.grid, fb, onStoreFailure);
  if (s.resampling == Resampling::Last) return ScatterProjected(in, mesh.grid, fb, onStoreFailure);
  if (s.fullResolution) {
    GridPosts posts(*in.area);
    return ProjectNearest(in, mesh.GridWidth, mesh.GridHeight, posts, mesh.grid, fb);
  }
  ScatterInput full = in;
  // Density and counts must change together. The west edge, the latitude and the projected origin
  // do not depend on the density, so they are kept from the copy.
  full.postsPerDegree = 1200;
  full.columns = 1200 * s.box.widthTiles();
  full.rows = 1200 * s.box.heightTiles();
  TilePosts posts(paths, s.box, s.threads);
  ProjectNearest(full, mesh.GridWidth, mesh.GridHeight, posts, mesh.grid, fb);
}

}  // namespace

void CheckProjectable(const AreaBox& box, int centreLon, int centreLat) {
  const std::string centre = IntToStr(centreLon) + ", " + IntToStr(centreLat);
  if (!SetupLambertAzimuthal({kEarthRadius, Packed(centreLon), Packed(centreLat), 0, 0}))
    throw UsageError("the projection centre " + centre +
                     " is not a point of the globe (longitudes -180 .. 180, latitudes -90 .. 90)");
  // The point opposite the centre has no single image: a box that holds it
  // would spread over the whole circle of radius 2R.
  int oppositeLon = centreLon + 180;
  while (oppositeLon >= 180) oppositeLon -= 360;
  while (oppositeLon < -180) oppositeLon += 360;
  // For centre 9, 50 the opposite point is 189, -50, which the loops turn into -171, -50.
  const int oppositeLat = -centreLat;
  auto inLon = [&](int lon) { return lon >= box.west && lon <= box.east + 1; };
  // The loops give -180 rather than 180, so a box that ends at 180 needs the second test: centre
  // longitude 0 gives -180, and -180 + 360 matches east + 1 = 180.
  if (oppositeLat >= box.south && oppositeLat <= box.north + 1 && (inLon(oppositeLon) || inLon(oppositeLon + 360)))
    throw UsageError("the box " + IntToStr(box.west) + " .. " + IntToStr(box.east + 1) + " x " +
                     IntToStr(box.south) + " .. " + IntToStr(box.north + 1) + " holds the point " +
                     IntToStr(oppositeLon) + ", " + IntToStr(oppositeLat) +
                     " opposite the projection centre " + centre +
                     ", where the projection is undefined; choose a centre in or near the box; nothing was read");
}

void SaveDebugLog(const Paths& paths, const Feedback& fb) {
  WriteLines(paths.native(paths.ExeDir + "debug.txt"), fb.logHistory());
}

void ShowProjectedMesh(MeshState& mesh, ViewerHooks& viewer) {
  viewer.meshLoaded(mesh);
  mesh.save250Enabled = true;
  viewer.render(mesh);
}

void ThreadProjection(MeshState& mesh, const ThreadProjectionSettings& settings, const Paths& paths,
                      const OverlayBuilder& overlay, ViewerHooks& viewer, Feedback& fb) {
  const ThreadRun run{mesh, settings, paths, fb};
  // These checks and the tile search come before the first change to the mesh, so a request they
  // refuse leaves the current one as it was.
  CheckAreaBox(settings.box);
  CheckProjectable(settings.box, settings.centreLon, settings.centreLat);
  const int w = settings.box.widthTiles(), h = settings.box.heightTiles();
  const int n = run.ppd();
  CheckGridSize(int64_t(n) * w + 1, int64_t(n) * h + 1, "the area grid");
  TileSearch tiles(paths, AreaTilePaths(run));
  mesh.GridSpacing = kCellSize;
  LogBox(run, w, h);

  TSrtmGrid area(n * w + 1, n * h + 1, 0);
  fb.log("memory assigned for SRTM data");
  ReadArea(run, tiles, area);
  CleanAndMeasure(run, area);
  fb.log("aWidthSrtm: " + IntToStr(n * w));
  fb.log("aHeightSrtm: " + IntToStr(n * h));
  fb.log("highestElevation: " + IntToStr(mesh.HighestElevation) + " lowestElevation: " +
         IntToStr(mesh.LowestElevation));

  const ProjectedBounds b = ProjectBoxEdges(run, w, h);
  // The corner with the smallest X and the largest Y: columns count from minX, rows downward from
  // maxY. CellOf gets the same pair through minX and originY below.
  mesh.ProjOriginX = b.minX;
  mesh.ProjOriginY = b.maxY;
  AllocateProjectedGrid(mesh, b, kVoid, fb, settings.numbers, true);

  fb.log("projecting...");
  ScatterInput in;
  in.area = &area;
  in.columns = n * w;
  in.rows = n * h;
  in.postsPerDegree = n;
  in.west = settings.box.west;
  in.originLat = settings.box.north + 1;
  in.centreLonPacked = Packed(settings.centreLon);
  in.centreLatPacked = Packed(settings.centreLat);
  in.minX = b.minX;
  in.originY = b.maxY;
  in.threads = settings.threads;
  in.numbers = settings.numbers;
  // After a failed store the whole log so far goes to "debug.txt". The
  // scatter logs nothing but its failures, so the log taken once after it
  // is the log as it stood at the last failure.
  bool storeFailed = false;
  FillCells(in, mesh, settings, paths, fb, [&] { storeFailed = true; });
  if (storeFailed) SaveDebugLog(paths, fb);
  fb.log("projection done");
  fb.stagePosition(0);

  if (settings.overlay && overlay)
    overlay.store(overlay.build({settings.overlayLevel, settings.overlayOffsets, settings.size128, false}, fb));
  mesh.TheaterCenterPosX = mesh.GridWidth / 2;
  mesh.TheaterCenterPosY = mesh.GridHeight / 2;
  fb.log("TheaterCenterPosX: " + IntToStr(mesh.TheaterCenterPosX));
  fb.log("TheaterCenterPosY: " + IntToStr(mesh.TheaterCenterPosY));
  // The cells are filled by now; the area pointer held in the scatter input must not be used after
  // this.
  area.clear();
  ShowProjectedMesh(mesh, viewer);
  tiles.logSummary(fb);
}

// Settings, paths, overlay and viewer are moved into the task and live with it. The mesh is
// captured by reference: it must outlive the task, and the owner must leave it alone while the
// task changes it.
std::shared_ptr<BackgroundTask> StartThreadProjection(MeshState& mesh, ThreadProjectionSettings settings,
                                                      Paths paths, OverlayBuilder overlay,
                                                      std::shared_ptr<ViewerHooks> viewer, Feedback& owner) {
  return std::make_shared<BackgroundTask>(
      owner, "Project (low mem)",
      [&mesh, settings = std::move(settings), paths = std::move(paths), overlay = std::move(overlay),
       viewer = std::move(viewer)](FeedbackRelay& relay) {
        // The viewer draws on the owning thread: its calls go through the relay.
        struct RelayedViewer : ViewerHooks {
          FeedbackRelay* relay;
          std::shared_ptr<ViewerHooks> target;
          void meshLoaded(const MeshState& m) override {
            // The copy of target keeps the viewer alive until the call has run; m is captured by
            // reference and refers to the mesh itself.
            relay->post([t = target, &m](Feedback&) { t->meshLoaded(m); });
          }
          void render(const MeshState& m) override {
            relay->post([t = target, &m](Feedback&) { t->render(m); });
          }
        } relayed;
        relayed.relay = &relay;
        relayed.target = viewer;
        OverlayBuilder relayedOverlay;
        // An empty builder stays empty, so that ThreadProjection skips the overlay. Otherwise
        // build runs within the task and store is posted to the owner.
        if (overlay) {
          relayedOverlay.build = overlay.build;
          relayedOverlay.store = [&relay, store = overlay.store](TSrtmGrid g) {
            // The shared pointer keeps the lambda copyable without copying the grid. The grid is
            // moved out when the call runs, so the call is good for one run.
            auto grid = std::make_shared<TSrtmGrid>(std::move(g));
            relay.post([store, grid](Feedback&) { store(std::move(*grid)); });
          };
        }
        ThreadProjection(mesh, settings, paths, relayedOverlay, relayed, relay);
      });
}

void ProjectSingleTile(MeshState& mesh, const std::filesystem::path& tile, const Paths& paths, ViewerHooks& viewer,
                       Feedback& fb, NumberFormat numbers, Resampling resampling) {
  fb.log("Projection SRTM file...");
  TSrtmGrid source = ReadTileAsPicture(mesh, tile, fb);
  // The centre is fixed, and the tile is treated as lying at longitudes 0 to 1 and latitudes 40 to
  // 41 whatever its file is called.
  constexpr double kCentreLon = 9000000.0, kCentreLat = 50050000.0;
  ProjectedBounds b;
  auto take = [&](double lon, double lat) {
    ProjectPoint(lon, lat, kLaeaMode, kEarthRadius, kCentreLon, kCentreLat, 0, 0);
    b.take(lon, lat);
  };
  for (int k = 0; k <= 1200; ++k) take(k / 1200.0, 41);
  for (int k = 0; k <= 1200; ++k) take(k / 1200.0, 40);
  for (int k = 0; k <= 1200; ++k) take(0, 40 + k / 1200.0);
  for (int k = 0; k <= 1200; ++k) take(1, 40 + k / 1200.0);
  // Filled with 0, not voids, so a cell without a post reads as elevation 0.
  AllocateProjectedGrid(mesh, b, 0, fb, numbers, false);

  ScatterInput in;
  in.area = &source;
  in.columns = kHgtSize;
  in.rows = kHgtSize;
  in.west = 0;
  in.originLat = 40;
  in.postsPerDegree = 1200;
  // Rows go north here, so originLat is the southern edge and originY the smallest Y; the three
  // belong together, and changing one alone would shift or mirror the result.
  in.rowsFromSouth = true;
  in.centreLonPacked = kCentreLon;
  in.centreLatPacked = kCentreLat;
  in.minX = b.minX;
  in.originY = b.minY;
  in.numbers = numbers;
  if (resampling == Resampling::Average) {
    // The callback is empty: no debug log is saved for failed stores, unlike in ThreadProjection.
    ScatterAverage(in, mesh.grid, fb, [] {});
  } else if (resampling == Resampling::Nearest) {
    in.columns = in.rows = kHgtSize - 1;  // the last post of a row is a post too
    GridPosts posts(source);
    ProjectNearest(in, mesh.GridWidth, mesh.GridHeight, posts, mesh.grid, fb);
  } else {
    ScatterProjected(in, mesh.grid, fb, [] {});
  }
  fb.log("projection done");
  fb.stagePosition(0);
  mesh.TheaterCenterPosX = mesh.GridWidth / 2;
  mesh.TheaterCenterPosY = mesh.GridHeight / 2;
  ShowProjectedMesh(mesh, viewer);
}

}  // namespace tessaret
