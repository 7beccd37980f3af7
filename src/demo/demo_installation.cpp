/*
 * Writes a demo folder whose data depends on seed and size: a Wine prefix with a game folder
 * holding coarse, older-looking terrain, and beside it an installer folder holding the detailed
 * terrain of the same land. MakeDemoInstallation drives the work: it checks the options, clears an
 * earlier demo, generates terrain, objectives and textures in memory, writes both trees and then
 * leaves a note that marks the folder as a demo. The generated terrain is shared state: placing
 * objectives alters it, the game's levels read it, and the installer's mesh finally takes its
 * elevations over, so these steps must keep their order.
 */
#include "demo/demo_installation.h"

#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "demo/demo_objectives.h"
#include "demo/demo_terrain.h"
#include "demo/demo_tiles.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/mesh_state.h"
#include "core/paths.h"
#include "terrain_files/vertex_normals.h"
#include "platform/bmp_file.h"
#include "platform/registry_text.h"
#include "terrain_files/level_files.h"
#include "terrain_files/mesh_files.h"
#include "terrain_files/theater_size.h"

namespace tessaret {

namespace {

// Names the same folder as gameDir in DemoLayout, seen through the c: link of the prefix; the two
// must change together or the registry points to a folder that is not there.
constexpr const char* kGameFolderWindows = "C:\\Falcon4";
// Serves both as a description for the user and as the marker by which PrepareFolder recognises an
// earlier demo.
constexpr const char* kDemoNote = "demo.txt";
// Levels 0 to 5, each with half the posts per side of the one before: 4096 posts shrink to 128.
constexpr int kLevels = 6;

// Elevations of the theater before the new terrain: the demo terrain seen
// through a coarse 2 km lattice, in feet, as an older terrain would be; the
// sea stays at 0.
TSrtmGrid PreviousTerrainFeet(const TSrtmGrid& metres) {
  const int n = metres.width(), step = 8;
  TSrtmGrid feet(n, n);
  // Clamping to the last post matters in the last cell, whose far corner i + 1 would otherwise lie
  // one post outside the grid.
  auto lattice = [&](int i, int j) { return metres[std::min(i * step, n - 1)][std::min(j * step, n - 1)]; };
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) {
      const int i = x / step, j = y / step;
      // Fractions of a cell for bilinear interpolation. Post x = 12 lies in cell 1 with fx = 0.5,
      // so between lattice values of 100 m and 140 m it gets 120 m, which is stored as 394 feet.
      const double fx = (x % step) / double(step), fy = (y % step) / double(step);
      const double top = lattice(i, j) + (lattice(i + 1, j) - lattice(i, j)) * fx;
      const double bottom = lattice(i, j + 1) + (lattice(i + 1, j + 1) - lattice(i, j + 1)) * fx;
      const double m = top + (bottom - top) * fy;
      // The test on the original post keeps the coast where it was, since interpolation would
      // otherwise spread land heights over the sea. Land that comes out below half a metre becomes
      // 0 as well.
      feet[x][y] = m < 0.5 || metres[x][y] == 0 ? 0 : static_cast<int16_t>(std::lround(m / 0.3048));
    }
  return feet;
}

// Every second post of every second row, as the levels are built.
template <class T>
Grid<T> Halve(const Grid<T>& g) {
  Grid<T> h(g.width() / 2, g.height() / 2);
  for (int x = 0; x < h.width(); ++x)
    for (int y = 0; y < h.height(); ++y) h[x][y] = g[2 * x][2 * y];
  return h;
}

// Texture ids of level k from the level-2 ids: finer levels repeat the tile
// of the 1 km post they lie in, coarser ones take every 2nd, 4th, 8th.
TTextureGrid LevelTextures(const TTextureGrid& level2, int level) {
  const int n2 = level2.width();
  // From 1024 ids per side, level 0 has 4096 posts and post 4095 takes id 1023 (4095 >> 2); level
  // 5 has 128 posts and post 127 takes id 1016 (127 << 3).
  const int n = level <= 2 ? n2 << (2 - level) : n2 >> (level - 2);
  TTextureGrid t(n, n);
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y)
      t[x][y] = level <= 2 ? level2[x >> (2 - level)][y >> (2 - level)] : level2[x << (level - 2)][y << (level - 2)];
  return t;
}

// The bytes of a level's two files: the distinct segments one after another, and one 32-bit entry
// per segment position giving the byte where its segment starts in the first.
struct LevelFiles {
  std::vector<uint8_t> level, offsets;
};

// One level in the form of a real theater: segments stored column by
// column, and a segment equal to one already stored (open sea) shared.
LevelFiles BuildLevel(const TSrtmGrid& feet, const TTextureGrid& textures) {
  const int n = feet.width(), s = n / kSegmentSide;
  LevelFiles out;
  std::vector<uint32_t> offsets(static_cast<std::size_t>(s) * s);
  std::multimap<std::size_t, uint32_t> stored;  // hash of a segment -> its offset
  std::vector<uint8_t> segment(kSegmentBytes);
  TNormalGrid azimuth, slope;
  // Computed for the whole level before it is cut up, and looked up below with the same x and y as
  // elevation and texture.
  ComputeNormalGrids(feet, n, azimuth, slope);
  for (int column = 0; column < s; ++column)
    for (int row = 0; row < s; ++row) {
      for (int t = 0; t < kSegmentSide; ++t)
        for (int o = 0; o < kSegmentSide; ++o) {
          // Rows run against the grid's y: row 0 with t = 0 reads y = n - 1, and the last post row
          // of the last segment row reads y = 0.
          const int x = kSegmentSide * column + o, y = n - 1 - (kSegmentSide * row + t);
          PutPostRecord(segment.data() + kPostRecordSize * (kSegmentSide * t + o),
                        {textures[x][y], feet[x][y], ElevationBandCode(feet[x][y]), azimuth[x][y], slope[x][y]});
        }
      const std::size_t hash = std::hash<std::string_view>{}(
          std::string_view(reinterpret_cast<const char*>(segment.data()), segment.size()));
      uint32_t offset = static_cast<uint32_t>(out.level.size());
      bool shared = false;
      // Equal hashes do not prove equal segments, so the bytes decide. As a repeated segment is
      // never stored twice, at most one candidate matches, and the files do not depend on how the
      // library hashes.
      for (auto [it, end] = stored.equal_range(hash); it != end; ++it)
        if (std::equal(segment.begin(), segment.end(), out.level.begin() + it->second)) {
          offset = it->second;
          shared = true;
          break;
        }
      if (!shared) {
        stored.emplace(hash, offset);
        out.level.insert(out.level.end(), segment.begin(), segment.end());
      }
      // The table runs row by row although the segments are stored column by column: with s = 4,
      // column 1 of row 2 is entry 9.
      offsets[static_cast<std::size_t>(row) * s + column] = offset;
    }
  ByteWriter w;
  for (uint32_t o : offsets) w.u32(o);
  out.offsets = std::move(w.bytes());
  return out;
}

// Bytes that stand for a game file whose content the installer only keeps.
std::vector<uint8_t> FillerBytes(uint32_t seed, uint32_t salt, std::size_t size) {
  std::vector<uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(DemoHash(seed, static_cast<int32_t>(i), 0, salt));
  return bytes;
}

// The game's key as current Wine writes it into a new 64-bit prefix with
// "reg add ... /reg:32": the key of the 32-bit game under Wow6432Node, its
// time stamp in seconds on the key line and as a FILETIME below.
std::string SystemReg() {
  // The stamps are constants rather than the current time, so repeated runs give the same text.
  // The key line is written already escaped, while the values go through WineEscape below.
  const std::string game = kGameFolderWindows;
  std::string text =
      "WINE REGISTRY Version 2\n"
      ";; All keys relative to REGISTRY\\\\Machine\n"
      "\n"
      "#arch=win64\n"
      "\n"
      "[Software\\\\Wow6432Node\\\\MicroProse\\\\Falcon\\\\4.0] 1767225600\n"
      "#time=1dc7ab192810000\n";
  const std::pair<const char*, std::string> values[] = {
      {"basedir", game},
      {"misctexDir", game + "\\terrdata\\misctex"},
      {"objectDir", game + "\\terrdata\\objects"},
      {"theaterDir", game + "\\terrdata\\korea"},
  };
  for (const auto& [name, value] : values) {
    text.append("\"").append(registry_text::WineEscape(name)).append("\"=\"");
    text.append(registry_text::WineEscape(value)).append("\"\n");
  }
  return text;
}

// A 256 x 1 colour ramp from low green over brown to white, read by the
// viewer along its longer side.
std::vector<uint8_t> PaletteBmp() {
  constexpr int width = 256;
  const int stops[][3] = {{40, 140, 60}, {120, 170, 70}, {200, 180, 80}, {130, 90, 50}, {255, 255, 255}};
  std::vector<uint8_t> rgb;
  for (int i = 0; i < width; ++i) {
    const double p = i / 255.0 * 4;
    // The cap at 3 is for i = 255, where p is exactly 4: the colour is then the end of the last
    // section (f = 1) and no stop beyond the table is read. For i = 51, p = 0.8 gives 104, 164,
    // 68.
    const int k = std::min(3, static_cast<int>(p));
    const double f = p - k;
    for (int c = 0; c < 3; ++c)
      rgb.push_back(static_cast<uint8_t>(std::lround(stops[k][c] + (stops[k + 1][c] - stops[k][c]) * f)));
  }
  return EncodeBmp(width, 1, rgb);
}

// Creates the missing parent folders first, so callers can write into the tree in any order.
void Write(const fs::path& path, std::span<const uint8_t> bytes) {
  fs::create_directories(path.parent_path());
  WriteFileAtomic(path, bytes);
}

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  WriteFileAtomic(path, text);
}

// Creating a link fails when the name is taken, so an old one is removed first. That removes the
// link, not its target; having none to remove is no error here, but a failed creation throws.
void Link(const fs::path& link, const fs::path& target) {
  std::error_code ec;
  fs::remove(link, ec);
  fs::create_directory_symlink(target, link);
}

// A folder may receive a demo when it is new, empty, or an earlier demo.
void PrepareFolder(const fs::path& dir, const DemoInstallation& layout) {
  std::error_code ec;
  if (!fs::exists(dir, ec)) return fs::create_directories(dir), void();
  if (!fs::is_directory(dir, ec)) throw UsageError("make-demo: " + dir.string() + " is not a folder");
  if (fs::is_empty(dir, ec)) return;
  if (!fs::exists(dir / kDemoNote, ec))
    throw UsageError("make-demo: " + dir.string() +
                     " already holds files and no earlier demo; give a new or empty folder");
  // Only these two trees are cleared; other files in the folder stay. The z: link inside the
  // prefix points to the root folder, and remove_all deletes such a link without following it.
  fs::remove_all(layout.prefix);
  fs::remove_all(layout.exeDir);
}

// Level k has n >> k posts per side, the same as LevelTextures gives when level2Ids has n / 4, and
// BuildLevel relies on the two grids agreeing. Each level is halved from the previous one, so the
// loop must run upwards from 0.
void WriteTheater(const DemoInstallation& layout, const DemoTerrain& terrain, const TTextureGrid& level2Ids,
                  Feedback& fb) {
  TSrtmGrid feet = PreviousTerrainFeet(terrain.metres);
  fb.stage(kLevels);
  for (int k = 0; k < kLevels; ++k) {
    if (k > 0) feet = Halve(feet);
    fb.status("Writing demo level " + std::to_string(k) + "...");
    const LevelFiles files = BuildLevel(feet, LevelTextures(level2Ids, k));
    Write(layout.terrainDir / ("THEATER.L" + std::to_string(k)), files.level);
    Write(layout.terrainDir / ("THEATER.O" + std::to_string(k)), files.offsets);
    fb.log("THEATER.L" + std::to_string(k) + ": " + std::to_string(feet.width()) + " posts, " +
           std::to_string(files.level.size() / kSegmentBytes) + " stored segments of " +
           std::to_string(files.offsets.size() / kOffsetEntrySize));
    fb.stagePosition(k + 1);
  }
  fb.stagePosition(0);
}

}  // namespace

// Joins paths without touching the disk; a relative `dir` gives relative paths, which is why
// MakeDemoInstallation makes it absolute first.
DemoInstallation DemoLayout(const fs::path& dir) {
  DemoInstallation d;
  d.prefix = dir / "prefix";
  d.registry = d.prefix / "system.reg";
  d.gameDir = d.prefix / "drive_c" / "Falcon4";
  d.terrainDir = d.gameDir / "balkans" / "terrdata" / "terrain";
  d.exeDir = dir / "installer";
  d.gameDirWindows = kGameFolderWindows;
  return d;
}

DemoInstallation MakeDemoInstallation(const DemoOptions& options, Feedback& fb) {
  const uint32_t n = options.size;
  // Checked before the folder is touched, so a wrong size cannot cost the user an earlier demo.
  if (!IsTheaterSize(n) || n > kStandardTheaterSize)
    throw UsageError("make-demo: --size=" + std::to_string(n) + " is not a theater size; give 512, 1024, 1536 ... 4096");
  if (options.dir.empty()) throw UsageError("make-demo: give the folder of the demo with --dir=DIR");
  const fs::path dir = fs::absolute(options.dir);
  const DemoInstallation layout = DemoLayout(dir);
  PrepareFolder(dir, layout);

  fb.status("Making the demo terrain...");
  // Five steps, matched by the five overallStep calls below.
  fb.overall(5);
  DemoTerrain terrain = MakeDemoTerrain(static_cast<int>(n), options.seed);
  // Marks base and city tiles in the terrain, so it has to run before the texture ids are taken
  // from those tiles.
  DemoObjectiveData objectives = MakeDemoObjectives(terrain, options.seed);
  const TTextureGrid level2Ids = DemoTextureIds(terrain, options.seed);
  const std::vector<uint8_t> textureBin = DemoTextureBin(options.seed);
  fb.overallStep();

  // The Wine prefix and the game folder.
  WriteText(layout.registry, SystemReg());
  fs::create_directories(layout.prefix / "dosdevices");
  // Relative to dosdevices, so the prefix can be moved as a whole. The target appears only when
  // WriteTheater creates the game folder.
  Link(layout.prefix / "dosdevices" / "c:", "../drive_c");
  Link(layout.prefix / "dosdevices" / "z:", "/");
  WriteTheater(layout, terrain, level2Ids, fb);
  fb.overallStep();
  Write(layout.terrainDir / "THEATER.MEA", FillerBytes(options.seed, 61, 6144));
  Write(layout.gameDir / "campaign" / "save" / "KOREA.THR", FillerBytes(options.seed, 62, 16384));
  const fs::path textureDir = layout.gameDir / "balkans" / "terrdata" / "texture";
  Write(textureDir / "texture.bin", textureBin);
  for (const char* tile : {"H0001.dds", "H0002.dds", "H0003.dds"})
    Write(textureDir / "texture" / tile, FillerBytes(options.seed, 63, 1024));
  Write(textureDir / "fartiles.dds", FillerBytes(options.seed, 64, 2048));
  fs::create_directories(layout.gameDir / "balkans" / "terrdata" / "misctex");
  WriteText(layout.gameDir / "terrdata" / "theaterdefinition" / "theater.lst", "Korea/Korea.tdf\r\n");
  fb.overallStep();

  // The installer folder.
  fb.status("Writing the installer's files...");
  {
    MeshState mesh;
    mesh.GridWidth = mesh.GridHeight = static_cast<int32_t>(n);
    // Hands the elevations over without a copy; the levels of the game folder, which need them,
    // are already written.
    mesh.grid = std::move(terrain.metres);
    Paths paths;
    paths.ExeDir = layout.exeDir.string() + "/";
    fs::create_directories(layout.exeDir / "terrain");
    SaveInstallerTerrain(mesh, paths, fb);
  }
  const fs::path obj = layout.exeDir / "objectives";
  Write(obj / "falcon4.ocd", objectives.ocd);
  Write(obj / "falcon4.fed", objectives.fed);
  Write(obj / "objectives.xy", objectives.xy);
  Write(obj / "objectives.regions", objectives.regions);
  Write(obj / "texture.bin", textureBin);
  Write(layout.exeDir / "bin" / "palette.bmp", PaletteBmp());
  // Its salt differs from that of the game's H0002.dds, so the two files of that name can be told
  // apart by content.
  Write(layout.exeDir / "fixed_dds_tiles" / "H0002.dds", FillerBytes(options.seed, 65, 1024));
  fb.overallStep();

  // Written after both trees, so a first run that stops earlier leaves a folder without the
  // marker, which PrepareFolder does not take for a demo.
  WriteText(dir / kDemoNote,
            "Demo installation made by tessaret-workbench make-demo (seed " + std::to_string(options.seed) +
                ", " + std::to_string(n) + " posts).\n"
                "Wine prefix:      " + layout.prefix.string() + "\n"
                "Game folder:      " + layout.gameDir.string() + " (" + layout.gameDirWindows + ")\n"
                "Installer folder: " + layout.exeDir.string() + "\n"
                "Install:  tessaret --wine-prefix=\"" + layout.prefix.string() + "\" --exe-dir=\"" +
                layout.exeDir.string() + "\" -texfix\n");
  fb.overallStep();
  fb.log("Demo installation written to " + dir.string() + ": " + std::to_string(objectives.objectives.size()) +
         " objectives");
  fb.status("Demo installation ready in " + dir.string() + " (see " + kDemoNote + ")");
  return layout;
}

}  // namespace tessaret
