// Workbench operations of this subsystem: SRTM-3 tiles, projections onto
// the theater grid, mesh creation and conversion.
#include <filesystem>

#include "workbench/operation_table.h"
#include "state/session.h"
#include "core/errors.h"
#include "core/feedback_relay.h"
#include "gis/mesh_georeference.h"
#include "srtm/column_spacing.h"
#include "terrain_files/level0_overlay.h"
#include "srtm/custom_raster.h"
#include "srtm/level2_writer.h"
#include "srtm/mesh_creation.h"
#include "srtm/projection.h"
#include "srtm/srtm3_file.h"
#include "srtm/stretch_projection.h"
#include "srtm/tile_area.h"
#include "srtm/tile_placement.h"
#include "srtm/tile_picture.h"
#include "srtm/void_interpolation.h"
#include "srtm/zar2aredoda.h"
#include "viewer/elevation_colour.h"
#include "workbench/file_param.h"

namespace tessaret {

namespace {

// Declares the commands that load, project and convert SRTM tiles and meshes, as tables pairing
// each command with its parameters and a handler. A handler turns the parsed parameters into a
// settings structure and passes it on with the session's mesh, paths and viewer. The mesh is
// shared state, so a handler that hands it on calls RequireMeshIdle first. Results stay in the
// session for later commands, along with the overlay grid and flag in the view state.
// SrtmOperations joins the three tables and then attaches the file descriptions by command name.
constexpr const char* kSrtmTab = "SRTM";
constexpr const char* kProjectionTab = "Projection";
constexpr const char* kDirectXTab = "DirectX";

// Ranges of the numeric parameters of this tab beside the shared ones of
// operation.h.
// Posts or samples per side of a mesh or raster; no theater comes near a
// million posts of 250 m.
constexpr ValueRange kMeshSides{1, 1 << 20};
// A 3DEM area holds at least one tile of 1199 samples and fits one grid of
// at most 2^30 posts.
constexpr ValueRange k3demSides{1199, 32767};
// Custom meshes are counted in whole degrees of longitude and latitude.
constexpr ValueRange kCustomWidths{1, 360};
constexpr ValueRange kCustomHeights{1, 180};
// A first row is counted in rows, not in tiles: 180 tiles of 1201 rows give 216180 as the upper
// limit.
constexpr ValueRange kCustomRows{0, 180 * 1201};
// Tile columns count from 0, so the 360 columns of the widest custom mesh end at 359.
constexpr ValueRange kCustomColumns{0, 359};

// A decimal default written in the notation of the running locale.
std::string LocalDecimal(const std::string& pointForm) {
  std::string s = pointForm;
  const char sep = NumberFormat::FromUserLocale().decimal;
  // With a comma as the separator "34.8" becomes "34,8" and "-7.77" becomes "-7,77"; with a point
  // the text comes back unchanged.
  for (char& c : s)
    if (c == '.') c = sep;
  return s;
}

// Falls back to the default palette when no path is set or the path is not a regular file. A file
// that does exist goes to LoadPalette, and an error raised there is not caught here.
Palette SessionPalette(const Session& s) {
  const auto path = s.paths.native(s.paths.PalettePath);
  // With an error_code the test returns false instead of throwing when the path cannot be
  // examined, so that case ends in the default palette too.
  std::error_code ec;
  if (!s.paths.PalettePath.empty() && std::filesystem::is_regular_file(path, ec)) return LoadPalette(path);
  return DefaultPalette();
}

// The "overlay" and "128" boxes of the projections.
ParamDecl OverlayParam() {
  return {"overlay", ParamKind::Flag, "false", "CB_overlay", "build the coast overlay from level 0"};
}
ParamDecl Size128Param() { return {"size128", ParamKind::Flag, "false", "CB_128", "8192-post theater"}; }
ParamDecl ResamplingParam() {
  // ParseResampling turns the chosen word into the setting, so a word added to this list has to be
  // known there as well.
  return ChoiceParam("resampling", "last", "",
                     "last (each post into its cell, the last wins), nearest (the post nearest to each cell's centre) "
                     "or average (the mean of each cell's valid posts)",
                     {"last", "nearest", "average"});
}

// Takes the list by value, so a caller can move its own in; the two boxes come after the command's
// own parameters.
std::vector<ParamDecl> WithOverlayBoxes(std::vector<ParamDecl> params) {
  params.push_back(OverlayParam());
  params.push_back(Size128Param());
  return params;
}

// The four bounds of a tile box; every command takes both forms (W129, -129).
std::vector<ParamDecl> TileBounds(const char* left, const char* right, const char* upper, const char* lower) {
  // LetterBoxOf and ProjectLowMem look these bounds up by the names left, right, upper and lower,
  // so renaming one here means changing both of them.
  return {
      {"left", ParamKind::Longitude, left, "ED_horizontal_left", "west bound of the tile box", kTileLongitudes},
      {"right", ParamKind::Longitude, right, "ED_horizontal_right", "east bound of the tile box", kTileLongitudes},
      {"upper", ParamKind::Latitude, upper, "ED_vertical_upper", "north bound of the tile box", kTileLatitudes},
      {"lower", ParamKind::Latitude, lower, "ED_vertical_lower", "south bound of the tile box", kTileLatitudes},
  };
}

// Reads each bound as degrees and writes it back with its letter before parsing, so W129 and -129
// reach ParseLetterBox in the same form.
LetterBox LetterBoxOf(const Params& p) {
  // The number alone does not say which letters apply: the kind decides between north or south for
  // a latitude and east or west for a longitude.
  const auto lettered = [&](const char* name, ParamKind kind) { return LetteredBound(kind, p.degrees(name)); };
  return ParseLetterBox(lettered("left", ParamKind::Longitude), lettered("right", ParamKind::Longitude),
                        lettered("upper", ParamKind::Latitude), lettered("lower", ParamKind::Latitude));
}

// Shared by project-zar2aredoda and estimate-size, so an estimate with default values is for the
// same centre as a projection with default values.
std::vector<ParamDecl> ZarCentre() {
  return {
      {"center-lat", ParamKind::Number, LocalDecimal("34.8"), "edProjCenterLat", "centre latitude, decimal degrees",
       kLatitudes},
      {"center-lon", ParamKind::Number, LocalDecimal("-7.77"), "edProjCenterLon", "centre longitude, decimal degrees",
       kLongitudes},
  };
}

std::vector<ParamDecl> ZarParams() {
  auto params = ZarCentre();
  // These two paths are not tied to an overlay flag as they are in project-low-mem: the command
  // has no such flag and turns the overlay on itself.
  params.push_back({"overlay-level", ParamKind::Path, "F:\\downloads\\globe\\spain\\terrain\\theater.l0", "",
                    "level 0 of the overlay"});
  params.push_back({"overlay-offsets", ParamKind::Path, "F:\\downloads\\globe\\spain\\terrain\\theater.O0", "",
                    "its offset file"});
  return params;
}

// The coast overlay from a level-0 pair, kept in the view state.
OverlayBuilder SessionOverlay(Session& s) {
  OverlayBuilder o;
  // The closure holds its own copy of the paths, so a build running on the worker thread does not
  // read them from the session.
  o.build = [paths = s.paths](const OverlayRequest& r, Feedback& fb) {
    // The request's size flag decides the posts per side, 8192 when set and 4096 otherwise. The
    // layout has to follow the projection that asked, because the two layouts place the overlay's
    // posts differently.
    return BuildOverlayFromLevel0(paths.native(r.levelPath), paths.native(r.offsetPath), r.size128 ? 8192 : 4096,
                                  r.zar2aredodaLayout ? OverlayLayout::Zar2aredoda : OverlayLayout::GridOrder, fb);
  };
  // The session is captured by reference, so it has to outlive the builder. The grid is moved into
  // the view state and replaces the overlay kept there before.
  o.store = [&s](TSrtmGrid grid) { s.view.OverlayGrid = std::move(grid); };
  return o;
}

// Runs the projection on a worker thread but returns only when it has finished, so to the caller
// it behaves like the other commands. The centre is in whole degrees; the box is taken directly
// from the degrees of the four bounds, without the lettered form that project-area goes through.
void ProjectLowMem(Session& s, const Params& p, Feedback& fb) {
  // Has to come before anything is started, since the worker writes into the same s.mesh that an
  // earlier one might still be using.
  RequireMeshIdle(s);
  ThreadProjectionSettings t;
  t.centreLon = p.integer("center-lon");
  t.centreLat = p.integer("center-lat");
  t.box.west = p.degrees("left");
  t.box.east = p.degrees("right");
  t.box.north = p.degrees("upper");
  t.box.south = p.degrees("lower");
  t.overlay = p.flag("overlay");
  t.size128 = p.flag("size128");
  t.overlayLevel = p.text("overlay-level");
  t.overlayOffsets = p.text("overlay-offsets");
  t.threads = p.integer("threads");
  t.numbers = s.numberFormat;
  t.resampling = ParseResampling(p.text("resampling"));
  // This box was not built by ToAreaBox from a parsed letter box, so it gets its check here,
  // before a thread is started on it.
  CheckAreaBox(t.box);
  // The session holds the worker while it runs. The viewer is passed as the session's pointer, not
  // as a reference as in the commands that start no worker here.
  s.meshWorker = StartThreadProjection(s.mesh, t, s.paths, SessionOverlay(s), s.viewer, fb);
  // The workbench has nothing else to do meanwhile: pass the worker's calls
  // through until it has finished.
  auto worker = s.meshWorker;
  // Waits through a local copy of the pointer, so the worker object stays alive here even if the
  // session's own pointer changes meanwhile.
  worker->wait();
  // Cleared only after the wait, so the session does not go on holding a finished worker.
  s.meshWorker.reset();
  // Recorded after the wait, because only then does the mesh hold the result that this layout and
  // centre describe.
  RecordMeshMaking(s.mesh, MeshLayout::Laea, t.centreLon, t.centreLat, "Project (low mem)");
}

std::vector<Operation> TileOperations() {
  return {
      {"open-hgt", "BTN_open_SRTMClick", "Open .hgt", kSrtmTab, "",
       {{"file", ParamKind::Path, "", "OpenDialog", "the SRTM-3 tile to show (asked for when not given)"}},
       [](Session& s, const Params& p, Feedback& fb) {
         // Checked before the file is asked for, so nobody picks a tile in the dialog only to be
         // told that the mesh is busy.
         RequireMeshIdle(s);
         const auto tile =
             FileParamOrDialogPath(s.paths, p, "file", {"Open .hgt", "SRTM-3 height files|*.hgt;*.bil", s.paths.ExeDir}, fb);
         OpenHgtFile(s.mesh, tile, SessionPalette(s), fb);
       }, {}, "load one SRTM tile as the mesh in use"},
      {"view-srtm3", "Button19Click", "View SRTM-3 file", kSrtmTab, "",
       {{"file", ParamKind::Path, "", "OpenDialog", "the SRTM-3 tile to read (asked for when not given)"}},
       [](Session& s, const Params& p, Feedback& fb) {
         // Needs no idle mesh: the tile is read into a local variable and s.mesh is left alone.
         const auto path =
             FileParamOrDialogPath(s.paths, p, "file", {"View SRTM-3 file", "SRTM-3 height files|*.hgt", "h:\\wip\\SrtmDev"}, fb);
         TSrtm3File tile;
         // A read that returns false asks the program to end instead of throwing, so FreeSrtm3File
         // below runs after either result.
         if (!ReadSrtm3File(path, tile, fb)) s.terminateRequested = true;
         FreeSrtm3File(tile);
       }, {}, "log what an SRTM-3 tile holds"},
      {"open-area", "BTN_OpenAreaClick", "Open area", kSrtmTab, "", TileBounds("W129", "W100", "N43", "N34"),
       [](Session& s, const Params& p, Feedback& fb) {
         RequireMeshIdle(s);
         OpenArea(s.mesh, LetterBoxOf(p), s.paths, *s.viewer, fb);
       }, {}, "load the box's SRTM tiles as the mesh in use"},
  };
}

std::vector<Operation> ProjectionOperations() {
  return {
      {"project-low-mem", "BTN_projectnomemoryClick", "Project (low mem)", kDirectXTab, "Theater Creation",
       [] {
         // The list is put together in a lambda called on the spot, because the vector from
         // TileBounds cannot be spliced into a braced list.
         std::vector<ParamDecl> params{
             {"center-lon", ParamKind::Integer, "-114", "ED_center_lon", "projection centre longitude, whole degrees",
              kLongitudes},
             {"center-lat", ParamKind::Integer, "39", "ED_center_lat", "projection centre latitude, whole degrees",
              kLatitudes}};
         // The defaults are signed degrees here and lettered in project-area; -129 and W129 name
         // the same bound.
         for (auto& bound : TileBounds("-129", "-100", "43", "34")) params.push_back(std::move(bound));
         // The last field of the two path entries names the overlay flag they belong to; a thread
         // count of 0 is a valid value, not a missing one.
         params.insert(params.end(),
                       {OverlayParam(), Size128Param(),
                        {"overlay-level", ParamKind::Path, "F:\\theater\\terrain\\theater.l0", "",
                         "level 0 of the overlay", {}, "overlay"},
                        {"overlay-offsets", ParamKind::Path, "F:\\theater\\terrain\\theater.O0", "", "its offset file",
                         {}, "overlay"},
                        {"threads", ParamKind::Integer, "0", "", "threads for the projection; 0: every core",
                         kThreadCounts},
                        ResamplingParam()});
         return params;
       }(),
       ProjectLowMem, {}, "project the box's SRTM tiles about the centre on a worker thread"},
      {"project-area", "BTN_areaprojectionClick", "Project Area", kDirectXTab, "Theater Creation",
       [] {
         // Here the bounds come before the centre, the reverse of project-low-mem; the handlers
         // look parameters up by name, so the order does not matter to them.
         auto params = TileBounds("W129", "W100", "N43", "N34");
         params.push_back(
             {"center-lon", ParamKind::Integer, "-114", "ED_center_lon", "centre longitude, whole degrees", kLongitudes});
         params.push_back(
             {"center-lat", ParamKind::Integer, "39", "ED_center_lat", "centre latitude, whole degrees", kLatitudes});
         params.push_back(ResamplingParam());
         return WithOverlayBoxes(std::move(params));
       }(),
       [](Session& s, const Params& p, Feedback& fb) {
         RequireMeshIdle(s);
         ThreadProjectionSettings t;
         // This is what sets the command apart from project-low-mem, which leaves fullResolution
         // at its default.
         t.fullResolution = true;
         t.box = ToAreaBox(LetterBoxOf(p));
         t.centreLon = p.integer("center-lon");
         t.centreLat = p.integer("center-lat");
         // The command offers no overlay paths and no thread count, so those settings keep the
         // defaults of ThreadProjectionSettings.
         t.overlay = p.flag("overlay");
         t.size128 = p.flag("size128");
         t.numbers = s.numberFormat;
         t.resampling = ParseResampling(p.text("resampling"));
         // No worker is kept in the session for this call, so there is nothing to wait for before
         // the record on the next line.
         ThreadProjection(s.mesh, t, s.paths, SessionOverlay(s), *s.viewer, fb);
         RecordMeshMaking(s.mesh, MeshLayout::Laea, t.centreLon, t.centreLat, "Project Area");
       }, {}, "project the box's SRTM tiles about the centre at full resolution"},
      {"x-project-area", "Button3Click", "X-Project Area", kDirectXTab, "Theater Creation",
       WithOverlayBoxes(TileBounds("W129", "W100", "N43", "N34")),
       [](Session& s, const Params& p, Feedback& fb) {
         RequireMeshIdle(s);
         // No centre and no resampling are read: the stretch works about a centre post of its own,
         // so the box and the two flags are all that it takes from the caller.
         StretchSettings t;
         t.box = ToAreaBox(LetterBoxOf(p));
         t.overlay = p.flag("overlay");
         t.size128 = p.flag("size128");
         StretchProjectArea(s.mesh, t, s.paths, SessionOverlay(s), *s.viewer, fb);
       }, {}, "stretch the box's SRTM tiles by latitude about a fixed centre post"},
      {"project-zar2aredoda", "Button25Click", "Project (zar2aredoda)", kDirectXTab, "Theater Creation", ZarParams(),
       [](Session& s, const Params& p, Feedback& fb) {
         RequireMeshIdle(s);
         Zar2aredodaSettings z;
         // Read as decimals, so a centre such as 34.8, -7.77 is kept; the project-low-mem and
         // project-area commands take whole degrees only.
         z.centreLat = p.number("center-lat");
         z.centreLon = p.number("center-lon");
         z.numbers = s.numberFormat;
         z.overlayLevel = p.text("overlay-level");
         z.overlayOffsets = p.text("overlay-offsets");
         // Turned on before the projection because this layout is made with an overlay. The flag
         // stays set in the view state until another command changes it.
         s.view.overlay = true;
         Zar2aredoda(s.mesh, z, s.paths, SessionOverlay(s), *s.viewer, fb);
         // Records its own layout instead of Laea, so that a later reader of the record does not
         // place the mesh by the wrong projection.
         RecordMeshMaking(s.mesh, MeshLayout::Zar2aredoda, z.centreLon, z.centreLat, "Project (zar2aredoda)");
       }, {}, "project the SRTM tiles around a decimal centre, with an overlay"},
      {"estimate-size", "Button26Click", "Estimate size", kDirectXTab, "Theater Creation", ZarCentre(),
       [](Session& s, const Params& p, Feedback& fb) {
         // Latitude goes first here, while RecordMeshMaking takes longitude first. Both are plain
         // numbers, so the compiler would not notice a swap.
         EstimateSize(p.number("center-lat"), p.number("center-lon"), fb, s.numberFormat);
       },
       "reads and writes no file: the theater's size at the centre is logged",
       "log the size the theater would have at the centre"},
      {"single-srtm", "BTN_SingleSRTMClick", "Single SRTM", kProjectionTab, "",
       {{"file", ParamKind::Path, "e:\\downloads\\srtm\\hgt\\N41E000.hgt", "", "the tile to project"},
        ResamplingParam()},
       [](Session& s, const Params& p, Feedback& fb) {
         RequireMeshIdle(s);
         // The file parameter has a default, so no dialog is needed; the tile's path is converted
         // here, while the general paths go along as they are.
         ProjectSingleTile(s.mesh, s.paths.native(p.text("file")), s.paths, *s.viewer, fb, s.numberFormat,
                           ParseResampling(p.text("resampling")));
       }, {}, "project one SRTM tile into the mesh in use"},
      {"projection", "BTN_projectionClick", "Projection", kProjectionTab, "", {},
       [](Session& s, const Params&, Feedback& fb) {
         // The 30 is fixed, so the command takes no parameters; the result is logged in the
         // session's number format, which decides the decimal separator.
         fb.log(FormatGeneral(ColumnSpacingAt(30, fb), s.numberFormat));
       },
       "reads and writes no file: the column spacing at 30 degrees is logged",
       "log the column spacing of the projection at 30 degrees"},
  };
}

std::vector<Operation> MeshCreationOperations() {
  return {
      {"create-250m", "BTN_make250Click", "Create 250m", kSrtmTab, "", TileBounds("E124", "E131", "N43", "N34"),
       [](Session& s, const Params& p, Feedback& fb) {
         RequireMeshIdle(s);
         // The mesh is passed along although the product is a file, which is why the idle check
         // above is needed here as well.
         Create250mMesh(LetterBoxOf(p), s.mesh, s.paths, fb);
       }, {}, "make the theater's 250 m mesh from the box's SRTM tiles"},
      {"open-3dem", "BTN_3DEMClick", "Open 3DEM area", kSrtmTab, "",
       {{"width", ParamKind::Integer, "13201", "", "samples per row of ExeDir\\korea.bin", k3demSides},
        {"height", ParamKind::Integer, "13201", "", "rows of ExeDir\\korea.bin", k3demSides}},
       [](Session& s, const Params& p, Feedback& fb) {
         RequireMeshIdle(s);
         // Turned off first, so that a coast overlay left from an earlier projection is not drawn
         // over the new area.
         s.view.overlay = false;
         Open3demArea(s.mesh, p.integer("width"), p.integer("height"), s.paths, *s.viewer, fb);
       }, {}, "load a 3DEM area and save it as the theater's 250 m mesh"},
      {"save-custom-250", "BTN_createcustom250Click", "Save custom 250 mesh", kSrtmTab, "",
       {{"source", ParamKind::Path, "e:\\dem\\europe_LAMAZ_9_50-5_v2.bil", "", "the custom raster"},
        {"source-width", ParamKind::Integer, "50447", "", "samples per row of the raster", kMeshSides},
        {"source-height", ParamKind::Integer, "46916", "", "rows of the raster", kMeshSides},
        {"width250", ParamKind::Integer, "20179", "", "posts per row of the mesh (at most 2 for every 5 samples)",
         kMeshSides},
        {"height250", ParamKind::Integer, "18767", "", "rows of the mesh (at most 2 for every 5 rows of the raster)",
         kMeshSides},
        {"output", ParamKind::Text, "mesh.250", "", "the mesh file, below the program folder"}},
       [](Session& s, const Params& p, Feedback& fb) {
         RequireMeshIdle(s);
         // Filled by position with four integers in a row: raster width and height, then mesh
         // width and height. The defaults keep 2 posts for every 5 samples, rounded up: 50447 x 2
         // / 5 = 20178.8 gives 20179, and 46916 x 2 / 5 = 18766.4 gives 18767.
         CustomMeshSettings c{p.text("source"),    p.integer("source-width"), p.integer("source-height"),
                              p.integer("width250"), p.integer("height250"),  p.text("output")};
         s.view.overlay = false;
         SaveCustom250Mesh(s.mesh, c, s.paths, fb);
       }, {}, "make a 250 m mesh from a custom raster"},
      {"resample-mesh250", "Button1Click", "Resample mesh.250", kSrtmTab, "",
       {{"factor", ParamKind::Integer, "2", "", "output size divisor (the step is always 2)", {2, 1 << 20}}},
       [](Session& s, const Params& p, Feedback& fb) {
         RequireMeshIdle(s);
         // The view state outlives the command, so the overlay stays off for later drawing until a
         // command turns it on again.
         s.view.overlay = false;
         ResampleMesh250(s.mesh, p.integer("factor"), s.paths, fb);
       }, {}, "shrink mesh.250 by a whole factor into mesh_resampled.250"},
      {"create-custom-mesh", "BTN_createcustommeshClick", "Create custom mesh", kSrtmTab, "",
       {{"custom-width", ParamKind::Integer, "55", "ED_customwidth", "width in tiles of 1200 posts", kCustomWidths},
        {"custom-height", ParamKind::Integer, "21", "ED_customheight", "height in tiles of 1201 rows", kCustomHeights},
        {"file", ParamKind::Path, "t:\\customeurope.mesh", "", "the mesh file to create"}},
       [](Session& s, const Params& p, Feedback& fb) {
         // Works on a file alone, so neither the mesh nor its idle check is involved; width and
         // height are counts of tiles, not of posts.
         CreateCustomMesh(p.integer("custom-width"), p.integer("custom-height"), p.text("file"), s.paths, fb);
       }, {}, "make an empty custom mesh file of zeros"},
      {"load-custom-matrix", "BTN_customMatrixClick", "Load custom matrix into grid", kSrtmTab, "",
       {{"matrix", ParamKind::Path, "", "OpenDialog", "the matrix to copy in (asked for when not given)"},
        {"custom-y-start", ParamKind::Integer, "55", "ED_customYstart",
         "first row; the copy starts at byte y-start x width x 2402 + x-start x 2400", kCustomRows},
        {"custom-width", ParamKind::Integer, "55", "ED_customwidth", "width of the custom mesh in tiles", kCustomWidths},
        {"custom-x-start", ParamKind::Integer, "0", "ED_customxstart", "first tile column", kCustomColumns},
        {"file", ParamKind::Path, "t:\\customeurope.mesh", "", "the custom mesh to write into"}},
       [](Session& s, const Params& p, Feedback& fb) {
         // Keeps the name as a string instead of a native path as open-hgt does; s.paths goes to
         // LoadCustomMatrix together with it.
         const std::string matrix =
             FileParamOrDialog(p, "matrix", {"Load custom matrix into grid", "bin|*.bin", s.paths.ExeDir}, fb);
         // The width is part of the start offset, so for a first row above 0 it has to be the
         // width the file was created with; another width moves the copy to other bytes.
         LoadCustomMatrix(matrix, p.integer("custom-y-start"), p.integer("custom-width"), p.integer("custom-x-start"),
                          p.text("file"), s.paths, fb);
       }, {}, "write a matrix into a custom mesh file made earlier"},
      {"interpolate", "Button9Click", "Interpolate", kSrtmTab, "", {},
       [](Session& s, const Params&, Feedback& fb) {
         RequireMeshIdle(s);
         // Works in place on s.mesh, so the voids as they were are lost unless the mesh was saved
         // before.
         InterpolateVoids(s.mesh, *s.viewer, fb);
       }, {}, "fill the voids of the mesh in use from the posts around them"},
      {"create-o2l2", "BTN_createo2l2Click", "Create O2/L2", kSrtmTab, "",
       {Size128Param()},
       [](Session& s, const Params& p, Feedback& fb) {
         RequireMeshIdle(s);
         // Size128 has to match the theater the mesh was made for; it is read from this command's
         // own parameter, not from the view state.
         CreateO2L2(s.mesh, p.flag("size128"), s.paths, fb);
       }, {}, "write the mesh as a level-2 file and its offset file"},
  };
}

// What each command reads and writes, by default path, for --help.
std::vector<std::pair<std::string, std::string>> SrtmFiles() {
  // Uses a newly made Paths, so the help text shows the default tile folder and not one that the
  // running session has set.
  const std::string tiles = "reads the box's tiles (\"N34E124.hgt\" ...) from SRTMPath (\"" + Paths().SRTMPath + "\")";
  const std::string inMemory = "; the mesh stays in memory (save-250m writes it to ExeDir + \"theater\\theater.250\")";
  // The keys have to equal the command names in the tables above. The estimate-size and projection
  // commands are absent because they carry their text in their own entries.
  return {
      {"open-hgt", "reads --file" + inMemory},
      {"view-srtm3", "reads --file and logs what it holds"},
      {"open-area", tiles + inMemory},
      {"project-low-mem", tiles + inMemory},
      {"project-area", tiles + inMemory},
      {"x-project-area", tiles + inMemory},
      {"project-zar2aredoda", "reads the tiles around the centre from SRTMPath (\"" + Paths().SRTMPath + "\")" + inMemory},
      {"single-srtm", "reads --file" + inMemory},
      {"create-250m", tiles + "; writes ExeDir + \"theater\\theater.250\"; the mesh in use is not changed"},
      {"open-3dem", "reads ExeDir + \"korea.bin\" (0 m where it is missing); writes ExeDir + \"theater\\theater.250\"; "
                    "the area stays in memory as the mesh in use"},
      {"save-custom-250", "reads --source; writes ExeDir + --output (ExeDir + \"mesh.250\")"},
      {"resample-mesh250", "reads ExeDir + \"mesh.250\"; writes ExeDir + \"mesh_resampled.250\""},
      {"create-custom-mesh", "writes --file (\"t:\\customeurope.mesh\"), a file of zeros"},
      {"load-custom-matrix", "reads --matrix; writes into --file (\"t:\\customeurope.mesh\"), which create-custom-mesh "
                             "made and which the copy may not extend"},
      {"interpolate", "changes the mesh in memory; reads and writes no file"},
      {"create-o2l2", "writes ExeDir + \"theater\\kelm_out_2b_nevada.o2\" and ExeDir + "
                      "\"theater\\kelm_out_2b_nevada.l2\""},
  };
}

}  // namespace

std::vector<Operation> SrtmOperations() {
  std::vector<Operation> all = TileOperations();
  // Calls the two remaining list functions in turn, so the order is tiles, projections, mesh
  // creation; each entry is moved out of a temporary list.
  for (auto* list : {ProjectionOperations, MeshCreationOperations})
    for (auto& op : list()) all.push_back(std::move(op));
  // Comes after the join, since the descriptions cover commands from all three lists.
  DescribeFiles(all, SrtmFiles());
  return all;
}

}  // namespace tessaret
