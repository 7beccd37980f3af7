/*
 * Builds a theater's terrain files, a preview and, where GDAL is available, a GeoTIFF from
 * elevation tiles and a shoreline file, redoing a step when its result is out of date. BuildRun
 * goes through the steps under a lock on the work folder: find tiles, import a DEM or shorelines
 * if asked, level lakes, merge their elevations, repair tiles, then project, cut and save. Later
 * steps read what earlier ones left in the work folder or in BuildRun's members, so the order
 * matters. Imports and the theater step ask BuildRecord whether to run, tile passes ask a reason
 * function per tile, and the merge compares text. TheaterBuildStatus puts the same questions
 * without doing the work.
 */
#include "theater/theater_build.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <set>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/null_feedback.h"
#include "core/numbers.h"
#include "gis/dem_import.h"
#include "gis/gdal_support.h"
#include "gis/geo_raster.h"
#include "gis/mesh_georeference.h"
#include "gis/shoreline_import.h"
#include "platform/png_file.h"
#include "platform/process.h"
#include "srtm/projection.h"
#include "srtm/srtm3_file.h"
#include "terrain_files/mesh_files.h"
#include "theater/tile_index.h"
#include "viewer/elevation_colour.h"
#include "worlddata/build_record.h"
#include "worlddata/void_fill.h"
#include "worlddata/world_batch.h"
#include "worlddata/world_batch_jobs.h"

namespace tessaret {

namespace {

namespace fs = std::filesystem;

// These names key the steps in the build record, which outlives a run, and BuildRun and
// TheaterBuildStatus must ask under the same ones.
constexpr const char* kShorelinesStep = "shorelines";
constexpr const char* kDemStep = "dem";
constexpr const char* kTheaterStep = "theater";
constexpr int kPreviewSide = 1024;

// Where the build keeps what it makes, below the work folder.
struct BuildFolders {
  // The one stored path; the others are derived from it on each call, so a BuildFolders is made
  // from the work folder alone and touches no disk.
  fs::path work;
  fs::path record() const { return work / "build-record.ini"; }
  fs::path importedShorelines() const { return work / "shorelines.b"; }
  fs::path demTiles() const { return work / "dem-tiles"; }
  WorldBatchFolder batch() const { return {work / "batch"}; }
  fs::path projected() const { return work / "projected"; }  // links to the repaired tiles of the cover
  fs::path preview() const { return work / "theater.png"; }
  fs::path geotiff() const { return work / "theater.tif"; }
};

// The two results that lie in the installer folder, not the work folder; TheaterOutputs lists
// them, so they must name the places where MakeTheater's save calls write.
fs::path InstallerTerrain(const TheaterRecipe& r) { return r.installer / "terrain" / "terrain.dat"; }
fs::path InstallerTheater250(const TheaterRecipe& r) { return r.installer / "theater" / "theater.250"; }

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", s);
  return text;
}

// Times one step by its scope: the constructor announces the step, the destructor appends its
// seconds to the summary. The entry is therefore added on an early return or an exception too, and
// the summary must outlive the clock.
class StepClock {
 public:
  StepClock(TheaterBuildSummary& s, std::string name, Feedback& fb) : s_(s), name_(std::move(name)) {
    fb.status(name_ + "...");
  }
  ~StepClock() {
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start_;
    s_.seconds.emplace_back(name_, d.count());
  }

 private:
  TheaterBuildSummary& s_;
  std::string name_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The tiles of the theater's cover: those found (path by corner) and those
// missing.
struct Cover {
  AreaBox box;
  std::vector<std::pair<TileCorner, fs::path>> found;
  std::vector<TileCorner> missing;
  std::vector<fs::path> tiles() const {
    std::vector<fs::path> t;
    for (const auto& [corner, path] : found) t.push_back(path);
    return t;
  }
};

// Walks the box with both ends included, south to north and west to east within a row: west 6,
// east 8, south 45, north 46 gives 3 x 2 = 6 corners. Each corner lands in exactly one of the two
// lists, and the order of `found` becomes the order of the tile passes. Corners are pairs of
// longitude, then latitude.
Cover CoverOf(const TheaterRecipe& r, const TileIndex& index) {
  Cover c;
  c.box = TheaterTileCover(r.centreLon, r.centreLat, r.size);
  for (int lat = c.box.south; lat <= c.box.north; ++lat)
    for (int lon = c.box.west; lon <= c.box.east; ++lon) {
      if (const auto path = index.find({lon, lat})) c.found.emplace_back(TileCorner{lon, lat}, *path);
      else c.missing.push_back({lon, lat});
    }
  return c;
}

std::string BoxText(const AreaBox& b) {
  // Seven characters of an .hgt name are the tile's corner, so the text reads like "N45E006 ..
  // N46E008". Both names are tiles inside the box, since its north and east are the last corners,
  // not the outer edge.
  return HgtFileName(b.west, b.south).substr(0, 7) + " .. " + HgtFileName(b.east, b.north).substr(0, 7);
}

// The shoreline file the batch reads: the recipe's GSHHS file, or the
// vector file imported as one.
StepInputs ShorelineInputs(const TheaterRecipe& r) {
  // The level field counts as an input beside the file's hash, because another field gives other
  // shorelines from the same file.
  return {{"source", FileHash(r.shorelines)}, {"level-field", r.levelField}};
}
// An import needs both a level field and an extension other than ".b"; the comparison is
// case-sensitive. Without a level field the recipe's file goes to the batch as it is.
bool ImportsShorelines(const TheaterRecipe& r) { return !r.levelField.empty() && r.shorelines.extension() != ".b"; }
fs::path PolygonFile(const TheaterRecipe& r, const BuildFolders& f) {
  return ImportsShorelines(r) ? f.importedShorelines() : r.shorelines;
}

void ImportShorelinesStep(const TheaterRecipe& r, const BuildFolders& f, BuildRecord& record, Feedback& fb) {
  const StepOutputs out{{"shorelines", f.importedShorelines()}};
  const StepInputs in = ShorelineInputs(r);
  // The record gives a reason to redo the step, or nothing when the result still stands. GDAL is
  // required only after this question, so a kept import does not need it.
  const auto why = record.whyRedo(kShorelinesStep, in, out);
  if (!why) return fb.log("shorelines: kept " + f.importedShorelines().string());
  RequireGdal("build-theater (shorelines from " + r.shorelines.string() + ")");
  fb.log("shorelines: importing " + r.shorelines.string() + " (" + *why + ")");
  ShorelineImport im{r.shorelines.string(), r.levelField, f.importedShorelines().string(), ""};
  ImportShorelines(im, Paths(), fb);
  // Marked and saved right after the import, so a failure in a later step does not lose it; an
  // import that throws never gets here and is not marked.
  record.markDone(kShorelinesStep, in, out);
  record.save(f.record());
}

// The DEM imported over copies of the cover's tiles; the cover then takes
// its tiles from there.
StepInputs DemInputs(const TheaterRecipe& r, const Cover& source) {
  // `source` must be the cover of the recipe's own tiles, not the one taken from the DEM folder
  // afterwards: hashing the step's own results as its inputs would compare the wrong files.
  StepInputs in{{"dem", FileHash(r.dem)}};
  for (const auto& [corner, path] : source.found) in["tile." + HgtFileName(corner.first, corner.second)] = FileHash(path);
  return in;
}

StepOutputs DemOutputs(const BuildFolders& f) {
  // Lists whatever the folder holds now, keyed by file name. The error_code forms keep a folder
  // that does not exist from throwing; the result is then empty, which the callers take as "not
  // done yet".
  StepOutputs out;
  std::error_code ec;
  for (fs::directory_iterator it(f.demTiles(), ec), end; !ec && it != end; it.increment(ec))
    out[it->path().filename().string()] = it->path();
  return out;
}

void ImportDemStep(const TheaterRecipe& r, const BuildFolders& f, const Cover& source, BuildRecord& record,
                   Feedback& fb) {
  const StepInputs in = DemInputs(r, source);
  const StepOutputs before = DemOutputs(f);
  const auto why = before.empty() ? std::optional<std::string>("not done yet") : record.whyRedo(kDemStep, in, before);
  if (!why) return fb.log("dem: kept the tiles imported from " + r.dem.string());
  RequireGdal("build-theater (dem=" + r.dem.string() + ")");
  fb.log("dem: importing " + r.dem.string() + " (" + *why + ")");
  // The folder is emptied first so that tiles of an earlier cover do not linger and get listed as
  // outputs. The import then works on copies, which leaves the recipe's own tiles unchanged.
  fs::remove_all(f.demTiles());
  fs::create_directories(f.demTiles());
  for (const auto& [corner, path] : source.found)
    CopyFileNew(path, f.demTiles() / HgtFileName(corner.first, corner.second));
  DemImport im;
  im.source = r.dem.string();
  im.tileDir = f.demTiles().string() + "/";
  im.layout = TileLayout::Flat;
  ImportDem(im, Paths(), fb);
  // The outputs are listed afresh here because `before` shows the folder as it was ahead of the
  // import.
  record.markDone(kDemStep, in, DemOutputs(f));
  record.save(f.record());
}

// The machines of `sshlogin` run the pass as long-lived workers, a chunk of
// tiles each, through GNU parallel.
void RunPassThroughParallel(BatchPass pass, const TheaterRecipe& r, const BuildFolders& f, const fs::path& polygons,
                            const std::vector<fs::path>& tiles, const TheaterBuildOptions& o, Feedback& fb) {
  const auto parallel = FindProgramOnPath("parallel", std::getenv("PATH") ? std::getenv("PATH") : "");
  if (!parallel) throw UsageError("sshlogin= needs GNU parallel (Debian package parallel), which is not installed");
  // Each pass has its own list file, which becomes the standard input of GNU parallel. The paths
  // are made absolute so that they do not depend on a worker's current folder; machines reached by
  // ssh must see the files under the same paths.
  const fs::path list = f.work / (std::string(pass == BatchPass::Lakes ? "lakes" : "fix") + "-tiles.list");
  std::string text;
  for (const auto& t : tiles) text += fs::absolute(t).string() + "\n";
  WriteFileAtomic(list, text);
  // Quotes a word for the shell: the whole goes in single quotes, and a quote inside closes,
  // escapes and reopens them, so a'b becomes 'a'\''b'. It is needed because GNU parallel hands the
  // command to a shell as one string.
  const auto quote = [](const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  };
  const std::string command = quote(o.workbench.string()) + " --quiet world-batch-worker --pass=" +
                              (pass == BatchPass::Lakes ? "lakes" : "fix") + " --polygons=" +
                              quote(fs::absolute(polygons).string()) + " --work=" +
                              quote(fs::absolute(f.batch().work).string());
  ProcessSpec launch;
  launch.program = *parallel;
  launch.input = list;
  // With --pipe and -N 16 each worker gets up to 16 lines of the list on its standard input: 40
  // tiles make chunks of 16, 16 and 8. After a first failure "soon,fail=1" starts no more chunks
  // but lets the running ones finish.
  launch.args = {"--will-cite", "--halt", "soon,fail=1", "--pipe", "-N", "16", "--sshlogin", r.sshlogin};
  if (r.jobs > 0) launch.args.insert(launch.args.end(), {"-j", std::to_string(r.jobs)});
  launch.args.push_back(command);
  // Ctrl-C or SIGTERM stops the workers too (they run in a process group
  // of their own), instead of leaving them to run on.
  const TerminationSignals signals;
  Process p;
  if (!p.start(launch)) throw UsageError("GNU parallel could not be started: " + p.startFailure());
  const uint32_t status = WaitForProcess(p, fb, false, [] { return TerminationSignals::requested(); });
  // The stop request is looked at before the exit status, so an interrupted build is reported as
  // such and not as a failure of the workers.
  if (TerminationSignals::requested()) {
    p.stop(std::chrono::seconds(5));
    throw UsageError("the build was asked to stop; the tiles the workers finished are kept");
  }
  if (status != 0)
    throw UsageError("the tile workers of sshlogin=" + r.sshlogin + " failed (GNU parallel ended with status " +
                     std::to_string(status) + "); the tiles they finished are kept");
}

template <class Why>
std::vector<fs::path> StaleTiles(const std::vector<fs::path>& tiles, Why why, std::string& firstWhy) {
  // `why` gives a reason for a stale tile and nothing for a current one. The order of `tiles` is
  // kept, and `firstWhy` gets the name and reason of the first stale tile; with none stale it is
  // left untouched.
  std::vector<fs::path> stale;
  for (const auto& t : tiles)
    if (auto w = why(t)) {
      if (stale.empty()) firstWhy = t.filename().string() + ": " + *w;
      stale.push_back(t);
    }
  return stale;
}

// A pass that ended well has made every tile's result current; one whose
// workers failed unseen (a machine of sshlogin=) has not.
template <class Why>
void RequireCurrent(const char* pass, const std::vector<fs::path>& tiles, Why why) {
  // Puts the pass's own question again to the tiles it was given, so success is judged by the
  // results on disk and not by an exit status or a returned count.
  std::string first;
  const auto left = StaleTiles(tiles, why, first);
  if (!left.empty())
    throw UsageError("the " + std::string(pass) + " pass left " + std::to_string(left.size()) + " of " +
                     std::to_string(tiles.size()) + " tiles undone (" + first + "); the tiles it finished are kept");
}

int RunPass(BatchPass pass, const TheaterRecipe& r, const BuildFolders& f, const fs::path& polygonFile,
            std::optional<BatchPolygons>& polygons, const std::vector<fs::path>& stale, const TheaterBuildOptions& o,
            Feedback& fb) {
  // Nothing stale means no worker is started and no polygons are loaded.
  if (stale.empty()) return 0;
  if (!r.sshlogin.empty()) {
    RunPassThroughParallel(pass, r, f, polygonFile, stale, o, fb);
    fb.log(std::string(pass == BatchPass::Lakes ? "lakes" : "fix") + ": " + std::to_string(stale.size()) +
           " tiles through GNU parallel on " + r.sshlogin);
    return static_cast<int>(stale.size());
  }
  // The polygons are loaded at the first local pass that has work and stay in the caller's
  // optional, so the fix pass reuses what the lakes pass loaded. A run through sshlogin leaves
  // them unloaded here, as the workers get the path of the polygon file.
  if (!polygons) {
    NullFeedback quiet;
    polygons = LoadBatchPolygons(polygonFile, quiet);
  }
  return RunBatchPass(pass, f.batch(), *polygons, stale, r.jobs, fb);
}

// The lake elevations merged from the first passes of the cover's tiles
// alone, so that a tile taken away takes its lakes' minima with it; the
// file is written only when that text differs.
IniFile MergedLakes(const BuildFolders& f, const std::vector<fs::path>& tiles) {
  // Starts from an empty file rather than the saved one; otherwise sections of lakes that no tile
  // of the cover has any more would survive the merge.
  IniFile ini;
  MergeLakeMinima(LakeFilesOf(f.batch(), tiles), ini, MergeMode::UpdateFromTiles);
  return ini;
}

bool MergeIsCurrent(const BuildFolders& f, const IniFile& merged) {
  // A missing file counts as not current. Otherwise the complete texts are compared, so a lake
  // added, dropped or given another elevation shows as a difference.
  std::error_code ec;
  if (!fs::exists(f.batch().lakeIni(), ec)) return false;
  return IniFile::Load(f.batch().lakeIni()).text() == merged.text();
}

StepInputs TheaterInputs(const TheaterRecipe& r, const BuildFolders& f, const Cover& c) {
  // Whatever should cause a new projection has to be listed here. The number of jobs is left out,
  // so changing it alone does not redo the theater. The tile keys carry the corner, so a tile that
  // appears or disappears changes the set of inputs.
  StepInputs in{{"center-lon", std::to_string(r.centreLon)},
                {"center-lat", std::to_string(r.centreLat)},
                {"size", std::to_string(r.size)},
                {"resampling", ResamplingName(r.resampling)}};
  for (const auto& [corner, path] : c.found)
    in["tile." + HgtFileName(corner.first, corner.second)] = FixedTileHash(f.batch(), path);
  return in;
}

StepOutputs TheaterOutputs(const TheaterRecipe& r, const BuildFolders& f) {
  StepOutputs out{{"terrain.dat", InstallerTerrain(r)}, {"theater.250", InstallerTheater250(r)}, {"preview", f.preview()}};
  // The same GDAL test guards the writing in MakeTheater, so the record does not expect a GeoTIFF
  // that this installation cannot make.
  if (GdalAvailable()) out["geotiff"] = f.geotiff();
  return out;
}

// The N x N square about the projection centre, whose post N/2 - 1 the
// centre is, as Save selection cuts it; values -499 .. -1 become 0.
MeshState CutSquare(const MeshState& full, int n) {
  // The origin is the projected position of post (0, 0), with x growing eastwards and y
  // southwards, so the projection centre lies at -ProjOriginX / kCellSize and ProjOriginY /
  // kCellSize posts. For n = 4096 and cx = 5000, x0 is 5000 - 2047 = 2953: the square has 2047
  // posts west of the centre post and 2048 east of it.
  const int64_t cx = Round(-full.ProjOriginX / kCellSize), cy = Round(full.ProjOriginY / kCellSize);
  const int64_t x0 = cx - (n / 2 - 1), y0 = cy - (n / 2 - 1);
  if (x0 < 0 || y0 < 0 || x0 + n > full.GridWidth || y0 + n > full.GridHeight)
    throw UsageError("the projected area (" + std::to_string(full.GridWidth) + " x " + std::to_string(full.GridHeight) +
                     " posts) does not hold the theater's square about post " + std::to_string(cx) + ", " +
                     std::to_string(cy));
  MeshState sq;
  sq.grid.resize(n, n, 0);
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) {
      // Values of -500 and below pass through unchanged, so that the void fill that follows in
      // MakeTheater still finds them.
      const int16_t v = full.grid[x0 + x][y0 + y];
      sq.grid[x][y] = (v > -500 && v < 0) ? int16_t(0) : v;
    }
  sq.GridWidth = sq.GridHeight = n;
  // The origin moves with the cut: x0 posts east, and y0 posts south, which is a smaller northing.
  // Without this the square would be georeferenced at the corner of the larger area.
  sq.ProjOriginX = full.ProjOriginX + x0 * kCellSize;
  sq.ProjOriginY = full.ProjOriginY - y0 * kCellSize;
  sq.TheaterCenterPosX = sq.TheaterCenterPosY = n / 2 - 1;
  return sq;
}

// The mesh with the grid's extra column and row that the loaders keep.
MeshState WithLoaderMargin(MeshState sq) {
  // GridWidth and GridHeight stay at n while the grid itself becomes n + 1 on a side, for instance
  // 4097 x 4097 for 4096 posts. The added column and row hold 0.
  const int n = sq.GridWidth;
  TSrtmGrid g;
  g.resize(n + 1, n + 1, 0);
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) g[x][y] = sq.grid[x][y];
  sq.grid = std::move(g);
  return sq;
}

void WritePreview(const MeshState& sq, const fs::path& path) {
  // Takes every step-th post without averaging: 4096 posts give step 4 and a side of 1024, while
  // 1536 posts give step 1 and keep their 1536. Posts beyond side * step are not drawn.
  const int step = std::max(1, sq.GridWidth / kPreviewSide), side = sq.GridWidth / step;
  // The colour range starts at 0, and `hi` at 1, so a square that is all sea still has a range
  // that is not empty.
  int16_t lo = 0, hi = 1;
  for (int x = 0; x < sq.GridWidth; ++x)
    for (int y = 0; y < sq.GridHeight; ++y) hi = std::max(hi, sq.grid[x][y]);
  const Palette palette = DefaultPalette();
  std::vector<uint8_t> rgb(3 * size_t(side) * side);
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) {
      const Rgb c = ElevationColour(sq.grid[i * step][j * step], palette, lo, hi);
      uint8_t* p = &rgb[3 * (size_t(j) * side + i)];
      p[0] = c.r, p[1] = c.g, p[2] = c.b;
    }
  WritePng(path, side, side, rgb, PngCompression::Fast);
}

void MakeTheater(const TheaterRecipe& r, const BuildFolders& f, const Cover& c, TheaterBuildSummary& s, Feedback& fb) {
  // The projection reads the flat layout below one folder: links to the
  // repaired tiles of the cover, and nothing else.
  fs::remove_all(f.projected());
  fs::create_directories(f.projected());
  // The link targets are absolute because a relative target would be resolved from the folder of
  // the link, not from the current folder.
  for (const auto& [corner, path] : c.found)
    fs::create_symlink(fs::absolute(f.batch().fixed(path)), f.projected() / HgtFileName(corner.first, corner.second));
  Paths paths;
  paths.ExeDir = f.work.string() + "/";
  paths.SRTMPath = f.projected().string() + "/";
  MeshState full;
  ThreadProjectionSettings t;
  t.fullResolution = true;
  t.box = c.box;
  t.centreLon = r.centreLon;
  t.centreLat = r.centreLat;
  t.resampling = r.resampling;
  t.threads = r.jobs;
  ViewerHooks viewer;
  ThreadProjection(full, t, paths, OverlayBuilder{}, viewer, fb);
  MeshState sq = CutSquare(full, r.size);
  full = MeshState();  // the area's memory back before the fill
  // The fill runs after the cut and before the margin is added, so it works on the theater's own n
  // x n posts and does not see the margin's zeros. Voids left over are taken to mean that there
  // was no elevation to fill from, and the build stops before it writes to the installer folder.
  const VoidFillResult filled = FillVoids(sq.grid);
  if (filled.filled < filled.voids) throw UsageError("the theater's square holds no elevation at all");
  s.voidsFilled = filled.filled;
  fb.log("theater: " + std::to_string(filled.filled) + " voids filled after the projection");
  sq = WithLoaderMargin(std::move(sq));
  Paths installer;
  installer.ExeDir = r.installer.string() + "/";
  fs::create_directories(r.installer / "terrain");
  fs::create_directories(r.installer / "theater");
  SaveInstallerTerrain(sq, installer, fb);
  Save250m(sq, installer, fb);
  WritePreview(sq, f.preview());
  if (GdalAvailable()) {
    MeshGeoreference where;
    where.layout = MeshLayout::Laea;
    where.centreLon = r.centreLon;
    where.centreLat = r.centreLat;
    WriteGeoTiff(f.geotiff(), MeshRaster(sq, where));
  }
}

int LakesLevelled(const BuildFolders& f, const std::vector<fs::path>& tiles, const IniFile& merged) {
  // A set, because a lake that reaches over several tiles is listed by each of them but counts
  // once. Ids without a section in the merged file are not counted.
  std::set<std::string> ids;
  for (const auto& t : tiles)
    for (const auto& id : TileLakeIds(f.batch(), t))
      if (merged.sectionExists(id)) ids.insert(id);
  return static_cast<int>(ids.size());
}

Cover SourceCover(const TheaterRecipe& r) { return CoverOf(r, TileIndex::Of(r.tiles)); }

// One build at a time in a work folder: a lock on WORK/build.lock, let go
// when the build ends however it ends.
class WorkLock {
 public:
  explicit WorkLock(const fs::path& work) {
    const fs::path path = work / "build.lock";
    // O_CLOEXEC keeps programs started by the build from inheriting the descriptor, which would
    // hold the lock after the build has ended. O_NOFOLLOW makes the open fail when build.lock is a
    // symbolic link.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) throw FileError("create", path.string(), std::strerror(errno));
    // LOCK_NB refuses at once instead of waiting for the other build. The lock belongs to the open
    // descriptor and not to the file's existence, so a build.lock left in the folder does not
    // block the next run.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0)
      throw UsageError("another build-theater is working in " + work.string() + "; wait until it has finished");
  }
  ~WorkLock() { ::close(fd_); }
  // A copy would close the same descriptor a second time and let the lock go early.
  WorkLock(const WorkLock&) = delete;
  WorkLock& operator=(const WorkLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

fs::path TheaterRecordPath(const TheaterRecipe& recipe) { return BuildFolders{recipe.work}.record(); }

namespace {

// One run of the build: its steps in order, sharing what they found.
class BuildRun {
 public:
  // Keeps references to the recipe, options and feedback, which must outlive the run. `batch_` is
  // made from `f_`, so `f_` has to stay declared before it.
  BuildRun(const TheaterRecipe& r, const TheaterBuildOptions& o, Feedback& fb)
      : r_(r), o_(o), fb_(fb), f_{r.work}, batch_(f_.batch()) {}

  TheaterBuildSummary run() {
    fs::create_directories(f_.work);
    // The lock is taken before the record is loaded, so the record cannot be one that another
    // build is about to replace.
    const WorkLock lock(f_.work);
    record_ = BuildRecord::Load(f_.record());
    findTiles();
    if (ImportsShorelines(r_)) {
      StepClock clock(s_, "shorelines", fb_);
      ImportShorelinesStep(r_, f_, record_, fb_);
    }
    polygonFile_ = PolygonFile(r_, f_);
    // Hashed after the import, since the file may have just been written. Both tile passes compare
    // against this hash, so changed shorelines can make results of either stale.
    polygonsHash_ = FileHash(polygonFile_);
    tiles_ = cover_.tiles();
    lakes();
    merge();
    fix();
    s_.lakesLevelled = LakesLevelled(f_, tiles_, merged_);
    theater();
    logSummary();
    return s_;
  }

 private:
  void findTiles() {
    StepClock clock(s_, "tiles", fb_);
    cover_ = SourceCover(r_);
    if (!r_.dem.empty()) {
      ImportDemStep(r_, f_, cover_, record_, fb_);
      // From here on the cover consists of the copies with the DEM in them, and the later steps no
      // longer read the recipe's tiles. The import above needed the old cover for its inputs,
      // hence the assignment after it.
      cover_ = CoverOf(r_, TileIndex::Of(f_.demTiles()));
    }
    s_.tilesFound = static_cast<int>(cover_.found.size());
    s_.tilesMissing = static_cast<int>(cover_.missing.size());
    s_.coverTiles = s_.tilesFound + s_.tilesMissing;
    if (cover_.found.empty())
      throw UsageError("none of the " + std::to_string(s_.coverTiles) + " tiles of the theater's square (" +
                       BoxText(cover_.box) + ") is below " + r_.tiles.string() + "; nothing was done");
    fb_.log("tiles: the theater's square covers " + BoxText(cover_.box) + ", " + std::to_string(s_.coverTiles) +
            " tiles: " + std::to_string(s_.tilesFound) + " found, " + std::to_string(s_.tilesMissing) + " missing");
  }

  // A tile pass over the tiles whose result is not current.
  template <class Why>
  int pass(BatchPass which, const char* name, const char* done, Why why) {
    StepClock clock(s_, name, fb_);
    std::string first;
    // The list is fixed before the pass runs; the check after it goes over the same tiles, and the
    // log line gives their number with the first reason.
    const auto stale = StaleTiles(tiles_, why, first);
    const int made = RunPass(which, r_, f_, polygonFile_, polygons_, stale, o_, fb_);
    RequireCurrent(name, stale, why);
    fb_.log(std::string(name) + ": " + std::to_string(stale.size()) + " of " + std::to_string(tiles_.size()) +
            " tiles " + done + (stale.empty() ? "" : " (" + first + ")"));
    return made;
  }

  void lakes() {
    // Runs before the merge, which reads the lake files that this pass leaves for each tile.
    s_.lakeJobs = pass(BatchPass::Lakes, "lakes", "done again",
                       [&](const fs::path& t) { return LakesJobWhy(batch_, polygonsHash_, t); });
  }

  void merge() {
    StepClock clock(s_, "merge", fb_);
    fs::create_directories(batch_.work);
    // The merged elevations are kept in the member even when the file is current, because the fix
    // pass judges its tiles against them and LakesLevelled counts with them.
    merged_ = MergedLakes(f_, tiles_);
    if (MergeIsCurrent(f_, merged_)) return fb_.log("merge: the lake elevations are current");
    merged_.save(batch_.lakeIni());
    fb_.log("merge: lake elevations written to " + batch_.lakeIni().string());
  }

  void fix() {
    // The reason function looks at the merged lakes too, so a lake elevation changed by one tile
    // can make its neighbours stale.
    s_.fixJobs = pass(BatchPass::Fix, "fix", "repaired again",
                      [&](const fs::path& t) { return FixJobWhy(batch_, polygonsHash_, merged_, t); });
  }

  void theater() {
    StepClock clock(s_, "theater", fb_);
    const StepInputs in = TheaterInputs(r_, f_, cover_);
    const StepOutputs out = TheaterOutputs(r_, f_);
    const auto why = record_.whyRedo(kTheaterStep, in, out);
    if (!why) {
      // A kept theater does no fill, so the number of voids comes from the note saved when it was
      // made; without a note it is reported as 0.
      const std::string voids = record_.note(kTheaterStep, "voids-filled");
      s_.voidsFilled = voids.empty() ? 0 : StrToInt64(voids);
      return fb_.log("theater: kept " + InstallerTerrain(r_).string());
    }
    fb_.log("theater: projecting, cutting and writing (" + *why + ")");
    MakeTheater(r_, f_, cover_, s_, fb_);
    // Reached only when MakeTheater returned normally, so a theater that failed halfway is not
    // recorded as done. One save then writes the mark and the note together.
    record_.markDone(kTheaterStep, in, out);
    record_.setNote(kTheaterStep, "voids-filled", std::to_string(s_.voidsFilled));
    record_.save(f_.record());
    s_.theaterMade = true;
  }

  void logSummary() {
    fb_.log("summary: " + std::to_string(s_.tilesFound) + " tiles found, " + std::to_string(s_.tilesMissing) +
            " missing (filled with 0, as sea or land without data), " + std::to_string(s_.voidsFilled) +
            " voids filled, " + std::to_string(s_.lakesLevelled) + " lakes levelled");
    std::string times = "time per step:";
    for (const auto& [name, sec] : s_.seconds) times += " " + name + " " + Seconds(sec) + ",";
    // Each step adds a trailing comma, as in "time per step: tiles 0.52 s, lakes 3.10 s,", and the
    // last one is dropped. The steps have closed their clocks by now, so their times are in the
    // list.
    times.pop_back();
    fb_.log(times);
    if (s_.lakeJobs == 0 && s_.fixJobs == 0 && !s_.theaterMade) fb_.log("nothing to do: every result is current");
  }

  const TheaterRecipe& r_;
  const TheaterBuildOptions& o_;
  Feedback& fb_;
  const BuildFolders f_;
  const WorldBatchFolder batch_;
  BuildRecord record_;
  TheaterBuildSummary s_;
  Cover cover_;
  std::vector<fs::path> tiles_;
  fs::path polygonFile_;
  std::string polygonsHash_;
  std::optional<BatchPolygons> polygons_;
  IniFile merged_;
};

}  // namespace

TheaterBuildSummary BuildTheater(const TheaterRecipe& r, const TheaterBuildOptions& o, Feedback& fb) {
  return BuildRun(r, o, fb).run();
}

namespace {

// The status lines: a step after one that is to do is to do after it, and
// its own inputs are not looked at (they may not be made yet).
class StatusLines {
 public:
  template <class Why>
  void add(const std::string& step, Why why) {
    // `why` is not called once a step is blocking. The lines that follow all name the first step
    // to do, since `blocking_` is set once and then kept.
    if (!blocking_.empty()) return lines_.push_back(step + ": to do (after the " + blocking_ + ")");
    const std::optional<std::string> w = why();
    lines_.push_back(step + ": " + (w ? "to do (" + *w + ")" : "done"));
    if (w) blocking_ = step;
  }
  void fact(const std::string& line) { lines_.push_back(line); }
  std::vector<std::string> lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
  std::string blocking_;
};

}  // namespace

std::vector<std::string> TheaterBuildStatus(const TheaterRecipe& r) {
  const BuildFolders f{r.work};
  const BuildRecord record = BuildRecord::Load(f.record());
  const WorldBatchFolder batch = f.batch();
  // Not const: the DEM question below replaces it with the cover of the imported tiles, as
  // BuildRun does. No lock is taken, so a build running at the same time can make the answer
  // outdated.
  Cover cover = SourceCover(r);
  StatusLines status;
  if (!r.dem.empty())
    status.add("dem", [&]() -> std::optional<std::string> {
      const StepOutputs out = DemOutputs(f);
      if (out.empty()) return "not done yet";
      auto why = record.whyRedo(kDemStep, DemInputs(r, cover), out);
      // Switched only when the import is current; otherwise the source cover stays and the tile
      // counts in the next line refer to the recipe's tiles.
      if (!why) cover = CoverOf(r, TileIndex::Of(f.demTiles()));
      return why;
    });
  status.fact("tiles: " + BoxText(cover.box) + ", " + std::to_string(cover.found.size()) + " found, " +
              std::to_string(cover.missing.size()) + " missing");
  if (ImportsShorelines(r))
    status.add("shorelines", [&] {
      return record.whyRedo(kShorelinesStep, ShorelineInputs(r), {{"shorelines", f.importedShorelines()}});
    });
  // Taken after the DEM question, so the list comes from whichever cover that left.
  const std::vector<fs::path> tiles = cover.tiles();
  std::string polygonsHash;
  // Turns the stale tiles into one reason, such as "3 of 12 tiles; " followed by the first tile's
  // name and its reason, or into nothing when all are current.
  const auto tilesWhy = [&](auto why) -> std::optional<std::string> {
    std::string first;
    const auto stale = StaleTiles(tiles, why, first);
    if (stale.empty()) return std::nullopt;
    return std::to_string(stale.size()) + " of " + std::to_string(tiles.size()) + " tiles; " + first;
  };
  status.add("lakes", [&] {
    // Hashed inside the question because an imported polygon file may not exist until the
    // shorelines step is done. The fix question relies on this hash, and it is asked only if the
    // lakes question ran and found nothing to do.
    polygonsHash = FileHash(PolygonFile(r, f));
    return tilesWhy([&](const fs::path& t) { return LakesJobWhy(batch, polygonsHash, t); });
  });
  IniFile merged;
  status.add("merge", [&]() -> std::optional<std::string> {
    // Filled here for the fix question, which runs only when the merge is current, so it never
    // judges tiles against an empty set of lakes left by a skipped merge.
    merged = MergedLakes(f, tiles);
    std::error_code ec;
    if (!fs::exists(batch.lakeIni(), ec)) return "not done yet";
    if (!MergeIsCurrent(f, merged)) return "the tiles' lakes changed";
    return std::nullopt;
  });
  status.add("fix", [&] { return tilesWhy([&](const fs::path& t) { return FixJobWhy(batch, polygonsHash, merged, t); }); });
  // Asked only when the fix step is done, so the repaired tiles hashed as inputs are the current
  // ones.
  status.add("theater", [&] { return record.whyRedo(kTheaterStep, TheaterInputs(r, f, cover), TheaterOutputs(r, f)); });
  return status.lines();
}

}  // namespace tessaret
