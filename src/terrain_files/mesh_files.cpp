#include "terrain_files/mesh_files.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/numbers.h"
#include "terrain_files/after_mesh_loaded.h"
#include "terrain_files/theater_size.h"

namespace tessaret {

namespace {

// No mesh of any theater comes near this many posts per side (a million
// posts of 250 m span the Earth six times); a larger header is corrupt.
constexpr int64_t kMaxMeshSide = 1 << 20;

constexpr int16_t kVoidPost = -32768;  // a post without data

std::string SizeTag(int selectionSize) { return selectionSize == 8192 ? "128" : "64"; }

fs::path InExeDir(const Paths& paths, const std::string& relative) { return paths.native(paths.ExeDir + relative); }

void LogExceeds(int64_t value, int64_t x, int64_t y, Feedback& fb) {
  if (value > 30000) fb.log("elevation " + IntToStr(value) + " exceeds 30000 at " + IntToStr(x) + "," + IntToStr(y));
}

// Rows are moved in tiles of kTile x kTile posts through a small buffer:
// the grid is stored column by column and the file row by row, and a
// buffer lets each side be walked along its own order.
constexpr int32_t kTile = 32;
using TileBuffer = std::array<std::array<int32_t, kTile>, kTile>;  // [column][row] of the tile

// Appends the posts of rows y0 .. y0+h-1, columns x0 .. x0+w-1, row by row.
// `value(v)` gives a post's output value and may change the post in memory;
// values above 30000 are logged in row order and written as their low 16
// bits. The overall bar counts rows and is reset at the end.
template <class GridT, class ValueOf>
void AppendRows(ByteWriter& out, GridT& grid, int32_t x0, int32_t y0, int32_t w, int32_t h, ValueOf value,
                Feedback& fb) {
  struct Exceeding {
    int32_t y, x;
    int64_t value;
    bool operator<(const Exceeding& o) const { return y != o.y ? y < o.y : x < o.x; }
  };
  fb.overall(h);
  std::vector<uint8_t>& bytes = out.bytes();
  const std::size_t start = bytes.size(), rowBytes = 2 * static_cast<std::size_t>(w);
  bytes.resize(start + rowBytes * static_cast<std::size_t>(h));
  std::vector<Exceeding> exceeding;
  TileBuffer tile;
  for (int32_t band = 0; band < h; band += kTile) {
    const int32_t rows = std::min(kTile, h - band);
    for (int32_t left = 0; left < w; left += kTile) {
      const int32_t cols = std::min(kTile, w - left);
      for (int32_t c = 0; c < cols; ++c) {
        auto* column = grid[x0 + left + c] + y0 + band;
        for (int32_t r = 0; r < rows; ++r) {
          const int64_t v = value(column[r]);
          if (v > 30000) exceeding.push_back({y0 + band + r, x0 + left + c, v});
          tile[c][r] = Wrap16(v);
        }
      }
      for (int32_t r = 0; r < rows; ++r) {
        uint8_t* row = &bytes[start + (band + r) * rowBytes + 2 * static_cast<std::size_t>(left)];
        for (int32_t c = 0; c < cols; ++c) PutU16(row + 2 * c, static_cast<uint16_t>(tile[c][r]));
      }
    }
    std::sort(exceeding.begin(), exceeding.end());
    for (const Exceeding& e : exceeding) LogExceeds(e.value, e.x, e.y, fb);
    exceeding.clear();
    for (int32_t r = 0; r < rows; ++r) fb.overallStep();
  }
  fb.overallPosition(0);
}

// The feet value of every 16-bit elevation, computed once per file; a void
// stays the void value, it has no height to convert.
class FeetTable {
 public:
  FeetTable() : feet_(65536) {
    for (int v = -32768; v <= 32767; ++v) feet_[static_cast<uint16_t>(v)] = MetresToFeetValue(static_cast<int16_t>(v));
    feet_[static_cast<uint16_t>(kVoidPost)] = kVoidPost;
  }
  int64_t operator()(int16_t metres) const { return feet_[static_cast<uint16_t>(metres)]; }

 private:
  std::vector<int32_t> feet_;
};

// The voids among the first width x height posts.
int64_t CountVoids(const TSrtmGrid& grid, int32_t width, int32_t height) {
  int64_t n = 0;
  for (int32_t x = 0; x < width; ++x) n += std::count(grid[x], grid[x] + height, kVoidPost);
  return n;
}

void CheckSizeInGrid(const TSrtmGrid& grid, int64_t width, int64_t height) {
  if (width < 0 || height < 0 || width > grid.width() || height > grid.height())
    throw UsageError("cannot write a mesh of " + IntToStr(width) + " x " + IntToStr(height) +
                     " posts from a grid of " + IntToStr(grid.width()) + " x " + IntToStr(grid.height()) + " posts");
}

// The save buttons of a mesh are enabled once one is loaded; an empty grid
// would replace a good file with an empty one.
void RequireLoadedMesh(const MeshState& mesh) {
  if (mesh.grid.empty()) throw UsageError("no mesh is loaded; load or make one first (nothing was saved)");
}

std::vector<uint8_t> EncodeMeshHeader(const MeshHeader& h) {
  ByteWriter w;
  w.i32(h.width);
  w.i32(h.height);
  w.f64(h.ProjOriginX);
  w.f64(h.ProjOriginY);
  w.i32(h.TheaterCenterPosX);
  w.i32(h.TheaterCenterPosY);
  return std::move(w.bytes());
}

MeshHeader HeaderOf(const MeshState& s, int32_t width, int32_t height) {
  return {width, height, s.ProjOriginX, s.ProjOriginY, s.TheaterCenterPosX, s.TheaterCenterPosY};
}

// --- reading ---

// A mesh file read whole, with the size of the header in front of its body.
struct MeshFile {
  fs::path path;
  std::vector<uint8_t> bytes;
  std::size_t bodyOffset = 0;
};

MeshFile ReadMeshFile(const fs::path& path, std::size_t headerSize) {
  MeshFile f{path, ReadFileBytes(path), headerSize};
  if (f.bytes.size() < headerSize)
    throw FileError("read", path.string(),
                    "the file is " + IntToStr(static_cast<int64_t>(f.bytes.size())) + " bytes long, shorter than its " +
                        IntToStr(static_cast<int64_t>(headerSize)) + "-byte header");
  return f;
}

MeshHeader DecodeMeshHeader(const MeshFile& f) {
  const uint8_t* p = f.bytes.data();
  return {GetI32(p), GetI32(p + 4), GetF64(p + 8), GetF64(p + 16), GetI32(p + 24), GetI32(p + 28)};
}

// Refuses, before anything is allocated, a size that is negative, absurd,
// or more than twice what the file holds. A body only a little short is
// left to the per-row handling of ReadRows.
void CheckBodyFits(const MeshFile& f, int64_t w, int64_t h, const std::string& claimant) {
  const int64_t held = static_cast<int64_t>(f.bytes.size() - f.bodyOffset);
  const std::string claim = claimant + " " + IntToStr(w) + " x " + IntToStr(h) + " posts";
  if (w < 0 || h < 0) throw FileError("read", f.path.string(), claim + "; a mesh size cannot be negative");
  const std::string holds = "the file holds " + IntToStr(held) + " bytes of elevations";
  if (w > kMaxMeshSide || h > kMaxMeshSide)
    throw FileError("read", f.path.string(), claim + ", far more than any mesh, and " + holds + "; the file is damaged");
  const int64_t claimed = 2 * w * h;
  if (claimed > 2 * held)
    throw FileError("read", f.path.string(),
                    claim + " (" + IntToStr(claimed) + " bytes of elevations) but " + holds +
                        "; the file is cut short or damaged");
}

// Reads `rows` rows of `cols` values into grid rows y = 0, 1, ... A row that
// the file cannot fill is reported by the file position + " j:" + row and
// the loading goes on; the values present are kept, the rest stay 0.
template <class Store>
void ReadRows(const MeshFile& f, int32_t cols, int32_t rows, TSrtmGrid& grid, Store store, Feedback& fb) {
  const uint8_t* body = f.bytes.data() + f.bodyOffset;
  const std::size_t held = f.bytes.size() - f.bodyOffset, rowBytes = 2 * static_cast<std::size_t>(cols);
  const int32_t whole = cols == 0 ? rows : static_cast<int32_t>(std::min<std::size_t>(rows, held / rowBytes));
  fb.overall(rows);
  // Whole rows in tiles (see AppendRows).
  TileBuffer tile;
  for (int32_t band = 0; band < whole; band += kTile) {
    const int32_t rows = std::min(kTile, whole - band);
    for (int32_t left = 0; left < cols; left += kTile) {
      const int32_t width = std::min(kTile, cols - left);
      for (int32_t r = 0; r < rows; ++r) {
        const uint8_t* row = body + (band + r) * rowBytes + 2 * static_cast<std::size_t>(left);
        for (int32_t c = 0; c < width; ++c) tile[c][r] = GetI16(row + 2 * c);
      }
      for (int32_t c = 0; c < width; ++c) {
        int16_t* column = grid[left + c] + band;
        for (int32_t r = 0; r < rows; ++r) column[r] = store(static_cast<int16_t>(tile[c][r]));
      }
    }
    for (int32_t r = 0; r < rows; ++r) fb.overallStep();
  }
  // The rows the file cannot fill: the first keeps the values it has.
  for (int32_t y = whole; y < rows; ++y) {
    const std::size_t from = y * rowBytes;
    for (int32_t x = 0; from + 2 * static_cast<std::size_t>(x) + 2 <= held && x < cols; ++x)
      grid[x][y] = store(GetI16(body + from + 2 * static_cast<std::size_t>(x)));
    fb.message(IntToStr(static_cast<int64_t>(f.bytes.size())) + " j:" + IntToStr(y), "");
    fb.overallStep();
  }
  fb.overallPosition(0);
}

int16_t Unchanged(int16_t v) { return v; }

// Stores v, with values from `lowest` to -1 cleared to 0.
auto ClearFrom(int16_t lowest) {
  return [lowest](int16_t v) -> int16_t { return (v >= lowest && v < 0) ? 0 : v; };
}

// The mirror export goes into the program folder: its name must be a plain
// file name.
void CheckMirrorName(const MeshLoadOptions& options) {
  if (!options.upsideDown) return;
  const std::string& n = options.mirrorName;
  if (n.empty() || n == "." || n == ".." || n.find_first_of("\\/:") != std::string::npos)
    throw UsageError("the name of the mirror export, '" + n +
                     "', must be a plain file name; the file is written into the program folder");
}

struct LoadRules {
  bool logLoadLine;   // "LoadDxMesh250..."
  bool reduceSize;    // GridWidth/GridHeight one less than stored
  bool keepCentre;    // centre from the header, else 0
  int16_t clearFrom;  // values clearFrom .. -1 become 0; 0 clears nothing
  bool computeLowest;
  bool logCentre;     // "TheaterCenterPosX: ", "TheaterCenterPosY: "
};

// The common path of Load projected, Load 250m and Load selection.
void LoadSizedMesh(MeshState& mesh, const fs::path& path, const LoadRules& rules, const MeshLoadOptions& options,
                   const Paths& paths, ViewerHooks& viewer, Feedback& fb,
                   const std::function<void()>& buildOverlay = {}) {
  CheckMirrorName(options);
  if (rules.logLoadLine) fb.log("LoadDxMesh250...");
  if (buildOverlay) buildOverlay();
  const MeshFile file = ReadMeshFile(path, kMeshHeaderSize);
  const MeshHeader h = DecodeMeshHeader(file);
  fb.log("aWidth: " + IntToStr(h.width));
  fb.log("aHeight: " + IntToStr(h.height));
  const int32_t centreX = rules.keepCentre ? h.TheaterCenterPosX : 0;
  const int32_t centreY = rules.keepCentre ? h.TheaterCenterPosY : 0;
  if (rules.logCentre) {
    fb.log("TheaterCenterPosX: " + IntToStr(centreX));
    fb.log("TheaterCenterPosY: " + IntToStr(centreY));
  }
  CheckBodyFits(file, h.width, h.height, "the header claims");

  TSrtmGrid grid(h.width + 1, h.height + 1);
  fb.log("memory assigned");
  if (rules.clearFrom < 0)
    ReadRows(file, h.width, h.height, grid, ClearFrom(rules.clearFrom), fb);
  else
    ReadRows(file, h.width, h.height, grid, Unchanged, fb);

  mesh.grid = std::move(grid);
  mesh.GridWidth = rules.reduceSize ? h.width - 1 : h.width;
  mesh.GridHeight = rules.reduceSize ? h.height - 1 : h.height;
  mesh.ProjOriginX = h.ProjOriginX;
  mesh.ProjOriginY = h.ProjOriginY;
  mesh.TheaterCenterPosX = centreX;
  mesh.TheaterCenterPosY = centreY;
  mesh.LowestElevation = 0;
  ElevationStatistics(mesh, h.width, h.height, 10, rules.computeLowest, fb);
  if (options.upsideDown) UpsideDownStep(mesh, h.width, h.height, options, paths, fb);
  AfterMeshLoaded(mesh, viewer, fb);
}

// Writes a finished file; its folder below ExeDir ("theater", "terrain") is
// made when missing.
void WriteBytes(const fs::path& path, ByteWriter& out) {
  std::error_code ignored;  // a folder that cannot be made fails in the write
  fs::create_directories(path.parent_path(), ignored);
  WriteFileAtomic(path, out.bytes());
}

// The text beside the interpolation export.
std::vector<std::string> InterpolationHeaderLines(int n) {
  const std::string size = IntToStr(n);
  return {
      "file_title               = KelTheater",
      "data_type                = raster",
      "grid_cell_registration   = center",
      "map_projection           = Lat/Lon",
      "left_map_x               = 0.00000000000",
      "right_map_x              = 10.00000000000",
      "upper_map_y              = 10.00000000000",
      "lower_map_y              = 0.00000000000",
      "number_of_rows           = " + size,
      "number_of_columns        = " + size,
      "grid_size                = 0.00833333333",
      "elev_m_unit              = meters",
      "elev_m_missing_flag      = -9999",
      "data_value_unit          = elev_m",
      "data_byte_order          = little_endian",
  };
}

}  // namespace

std::string SelectionFile(int n) { return "theater\\selection" + SizeTag(n) + ".250"; }
std::string InterpolationExportFile(int n) { return "theater\\interpolateme" + SizeTag(n) + ".bin"; }
std::string InterpolationHeaderFile(int n) { return "theater\\interpolateme" + SizeTag(n) + ".hdr"; }
std::string InterpolatedFile(int n) { return "theater\\interpolated" + SizeTag(n) + ".bin"; }

int64_t MetresToFeetValue(int16_t metres) { return Round(static_cast<long double>(metres) / 0.3048L); }

// --- writers ---

void SaveMesh250(const TSrtmGrid& grid, int32_t width, int32_t height, MeshForm form, const MeshState& state,
                 const Paths& paths, Feedback& fb) {
  fb.log("SaveMesh250...");
  CheckSizeInGrid(grid, width, height);
  const bool withSize = form == MeshForm::WithSize;
  const fs::path path = InExeDir(paths, withSize ? kTheater250File : kTheaterTerrainDatFile);
  fb.log("aWidth " + IntToStr(width));
  fb.log("aHeight " + IntToStr(height));
  ByteWriter out;
  if (withSize) out.raw(EncodeMeshHeader(HeaderOf(state, width, height)));
  if (withSize)
    AppendRows(out, grid, 0, 0, width, height, [](int16_t v) -> int64_t { return v; }, fb);
  else
    AppendRows(out, grid, 0, 0, width, height, FeetTable(), fb);
  WriteBytes(path, out);
  const int64_t voids = withSize ? 0 : CountVoids(grid, width, height);
  if (voids > 0)
    fb.log(IntToStr(voids) + " voids (-32768) written as voids, not as heights; fill them before the mesh goes "
                             "into a theater");
}

void SaveMesh250(const MeshState& mesh, MeshForm form, const Paths& paths, Feedback& fb) {
  SaveMesh250(mesh.grid, mesh.GridWidth, mesh.GridHeight, form, mesh, paths, fb);
}

void Save250m(const MeshState& mesh, const Paths& paths, Feedback& fb) {
  RequireLoadedMesh(mesh);
  SaveMesh250(mesh, MeshForm::WithSize, paths, fb);
  fb.log("250m mesh saved (with size info).");
}

void SaveTerrainDat(const MeshState& mesh, const Paths& paths, Feedback& fb) {
  RequireLoadedMesh(mesh);
  SaveMesh250(mesh, MeshForm::WithoutSize, paths, fb);
  fb.log("250m mesh saved (without size).");
}

void SaveInstallerTerrain(const MeshState& mesh, const Paths& paths, Feedback& fb) {
  RequireLoadedMesh(mesh);
  fb.log("SaveMesh250...");
  const int32_t w = mesh.GridWidth, h = mesh.GridHeight;
  CheckSizeInGrid(mesh.grid, w, h);
  if (w != h)
    throw UsageError("the installer reads a square mesh, but the grid in use is " + IntToStr(w) + " x " +
                     IntToStr(h) + " posts; load or cut a square mesh first");
  // The installer halves the mesh five times into 16-post segments.
  if (!IsTheaterSize(w))
    throw UsageError("the installer needs a side that is a multiple of 512 posts (4096 for the standard "
                     "theater), but the grid in use is " + IntToStr(w) + " posts a side; nothing was saved");
  // The installer merges every post into the theater as a height.
  if (const int64_t voids = CountVoids(mesh.grid, w, h); voids > 0)
    throw UsageError("the mesh has " + IntToStr(voids) + " voids (posts of -32768 without a height), which the "
                     "installer would merge into the theater as heights; fill them first (interpolate, or save for "
                     "interpolation and load the interpolated mesh); nothing was saved");
  fb.log("aWidth " + IntToStr(w));
  fb.log("aHeight " + IntToStr(h));
  ByteWriter out;
  out.i32(w);
  out.i32(h);
  AppendRows(out, mesh.grid, 0, 0, w, h, FeetTable(), fb);
  WriteBytes(InExeDir(paths, kInstallerTerrainFile), out);
  fb.log("250m mesh saved for the installer (" + std::string(kInstallerTerrainFile) + ").");
}

void SaveSelection(MeshState& mesh, int n, const Paths& paths, Feedback& fb) {
  fb.log("SaveMesh250...");
  const int32_t cx = mesh.TheaterCenterPosX, cy = mesh.TheaterCenterPosY;
  fb.log("TheaterCenterPosX: " + IntToStr(cx));
  fb.log("TheaterCenterPosY: " + IntToStr(cy));
  const int32_t lo = n / 2 - 1;
  const int32_t hiX = mesh.GridWidth - n / 2 - 1, hiY = mesh.GridHeight - n / 2 - 1;
  const std::string window = IntToStr(n) + " x " + IntToStr(n);
  const std::string gridSize = IntToStr(mesh.GridWidth) + " x " + IntToStr(mesh.GridHeight);
  if (hiX < lo || hiY < lo)
    throw UsageError("the grid of " + gridSize + " posts is smaller than the " + window +
                     " selection; nothing was saved");
  if (cx < lo || cx > hiX || cy < lo || cy > hiY)
    throw UsageError("the " + window + " selection around the theater centre " + IntToStr(cx) + ", " + IntToStr(cy) +
                     " does not lie inside the grid of " + gridSize + " posts: TheaterCenterPosX must lie between " +
                     IntToStr(lo) + " and " + IntToStr(hiX) + ", TheaterCenterPosY between " + IntToStr(lo) +
                     " and " + IntToStr(hiY) + "; nothing was saved");
  CheckSizeInGrid(mesh.grid, mesh.GridWidth, mesh.GridHeight);
  ByteWriter out;
  out.raw(EncodeMeshHeader(HeaderOf(mesh, n, n)));
  AppendRows(out, mesh.grid, cx - lo, cy - lo, n, n,
             [](int16_t& v) -> int64_t {
               if (v > -500 && v < 0) v = 0;
               return v;
             },
             fb);
  WriteBytes(InExeDir(paths, SelectionFile(n)), out);
  fb.log("250m mesh saved (without size info).");
}

void SaveForInterpolation(MeshState& mesh, int n, const Paths& paths, Feedback& fb) {
  fb.log("SaveMesh250...");
  fb.log("TheaterCenterPosX: " + IntToStr(mesh.TheaterCenterPosX));
  fb.log("TheaterCenterPosY: " + IntToStr(mesh.TheaterCenterPosY));
  if (mesh.GridWidth < n || mesh.GridHeight < n || mesh.grid.width() < n || mesh.grid.height() < n)
    throw UsageError("the interpolation export takes " + IntToStr(n) + " x " + IntToStr(n) +
                     " posts, but the grid in use is " + IntToStr(mesh.GridWidth) + " x " +
                     IntToStr(mesh.GridHeight) + " posts; load a selection first");
  ByteWriter out;
  // The rows are written as they are, so no value exceeds 15000.
  fb.overall(n);
  out.bytes().reserve(2 * static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
  for (int32_t y = 0; y < n; ++y) {
    for (int32_t x = 0; x < n; ++x) {
      int16_t& v = mesh.grid[x][y];
      if (v > -30000 && v < 0) v = 0;
      out.i16((v < 0 || v > 15000) ? int16_t{-9999} : v);
    }
    fb.overallStep();
  }
  fb.overallPosition(0);
  WriteBytes(InExeDir(paths, InterpolationExportFile(n)), out);
  WriteLines(InExeDir(paths, InterpolationHeaderFile(n)), InterpolationHeaderLines(n));
  fb.log("saved for interpolation");
}

// --- readers ---

void LoadProjected(MeshState& mesh, const MeshLoadOptions& options, const Paths& paths, ViewerHooks& viewer,
                   Feedback& fb, const std::function<void()>& buildOverlay) {
  const LoadRules rules{.logLoadLine = true, .reduceSize = true, .keepCentre = false, .clearFrom = 0,
                        .computeLowest = false, .logCentre = false};
  LoadSizedMesh(mesh, InExeDir(paths, kTheater250File), rules, options, paths, viewer, fb, buildOverlay);
}

void LoadMesh250(MeshState& mesh, const MeshLoadOptions& options, const Paths& paths, ViewerHooks& viewer,
                 Feedback& fb) {
  const LoadRules rules{.logLoadLine = false, .reduceSize = true, .keepCentre = true, .clearFrom = -29999,
                        .computeLowest = true, .logCentre = false};
  LoadSizedMesh(mesh, InExeDir(paths, kTheater250File), rules, options, paths, viewer, fb);
}

void LoadSelection(MeshState& mesh, int n, const MeshLoadOptions& options, const Paths& paths, ViewerHooks& viewer,
                   Feedback& fb) {
  const LoadRules rules{.logLoadLine = true, .reduceSize = false, .keepCentre = true, .clearFrom = -499,
                        .computeLowest = false, .logCentre = true};
  LoadSizedMesh(mesh, InExeDir(paths, SelectionFile(n)), rules, options, paths, viewer, fb);
}

void LoadInterpolated(MeshState& mesh, int n, const Paths& paths, ViewerHooks& viewer, Feedback& fb) {
  fb.log("LoadDxMesh250...");
  const MeshFile file = ReadMeshFile(InExeDir(paths, InterpolatedFile(n)), 0);
  CheckBodyFits(file, n, n, "the interpolated mesh has");
  TSrtmGrid grid(n + 1, n + 1);
  ReadRows(file, n, n, grid, Unchanged, fb);
  // The file's last row is grid row 0.
  for (int x = 0; x < grid.width(); ++x) std::reverse(grid[x], grid[x] + n);
  for (int32_t x = 0; x < n; ++x)
    for (int32_t y = 0; y < n; ++y) grid[x][y] = ClearFrom(-7999)(grid[x][y]);
  mesh.grid = std::move(grid);
  mesh.GridWidth = mesh.GridHeight = n;
  mesh.LowestElevation = 0;
  ElevationStatistics(mesh, n, n, 10, false, fb);
  AfterMeshLoaded(mesh, viewer, fb);
}

// --- loader steps ---

void ElevationStatistics(MeshState& mesh, int32_t w, int32_t h, int16_t initialHighest, bool computeLowest,
                         Feedback& fb) {
  int16_t highest = initialHighest;
  int16_t lowest = mesh.LowestElevation;
  if (computeLowest) lowest = 0;
  for (int32_t x = 0; x < w; ++x) {
    const int16_t* col = mesh.grid[x];
    for (int32_t y = 0; y < h; ++y) {
      const int16_t v = col[y];
      if (v > highest) highest = v;
      if (highest > 10000) fb.log(IntToStr(highest) + " > 10000 at " + IntToStr(x) + " | " + IntToStr(y));
      if (computeLowest && v < lowest && v != -32768) lowest = v;
    }
  }
  mesh.HighestElevation = highest;
  mesh.LowestElevation = lowest;
  fb.log("highestElevation: " + IntToStr(highest) + " lowestElevation: " + IntToStr(lowest));
}

void UpsideDownRows(TSrtmGrid& grid, int32_t w, int32_t h) {
  const int32_t half = h / 2;
  for (int32_t x = 0; x < w; ++x) {
    int16_t* column = grid[x];
    for (int32_t k = 0; half + 1 + k <= h - 1; ++k) std::swap(column[half - 1 - k], column[half + 1 + k]);
  }
}

void UpsideDownStep(MeshState& mesh, int32_t w, int32_t h, const MeshLoadOptions& options, const Paths& paths,
                    Feedback& fb) {
  CheckMirrorName(options);
  CheckSizeInGrid(mesh.grid, w, h);
  UpsideDownRows(mesh.grid, mesh.grid.width(), h);
  ByteWriter out;
  out.i32(w);
  out.i32(h);
  AppendRows(out, mesh.grid, 0, 0, w, h, [](int16_t v) -> int64_t { return v; }, fb);
  WriteBytes(InExeDir(paths, options.mirrorName + ".SRTM"), out);
}

}  // namespace tessaret
