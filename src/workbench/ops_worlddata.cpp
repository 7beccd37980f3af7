// Workbench operations of this subsystem: shoreline polygons, the SRTM-3
// sea and lake fix with its void fill, the world-scale tile batch, GLOBE
// and SRTM30 tiles, land-use tiles.
#include <filesystem>
#include <iostream>

#include <unistd.h>

#include "core/errors.h"
#include "core/file_io.h"
#include "installer/external_tools.h"
#include "state/session.h"
#include "platform/files.h"
#include "srtm/srtm3_file.h"
#include "workbench/operation_table.h"
#include "worlddata/coarse_grid_files.h"
#include "worlddata/coarse_patch.h"
#include "worlddata/coast_poly_file.h"
#include "worlddata/gshhs_file.h"
#include "worlddata/land_use_tiles.h"
#include "worlddata/srtm3_fix_batch.h"
#include "worlddata/void_fill.h"
#include "worlddata/world_batch.h"
#include "worlddata/world_batch_jobs.h"
#include "workbench/file_param.h"

namespace tessaret {

namespace {

// The tab constant is also used by the two patch operations built in CoarseOperations, so changing
// its text moves those along with the sea fix and world batch entries.
constexpr const char* kWorldSrtmTab = "World SRTM Editor";
constexpr const char* kSeaFixGroup = "SRTM Sea Fix";
constexpr const char* kWorldBatchGroup = "World batch";

// The returned callback captures the session by reference, so it must not outlive it. Viewer and
// mesh are looked up when the callback runs, so each call draws the mesh as it stands at that
// moment, which lets a batch show its progress tile by tile.
std::function<void()> Redraw(Session& s) {
  return [&s] { s.viewer->render(s.mesh); };
}

// The loaded set is local and goes away on return. What stays in the session is whatever the
// loader leaves in s.view, which is why this operation passes the real view while Polygons passes
// a scratch one. The drawing is collected in image in either case, and the picture parameter
// decides whether it reaches a file.
void LoadShorelines(Session& s, const Params& p, Feedback& fb) {
  PolyImage image;
  const TGshhsFile set = LoadGshhsShorelines(s.paths.native(p.text("file")), s.view, fb, &image);
  if (!p.text("picture").empty()) {
    image.writePng(s.paths.native(p.text("picture")));
    fb.log("polygon picture written to " + s.paths.shown(p.text("picture")));
  }
  int64_t polys = 0;
  // The comparison adds 1 or 0, so entries with Level 0 are left out of the reported number:
  // levels 1, 0 and 2 give "2 polygons loaded" although the set holds three entries.
  for (const auto& poly : set.Polys) polys += poly.Level != 0;
  fb.status(std::to_string(polys) + " polygons loaded");
}

// The paths go into the settings as the user typed them, not converted with native(), because the
// batch receives s.paths as well. The idle check comes first since the batch is handed the
// session's mesh to work in.
void SeaFixBatch(Session& s, const Params& p, Feedback& fb) {
  RequireMeshIdle(s);
  Srtm3FixBatchSettings b;
  b.inputDir = p.text("input-dir");
  b.filledDir = p.text("filled-dir");
  b.fixedDir = p.text("fixed-dir");
  b.shorelines = p.text("shorelines");
  b.lakeIni = p.text("lake-ini");
  b.writeLakePolys = p.flag("write-lake-polys");
  b.lakeDump = p.text("lake-dump");
  b.threads = p.integer("threads");
  // Adapter that lets the batch start an external program without knowing the session. It holds s
  // and fb by reference, which is enough for the length of the call below. A copy kept after
  // SeaFixBatch returns would depend on both still being alive.
  const RunExternal run = [&s, &fb](const std::string& program, const std::vector<std::string>& params,
                                    const std::string& folder) {
    return RunProcessAndWait(s, program, params, folder, fb);
  };
  const auto result = Srtm3FixBatch(b, s.paths, s.mesh, s.view, run, Redraw(s), fb);
  // A misnamed tile is not turned into an exception here. The batch has already returned, and the
  // flag asks the session to end, in the same way as the other operations of this table do it.
  if (result.misnamed) s.terminateRequested = true;
}

// Loads and draws the coast polygons; repairs nothing.
void CoastPolys(Session& s, const Params& p, Feedback& fb) {
  PolyImage image;
  const auto polys = ReadCoastPolyFile(s.paths.native(p.text("file")));
  for (const auto& poly : polys) image.drawPolyline(poly);
  fb.log("coast file contains " + std::to_string(polys.size()) + " polygons");
  if (!p.text("picture").empty()) image.writePng(s.paths.native(p.text("picture")));
  // The view goes back to its origin, so an offset left by an earlier operation does not carry
  // over.
  s.view.offsetX = s.view.offsetY = 0;
  const auto names = ListFiles(s.paths.native(p.text("input-dir")), "*.hgt");
  fb.log("Found " + std::to_string(names.size()) + " files in " + p.text("input-dir"));
  // The tiles are not opened, as the loop works on their names alone. The caption ends up as the
  // last name listed, and an empty folder leaves the earlier caption in place.
  for (const auto& name : names) {
    fb.log("current file: " + name);
    s.view.caption = name;
  }
}

// Works in one of two modes. Without a file it fills the session's mesh in place and redraws it.
// With a file it works on a local tile, leaves the mesh and the viewer alone, and so needs no idle
// check.
void FillVoidsOp(Session& s, const Params& p, Feedback& fb) {
  if (p.text("file").empty()) {
    RequireMeshIdle(s);
    const VoidFillResult r = FillVoids(s.mesh.grid);
    fb.log("void fill: " + std::to_string(r.filled) + " of " + std::to_string(r.voids) + " voids filled");
    s.viewer->render(s.mesh);
    return;
  }
  const auto in = s.paths.native(p.text("file"));
  // With no output given the tile is written over its own source. That works because the whole
  // tile is read into memory and filled before the write starts, an order that has to stay.
  const auto out = p.text("output").empty() ? in : s.paths.native(p.text("output"));
  TSrtm3File tile;
  // Just ConversionError is translated into a usage message here, and other exceptions pass
  // through unchanged. A false result from the reader is a separate case: it sets the session's
  // flag and the function carries on.
  try {
    if (!ReadSrtm3File(in, tile, fb)) s.terminateRequested = true;
  } catch (const ConversionError& e) {
    // A tile's position comes from its name.
    throw UsageError(in.string() + " is not named as a tile (such as N34E126.hgt), so its position is unknown: " +
                     e.what());
  }
  const VoidFillResult r = FillVoids(tile.data);
  fb.log("void fill: " + std::to_string(r.filled) + " of " + std::to_string(r.voids) + " voids filled");
  // The tile is written before the check for leftover voids, so the output file exists even when
  // the operation ends with an error.
  WriteSrtm3File(out, tile, fb);
  // With 12 voids and 0 filled the operation fails. With 12 of 12 it ends normally, and so does a
  // tile without voids, since 0 < 0 is false.
  if (r.filled < r.voids)
    throw UsageError(in.string() + " holds no valid sample; its voids cannot be filled");
}

// Shared by the one-tile operations LakeElevations and FixTile. Each call reads the shoreline file
// again, so running them over many tiles repeats that load, a cost that BatchWorker avoids by
// loading once for its whole list.
TGshhsFile Polygons(Session& s, const Params& p, Feedback& fb) {
  ViewState scratch;  // the marks and view of a one-tile run are not kept
  return LoadGshhsShorelines(s.paths.native(p.text("polygons")), scratch, fb);
}

// First pass of the world batch: the tile's lake shore minima to a file.
void LakeElevations(Session& s, const Params& p, Feedback& fb) {
  const TGshhsFile set = Polygons(s, p, fb);
  const LakeMinima minima = TileLakeElevations(set, s.paths.native(p.text("input")), fb);
  // The file is written whatever the number of lakes. A tile without any therefore still leaves
  // its output behind, and the log line reports 0 lakes.
  WriteFileAtomic(s.paths.native(p.text("output")), LakeMinimaText(minima));
  fb.log(std::to_string(minima.size()) + " lakes with a shore sample in " + p.text("input"));
}

// Collects the tiles' lake files and hands them to the merge in the order in which ListFiles
// returns them. An empty folder is not an error at this point, and the merge is then called with
// an empty list.
void MergeLakes(Session& s, const Params& p, Feedback& fb) {
  const auto dir = s.paths.native(p.text("from"));
  // Checked before listing, so that a mistyped folder is reported and not taken for one that has
  // no lake files.
  if (!DirectoryExists(dir)) throw UsageError("the folder " + dir.string() + " of the lake elevation files does not exist");
  std::vector<std::filesystem::path> files;
  // A listed entry is not used as a file name directly. ListedName takes the name out of it, and
  // the folder is put in front again to get a path that can be opened.
  for (const auto& name : ListFiles(dir, "*.lakes")) files.push_back(dir / ListedName(name));
  MergeLakeElevations(files, s.paths.native(p.text("ini")), fb,
                      p.flag("update") ? MergeMode::UpdateFromTiles : MergeMode::KeepExisting);
}

// A long-lived worker of the world batch: the tiles named on standard input
// (one path a line), the polygons and the merged lake elevations read once.
void BatchWorker(Session& s, const Params& p, Feedback& fb) {
  // The pass name is parsed before any input is consumed and before the polygons are loaded, so a
  // bad value shows up at once.
  const BatchPass pass = ParseBatchPass(p.text("pass"));
  std::vector<std::filesystem::path> tiles;
  std::vector<std::string> lines;
  if (!p.text("list").empty()) {
    lines = ReadLines(s.paths.native(p.text("list")));
  } else {
    // With a terminal on descriptor 0 the worker would sit waiting for someone to type paths, so
    // it stops with a hint. A pipe or a redirected file passes this test.
    if (::isatty(0)) throw UsageError("world-batch-worker reads the tiles (one path a line) from standard input or --list=FILE");
    // Reads up to the end of input before any tile is worked on. A program that feeds the worker
    // through a pipe must close its end, or the pass does not start.
    for (std::string line; std::getline(std::cin, line);) lines.push_back(line);
  }
  for (std::string& line : lines) {
    // Lists written with Windows line ends leave a carriage return on each line: "N34E126.hgt\r"
    // becomes "N34E126.hgt". A line holding nothing but that character becomes empty and is
    // skipped by the next test, as blank lines are.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) tiles.push_back(s.paths.native(line));
  }
  const WorldBatchFolder folder{s.paths.native(p.text("work"))};
  const BatchPolygons polygons = LoadBatchPolygons(s.paths.native(p.text("polygons")), fb);
  // The result may be smaller than the number of tiles, and this function does not treat that as
  // an error. The log line, such as "fix: 7 of 9 tiles made", is where a caller sees the
  // shortfall.
  const int made = RunBatchPass(pass, folder, polygons, tiles, p.integer("threads"), fb);
  fb.log(p.text("pass") + ": " + std::to_string(made) + " of " + std::to_string(tiles.size()) + " tiles made");
}

// The lakes, input and output arguments are all native paths of one type, so the compiler would
// not notice if two were swapped. Keep them in the order lakes, input, output. The merged lake
// file must exist in its final form before this runs.
void FixTile(Session& s, const Params& p, Feedback& fb) {
  const TGshhsFile set = Polygons(s, p, fb);
  FixSrtmTile(set, s.paths.native(p.text("lakes")), s.paths.native(p.text("input")), s.paths.native(p.text("output")),
              fb, p.integer("threads"));
}

// The default is passed as text because it differs by operation: "0" for srtm3-sea-fix, which
// handles a whole folder in one process, and "1" for fix-srtm-tile and world-batch-worker.
ParamDecl ThreadsParam(const char* def) {
  return {"threads", ParamKind::Integer, def, "", "threads for the polygon tests; 0: every core", kThreadCounts};
}

// The entries are filled by position, so the order of the fields matters. Each parameter name must
// match the string its handler asks for: "input-dir" here is what SeaFixBatch passes to p.text.
// When a handler starts to read or write something else, its effects text needs the same change.
std::vector<Operation> SeaFixOperations() {
  return {
      {"load-gshhs", "LoadGshhsShorelines", "Load GSHHS shorelines", kWorldSrtmTab, kSeaFixGroup,
       {{"file", ParamKind::Path, "H:\\wip\\SrtmDev\\GSHHS\\littleendian.b", "", "the GSHHS shoreline file"},
        {"picture", ParamKind::Path, "", "ImagePoly", "PNG file for the drawing of the polygons (none when empty)"}},
       LoadShorelines,
       "reads --file; writes --picture when given", "load GSHHS shorelines and draw them if asked"},
      {"srtm3-sea-fix", "Button13Click", "SRTM-3", kWorldSrtmTab, kSeaFixGroup,
       {{"input-dir", ParamKind::Path, "h:\\wip\\SrtmDev\\SRTM\\unedited", "edSrtmDir", "folder of the tiles to repair"},
        {"filled-dir", ParamKind::Path, "H:\\wip\\SrtmDev\\SRTM\\data filled\\", "", "folder of the void-filled tiles"},
        {"fixed-dir", ParamKind::Path, "H:\\wip\\SrtmDev\\SRTM\\data fixed\\", "", "folder of the repaired tiles"},
        {"shorelines", ParamKind::Path, "H:\\wip\\SrtmDev\\GSHHS\\littleendian.b", "", "the GSHHS shoreline file"},
        {"lake-ini", ParamKind::Path, "H:\\wip\\SrtmDev\\GSHHS\\lakeelevations.ini", "", "the lake elevation file"},
        {"write-lake-polys", ParamKind::Flag, "false", "CBWriteLakePolysToFile", "dump the lake polygons of each tile"},
        {"lake-dump", ParamKind::Path, "h:\\wip\\SrtmDev\\GSHHS\\lakes.b", "", "the lake dump file", {},
         "write-lake-polys"},
        ThreadsParam("0")},
       SeaFixBatch,
       "reads the tiles in --input-dir, --shorelines and --lake-ini; writes the void-filled tiles to "
       "--filled-dir and the repaired ones to --fixed-dir, moves each source to --input-dir + \"done\\\", "
       "writes the log to ExeDir + \"SrtmFixLog.txt\" and, with --write-lake-polys, --lake-dump",
       "fill voids and set sea and lakes level in a folder of SRTM tiles"},
      {"srtm3-coast-polys", "btnSrtm3", "SRTM-3 (coast polygons)", kWorldSrtmTab, kSeaFixGroup,
       {{"file", ParamKind::Path, "h:\\wip\\SrtmDev\\DCW\\lonlat\\coast.poly", "", "the coast polygon file"},
        {"input-dir", ParamKind::Path, "h:\\wip\\SrtmDev\\SRTM\\unedited", "edSrtmDir", "folder of the tiles"},
        {"picture", ParamKind::Path, "", "ImagePoly", "PNG file for the drawing (none when empty)"}},
       CoastPolys,
       "reads --file and the tiles in --input-dir; writes --picture when given",
       "draw a coast polygon file and list the SRTM tiles of a folder"},
      {"fill-voids", "FillVoids", "Fill voids", kWorldSrtmTab, kSeaFixGroup,
       {{"file", ParamKind::Path, "", "", "the SRTM-3 tile to fill; the current mesh when empty"},
        {"output", ParamKind::Path, "", "", "where the filled tile goes; the tile itself when empty"}},
       FillVoidsOp,
       "reads --file (or the mesh in memory); writes --output (or the tile itself)",
       "fill the voids of an SRTM tile from the terrain around them"},
  };
}

// Takes the list by value, puts the polygons parameter in front and returns the result: {input,
// output} becomes {polygons, input, output}. The name has to stay "polygons", since Polygons and
// BatchWorker look it up under that name.
std::vector<ParamDecl> PolygonsParam(std::vector<ParamDecl> rest) {
  rest.insert(rest.begin(), {"polygons", ParamKind::Path, "H:\\wip\\SrtmDev\\GSHHS\\littleendian.b", "",
                             "the GSHHS shoreline file"});
  return rest;
}

// The operations form a chain: lake elevations per tile, then the merge into one list, then the
// repair that reads this list. The worker does the first and last step for many tiles, and
// merge-lake-elevations has to run between its two passes. For that run, point --from at the work
// folder's lakes/ and --ini at its lakeelevations.ini, because the default ini lies elsewhere and
// the fix pass would not read it.
std::vector<Operation> WorldBatchOperations() {
  return {
      {"lake-elevations", "LakeElevations", "Lake elevations of a tile", kWorldSrtmTab, kWorldBatchGroup,
       PolygonsParam({{"input", ParamKind::Path, "", "", "the SRTM-3 tile"},
                      {"output", ParamKind::Path, "", "", "the tile's lake elevation file (name.lakes)"}}),
       LakeElevations,
       "reads --input and the shorelines; writes --output", "find the elevation of each lake of one tile"},
      {"merge-lake-elevations", "MergeLakeElevations", "Merge lake elevations", kWorldSrtmTab, kWorldBatchGroup,
       {{"from", ParamKind::Path, "", "", "folder of the tiles' .lakes files"},
        {"ini", ParamKind::Path, "H:\\wip\\SrtmDev\\GSHHS\\lakeelevations.ini", "",
         "the lake elevation file to add them to"},
        {"update", ParamKind::Flag, "false", "",
         "lakes the files name take their minimum anew (else lakes already in the ini keep their entry)"}},
       MergeLakes,
       "reads the .lakes files in --from; writes --ini", "merge the tiles' lake elevations into one list"},
      {"fix-srtm-tile", "FixSrtmTile", "Repair one tile", kWorldSrtmTab, kWorldBatchGroup,
       PolygonsParam({{"lakes", ParamKind::Path, "H:\\wip\\SrtmDev\\GSHHS\\lakeelevations.ini", "",
                       "the merged lake elevation file (read only)"},
                      {"input", ParamKind::Path, "", "", "the SRTM-3 tile to repair"},
                      {"output", ParamKind::Path, "", "", "the repaired tile"},
                      ThreadsParam("1")}),
       FixTile,
       "reads --input, --lakes and the shorelines; writes --output",
       "repair one SRTM tile's sea and lakes with merged elevations"},
      {"world-batch-worker", "WorldBatchWorker", "World batch worker", kWorldSrtmTab, kWorldBatchGroup,
       PolygonsParam({{"pass", ParamKind::Text, "lakes", "", "lakes (first pass) or fix (repair)"},
                      {"list", ParamKind::Path, "", "", "file of the tiles, one path a line; empty: standard input"},
                      {"work", ParamKind::Path, "", "", "the work folder: lakes/, lakeelevations.ini, fixed/"},
                      ThreadsParam("1")}),
       BatchWorker,
       "reads the tiles named in --list (or on standard input) and --polygons; in the lakes pass writes each "
       "tile's lake elevations to --work + \"lakes/\", in the fix pass reads --work + \"lakeelevations.ini\" "
       "and writes the repaired tiles to --work + \"fixed/\"",
       "run one pass of the world batch on the tiles it is given"},
  };
}

constexpr const char* kCoarseTab = "World GLOBE/SRTM30 Editor";

// The caller owns the record and chooses its type to go with grid, such as TBigGlobeFile with
// BigGlobe. It is passed by reference so that the caller can go on using the data, as Srtm30Start
// does when it cuts tiles. A failed read sets the session's flag, and the record is still shown
// and drawn.
void ReadAndShow(Session& s, CoarseGrid grid, const std::filesystem::path& path, TSrtm3File& record, Feedback& fb) {
  RequireMeshIdle(s);
  if (!ReadCoarseGrid(grid, path, record, fb)) s.terminateRequested = true;
  ShowCoarseGrid(grid, record, s.mesh, fb);
  s.viewer->render(s.mesh);
}

// The files of a source folder, as its "Found N files" line counts them;
// UsageError when the folder is missing or holds none, so that a run which
// found nothing to cut does not end as done.
std::vector<std::string> SourceFiles(const Session& s, const std::string& folder, const std::string& pattern,
                                     const std::string& what, Feedback& fb) {
  const auto native = s.paths.native(folder);
  if (!DirectoryExists(native)) throw UsageError("the folder of the " + what + " " + native.string() + " does not exist");
  auto names = ListFiles(native, pattern);
  // Logged before the emptiness test, so that a failing run also shows "Found 0 files" and the
  // folder as the user gave it.
  fb.log("Found " + std::to_string(names.size()) + " files in " + folder);
  if (names.empty())
    throw UsageError("the folder " + native.string() + " holds no " + what + " (" + pattern + "); nothing was made");
  return names;
}

// Shows the grids one after another in the same mesh, so the last one listed stays in the viewer.
// The lon and lat parameters apply to every grid in the folder. To see grids at their own
// positions, run the operation on folders that hold one grid each.
void GlobeStart(Session& s, const Params& p, Feedback& fb) {
  const std::string folder = p.text("globe-dir");
  const auto names = SourceFiles(s, folder, "*", "GLOBE grids", fb);
  for (const auto& listed : names) {
    const std::string& name = ListedName(listed);
    fb.log("current file: " + name);
    s.view.caption = name;
    // Declared inside the loop so that each file gets a fresh record and nothing is carried over
    // from the grid before. Its position is set from the parameters before the read.
    TBigGlobeFile big;
    big.lon = p.integer("lon");
    big.lat = p.integer("lat");
    ReadAndShow(s, CoarseGrid::BigGlobe, s.paths.native(folder + "\\" + name), big, fb);
  }
}

// Common body of the two coarse view operations, which differ in the grid kind they pass. The path
// is settled first, by parameter or dialog, and the idle check follows inside ReadAndShow.
void ViewTile(Session& s, const Params& p, Feedback& fb, CoarseGrid grid, const char* caption) {
  const auto path = FileParamOrDialogPath(s.paths, p, "file", {caption, "", "h:\\wip\\SrtmDev"}, fb);
  TSrtm3File tile;
  ReadAndShow(s, grid, path, tile, fb);
}

void Srtm30Start(Session& s, const Params& p, Feedback& fb) {
  const std::string folder = p.text("srtm30-dir");
  const auto names = SourceFiles(s, folder, "*.hgt", "SRTM30 grids", fb);
  // The first listed grid is the one processed, even if the log has just counted several. front()
  // is valid because SourceFiles throws when the list is empty.
  const std::string& name = ListedName(names.front());
  fb.log("current file: " + name);
  s.view.caption = name;
  TBigSrtm30File big;
  big.lon = p.integer("lon");
  big.lat = p.integer("lat");
  ReadAndShow(s, CoarseGrid::BigSrtm30, s.paths.native(folder + "\\" + name), big, fb);
  // Cuts from the record that ReadAndShow has just filled, so it has to come after that call. The
  // position set above is part of the same record.
  CutSrtm30Tiles(big, s.paths.native(p.text("output")), fb);
}

// Counterpart of SeaFixBatch for the coarse tiles, without an external program or a thread count.
// Here too the settings carry the paths as typed, and the batch gets s.paths along with them.
void Srtm30Fix(Session& s, const Params& p, Feedback& fb) {
  RequireMeshIdle(s);
  Srtm30FixSettings b;
  b.lakeIni = p.text("lake-ini");
  b.shorelines = p.text("shorelines");
  b.tilesDir = p.text("tiles-dir");
  b.fixedDir = p.text("fixed-dir");
  b.testDir = p.text("test-dir");
  if (Srtm30FixBatch(b, s.paths, s.mesh, s.view, Redraw(s), fb).misnamed) s.terminateRequested = true;
}

// The patch operations at the end appear on the World SRTM tab, not on the coarse one, although
// they are built here with the other users of coarse grids.
std::vector<Operation> CoarseOperations() {
  return {
      {"globe-tiles", "btnGlobeTileGeneratorStartClick", "Start", kCoarseTab, "GLOBE 1\u00b0x1\u00b0 Tile Generator",
       {{"globe-dir", ParamKind::Path, "h:\\wip\\SrtmDev\\GLOBE", "edGlobeDir", "folder of the GLOBE grids"},
        {"lon", ParamKind::Integer, "-180", "edLon", "west edge of the grids", kLongitudes},
        {"lat", ParamKind::Integer, "90", "edLat", "north edge of the grids", kLatitudes}},
       GlobeStart,
       "reads the GLOBE grids in --globe-dir; writes nothing (each grid is shown)",
       "show each GLOBE grid of a folder in the viewer"},
      {"globe-view-tile", "btnViewTileClick", "View Tile", kCoarseTab, "GLOBE 1\u00b0x1\u00b0 Tile Generator",
       {{"file", ParamKind::Path, "", "OpenDialog1", "the GLOBE tile (asked for when not given)"}},
       [](Session& s, const Params& p, Feedback& fb) { ViewTile(s, p, fb, CoarseGrid::SmallGlobe, "View Tile"); },
       "reads --file; writes nothing (the tile is shown)", "show one GLOBE tile in the viewer"},
      {"srtm30-tiles", "Button12Click", "Start", kCoarseTab, "SRTM30 1\u00b0x1\u00b0 Tile Generator",
       {{"srtm30-dir", ParamKind::Path, "h:\\wip\\SrtmDev\\SRTM-30 Plus", "LabeledEdit2", "folder of the SRTM30 grids"},
        {"lon", ParamKind::Integer, "-180", "LabeledEdit3", "west edge of the grid", kLongitudes},
        {"lat", ParamKind::Integer, "-60", "LabeledEdit4", "north edge of the grid", kLatitudes},
        {"output", ParamKind::Path, "h:\\wip\\SrtmDev\\Srtm-30 plus\\small\\", "", "folder of the .s30 tiles"}},
       Srtm30Start,
       "reads the first SRTM30 grid (.hgt) in --srtm30-dir; writes its 1-degree .s30 tiles to --output",
       "cut an SRTM30 grid into 1-degree tiles"},
      {"srtm30-view-tile", "Button15Click", "View Tile", kCoarseTab, "SRTM30 1\u00b0x1\u00b0 Tile Generator",
       {{"file", ParamKind::Path, "", "OpenDialog1", "the .s30 tile (asked for when not given)"}},
       [](Session& s, const Params& p, Feedback& fb) { ViewTile(s, p, fb, CoarseGrid::SmallSrtm30, "View Tile"); },
       "reads --file; writes nothing (the tile is shown)", "show one SRTM30 tile in the viewer"},
      {"srtm30-gshhs-fix", "Button16Click", "Gshhs Fix", kCoarseTab, "SRTM30 1\u00b0x1\u00b0 Tile Generator",
       {{"lake-ini", ParamKind::Path, "h:\\wip\\SrtmDev\\GSHHS\\lakeelevations.ini", "", "the lake elevation file"},
        {"shorelines", ParamKind::Path, "h:\\wip\\SrtmDev\\GSHHS\\littleendian.b", "", "the GSHHS shoreline file"},
        {"tiles-dir", ParamKind::Path, "h:\\wip\\SrtmDev\\SRTM-30 Plus\\tiles\\", "", "the tiles to repair"},
        {"fixed-dir", ParamKind::Path, "h:\\wip\\SrtmDev\\SRTM-30 Plus\\tiles fixed\\", "", "the repaired tiles"},
        {"test-dir", ParamKind::Path, "h:\\wip\\SrtmDev\\SRTM-30 Plus\\test\\", "", "where the sources go"}},
       Srtm30Fix,
       "reads --lake-ini, --shorelines and the tiles in --tiles-dir; writes the repaired tiles to --fixed-dir "
       "and moves each source to --test-dir", "repair the sea and lakes of a folder of SRTM30 tiles"},
      {"srtm3-globe-patch", "btnSrtmPathSelectClick", "Select", kWorldSrtmTab, "Patch SRTM files with GLOBE data",
       {{"file", ParamKind::Path, "", "OpenDialog1", "the SRTM-3 tile to patch (asked for when not given)"},
        {"globe-dir", ParamKind::Path, "h:\\wip\\SrtmDev\\GLOBE\\tiles\\", "", "folder of the GLOBE tiles"},
        {"merged-dir", ParamKind::Path, "h:\\wip\\SrtmDev\\srtm\\data merged\\", "", "folder of the patched tiles"}},
       [](Session& s, const Params& p, Feedback& fb) {
         // The file is asked for before the idle check, so a user may pick a tile and then be told
         // that the mesh is busy. The tile's path is already native when it is handed on, while
         // the two folders go in as typed.
         const auto path = FileParamOrDialogPath(s.paths, p, "file", {"Select an SRTM3 file to patch...", "", "h:\\wip\\SrtmDev\\srtm\\data extracted\\"}, fb);
         RequireMeshIdle(s);
         if (!PatchSrtm3WithGlobe(path.string(), p.text("globe-dir"), p.text("merged-dir"), s.paths, s.mesh, s.view, fb))
           s.terminateRequested = true;
         s.viewer->render(s.mesh);
       },
       "reads --file and the GLOBE tiles in --globe-dir; writes the patched tile to --merged-dir",
       "patch an SRTM tile with GLOBE data"},
      {"srtm3-srtm30-patch", "Button14Click", "Start", kWorldSrtmTab, "Patch SRTM files with SRTM30 data",
       {{"folder", ParamKind::Path, "h:\\wip\\SrtmDev\\SRTM\\data voids", "LabeledEdit1", "the SRTM-3 tiles with voids"},
        {"srtm30-dir", ParamKind::Path, "h:\\wip\\SrtmDev\\SRTM-30 Plus\\tiles fixed\\", "",
         "folder of the repaired .s30 tiles"}},
       [](Session& s, const Params& p, Feedback& fb) {
         RequireMeshIdle(s);
         // The whole folder is patched in one call, and the mesh is drawn once afterwards, so the
         // viewer shows what the batch left in it last.
         if (PatchSrtm3WithSrtm30(p.text("folder"), p.text("srtm30-dir"), s.paths, s.mesh, s.view, fb).misnamed)
           s.terminateRequested = true;
         s.viewer->render(s.mesh);
       },
       "reads the tiles in --folder and the .s30 tiles in --srtm30-dir; writes the patched tiles to --folder "
       "+ \"fixed\\\" and moves each source to --folder + \"done\\\"", "patch a folder of SRTM tiles with SRTM30 data"},
  };
}

constexpr const char* kLandUseTab = "USGS Land Use";
constexpr const char* kLandCoverGroup = "Land cover";
constexpr const char* kLandUseImage = "e:\\wip\\SrtmDev\\USGS\\global_land_use\\goge2_0ll.img";

// land-use-open and land-cover-view both store their grid in s.view.byteGrid, so the later one
// replaces the earlier. land-use-tiles does not use that grid and reads its own --image, so
// opening an image first is not required.
std::vector<Operation> LandUseOperations() {
  return {
      {"land-use-open", "btnUsgsLandUseOpenImage", "Open *.img", kLandUseTab, kLandCoverGroup,
       {{"image", ParamKind::Path, kLandUseImage, "", "the land-use image (21600 rows of 43200 bytes)"}},
       [](Session& s, const Params& p, Feedback& fb) {
         RequireMeshIdle(s);
         // The grid stays in memory until another operation replaces it. An image of the size
         // named in the parameter text takes 21600 x 43200 = 933,120,000 bytes.
         s.view.byteGrid = ReadLandUseImage(s.paths.native(p.text("image")), s.mesh, fb);
         fb.log("land-use image read: " + std::to_string(s.view.byteGrid.width()) + " x " +
                std::to_string(s.view.byteGrid.height()));
         s.viewer->render(s.mesh);
       },
       "reads --image; writes nothing (the image is kept for the session)",
       "load a land-use image for the rest of the session"},
      {"land-use-tiles", "Button17", "1x1 Tile Generator", kLandUseTab, kLandCoverGroup,
       {{"image", ParamKind::Path, kLandUseImage, "", "the land-use image to cut"},
        {"output", ParamKind::Path, "h:\\wip\\SrtmDev\\USGS\\global_forest_density\\fdd\\", "",
         "folder of the .fdd tiles"}},
       [](Session& s, const Params& p, Feedback& fb) {
         const auto folder = s.paths.native(p.text("output"));
         // Tested before the large image is touched, so a wrong folder fails right away. The
         // folder is not created here.
         if (!DirectoryExists(folder)) throw UsageError("the output folder " + folder.string() + " does not exist");
         CutLandUseImageTiles(s.paths.native(p.text("image")), folder, fb);
       },
       "reads --image; writes the .fdd tiles to --output", "cut a land-use image into 1-degree tiles"},
      {"land-cover-view", "Button18", "View Tile", kLandUseTab, kLandCoverGroup,
       {{"file", ParamKind::Path, "", "OpenDialog1", "the .fdd tile (asked for when not given)"}},
       [](Session& s, const Params& p, Feedback& fb) {
         RequireMeshIdle(s);
         const auto path = FileParamOrDialogPath(s.paths, p, "file", {"View Tile", "", "h:\\wip\\SrtmDev\\USGS"}, fb);
         TLandCoverFile tile;
         if (!ReadLandCoverTile(path, tile, fb)) s.terminateRequested = true;
         // The byte grid belonging to the tile is kept in the view, and the mesh is set up in the
         // same call, so the drawing has to follow it.
         s.view.byteGrid = ShowLandCoverTile(tile, s.mesh);
         s.viewer->render(s.mesh);
       },
       "reads --file; writes nothing (the tile is shown)", "show one land-cover tile in the viewer"},
      {"two-byte-to-one", "Button23", "2byte > 1byte", kLandUseTab, kLandCoverGroup,
       {{"input", ParamKind::Path, "", "OpenDialog1", "the two-byte raster (asked for when not given)"},
        {"output", ParamKind::Path, "", "OpenDialog1", "the one-byte raster to write (asked for when not given)"}},
       [](Session& s, const Params& p, Feedback& fb) {
         // Both numbers are fixed text, logged before a path is known. They are not measured from
         // the raster.
         fb.log("86400");
         fb.log("43200");
         // The two dialogs carry the same caption, so their order is what tells the user which
         // file is meant: input first, then output. Logging each path as soon as it is known keeps
         // the input on record if the second choice fails.
         const auto in = FileParamOrDialogPath(s.paths, p, "input", {"2byte > 1byte", "", "h:\\wip\\SrtmDev"}, fb);
         fb.log(in.string());
         const auto out = FileParamOrDialogPath(s.paths, p, "output", {"2byte > 1byte", "", "h:\\wip\\SrtmDev"}, fb);
         fb.log(out.string());
         ConvertTwoByteRaster(in, out, fb);
       },
       "reads --input; writes --output", "turn a two-byte raster into a one-byte one"},
  };
}

}  // namespace

// Joins the four lists into the table for this subsystem, in the order they are named below. An
// operation added to one of those functions is picked up by itself, but a new list function has to
// be entered here or its operations stay out of the table.
std::vector<Operation> WorldDataOperations() {
  std::vector<Operation> all;
  // Each list() call returns a temporary vector that lives until its inner loop ends, so its
  // entries can be moved out instead of copied.
  for (auto list : {SeaFixOperations, WorldBatchOperations, CoarseOperations, LandUseOperations})
    for (auto& op : list()) all.push_back(std::move(op));
  return all;
}

}  // namespace tessaret
