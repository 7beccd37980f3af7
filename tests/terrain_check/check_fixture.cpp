/*
 * Builds terrain installations on disk for the check tests, then helps to change them and to read
 * what the check says. The synthetic theater is laid out record by record from two grids in
 * memory, while the demo goes through a real Apply and is copied for the test that asks. A test
 * plants its fault through RewriteTheater, which rebuilds the levels from changed ground, or by
 * patching a byte at RecordOffset, and hands the same Paths to RunCheck.
 */
#include "terrain_check/check_fixture.h"

#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "core/file_io.h"
#include "core/null_feedback.h"
#include "core/recording_feedback.h"
#include "demo/demo_installation.h"
#include "integration/integrate.h"
#include "terrain_files/level_files.h"
#include "terrain_files/vertex_normals.h"

namespace tessaret::testing {

namespace {

std::vector<uint8_t> TextureBin() {
  ByteWriter w;
  w.u32(3);
  w.u32(3);
  // The order follows the ids kSeaTile, kLakeTile and kFarmTile, so moving a name would turn sea
  // into lake or land.
  for (const char* name : {"HCOST00F", "HLAKEB8F", "HFARMD21"}) {
    w.u32(1);
    w.u8(1);
    uint8_t field[20] = {};
    std::memcpy(field, name, 8);
    w.raw(field);
    w.u32(0);
    w.u32(0);
  }
  return std::move(w.bytes());
}

// The level-2 tile of level-k post (x, y).
uint32_t TileOf(const TTextureGrid& tiles, int k, int x, int y) {
  // A tile spans 4 x 4 level-0 posts: level-0 post 21 lies in tile 5, and level-3 post 20 takes
  // tile 40, the first of the two it spans on each axis.
  return k <= 2 ? tiles[x >> (2 - k)][y >> (2 - k)] : tiles[x << (k - 2)][y << (k - 2)];
}

}  // namespace

Paths PathsOf(const fs::path& exeDir, const fs::path& terrainDir) {
  Paths p;
  p.ExeDir = exeDir.string() + "/";
  p.TerrainDir = terrainDir.string() + "/";
  return p;
}

SyntheticTheater::SyntheticTheater(SyntheticOptions options) : options_(options) {
  // Set in the body because dir_ is declared after paths and is not yet constructed when paths is
  // initialised.
  paths = PathsOf(exeDir(), terrainDir());
  const int n2 = kN0 / 4;
  tiles.resize(n2, n2, kFarmTile);
  ground.resize(kN0, kN0);
  for (int a = 0; a < n2; ++a)
    for (int b = 0; b < n2; ++b)
      if (a < 10) tiles[a][b] = kSeaTile;
      else if (a >= 40 && a < 60 && b >= 40 && b < 60) tiles[a][b] = kLakeTile;
  for (int x = 0; x < kN0; ++x)
    for (int y = 0; y < kN0; ++y) {
      int16_t e = int16_t(400 + options.landRise + (3 * x + 5 * y) % 11);
      // The flat ground runs past the water tiles, since a tile's water pattern reaches into the
      // next one: the sea tiles end at column 39 and the zeros at 44, the lake tiles at 239 and
      // the 300 ft at 243.
      if (x <= 4 * 10 + 4) e = 0;
      if (x >= 160 && x < 244 && y >= 160 && y < 244) e = 300;
      ground[x][y] = e;
    }
  WriteBytes(exeDir() / "objectives" / "texture.bin", TextureBin());
  fs::create_directories(terrainDir());
  write();
}

void SyntheticTheater::write() {
  TSrtmGrid g = ground;
  for (int k = 0; k < kLevelCount; ++k) {
    // Each level is halved from the one before, so the normals below are computed from that
    // level's own elevations.
    if (k > 0) g = HalveGrid(g);
    const int n = g.width(), s = n / kSegmentSide;
    TNormalGrid azimuth, slope;
    ComputeNormalGrids(g, n, azimuth, slope, 1);
    std::vector<uint8_t> level, offsets;
    const bool shared = options_.sharedLevel == k;
    for (int w = 0; w < s; ++w)
      for (int c = 0; c < s; ++c) {
        const int i = w * s + c;
        uint8_t entry[4];
        // The first entry names the records of the second.
        PutU32(entry, uint32_t(shared && i == 0 ? kSegmentBytes : i * kSegmentBytes));
        offsets.insert(offsets.end(), entry, entry + 4);
        std::vector<uint8_t> segment(kSegmentBytes);
        for (int t = 0; t < kSegmentSide; ++t)
          for (int o = 0; o < kSegmentSide; ++o) {
            // File rows run from the north while y grows northward: at level 0, w = 25 and t = 11
            // give file row 411, which is y = 100.
            const int x = kSegmentSide * c + o, y = n - 1 - (kSegmentSide * w + t);
            PutPostRecord(&segment[kPostRecordSize * (kSegmentSide * t + o)],
                          {TileOf(tiles, k, x, y), g[x][y], ElevationBandCode(g[x][y]), azimuth[x][y], slope[x][y]});
          }
        level.insert(level.end(), segment.begin(), segment.end());
      }
    WriteBytes(levelPath(k), level);
    WriteBytes(offsetPath(k), offsets);
  }
}

void RewriteTheater(const Paths& paths, const std::function<void(TSrtmGrid&)>& change) {
  NullFeedback fb;
  auto level = [&](int k) { return paths.native(paths.TerrainDir + "THEATER.L" + std::to_string(k)); };
  auto offset = [&](int k) { return paths.native(paths.TerrainDir + "THEATER.O" + std::to_string(k)); };
  // The side comes from the offset file, 4 bytes a segment: 4096 bytes are 1024 entries, 32 x 32
  // segments, 512 posts.
  const int n0 = int(std::sqrt(double(FileSizeOf(offset(0)) / 4))) * kSegmentSide;
  TSrtmGrid g = ReadLevelElevations(level(0), 0, n0, fb).grid;
  // The change sees level 0 alone and reaches the coarser levels through the halving, so a planted
  // elevation does not make the levels disagree. The grid must keep its size, as n0 is not read
  // again.
  change(g);
  for (int k = 0; k < kLevelCount; ++k) {
    if (k > 0) g = HalveGrid(g);
    WriteLevel(level(k), offset(k), g, n0 >> k, false, fb);
  }
}

uint64_t RecordOffset(const Paths& paths, int k, int x, int y) {
  const auto offsets = ReadFileBytes(paths.native(paths.TerrainDir + "THEATER.O" + std::to_string(k)));
  const int s = int(std::sqrt(double(offsets.size() / 4))), n = s * kSegmentSide, row = n - 1 - y;
  // Post (20, 100) of a 512-post level is in file row 411, so entry 25 * 32 + 1 = 801 and record
  // 11 * 16 + 4 = 180 of that segment. Going through the entry means that a shared segment yields
  // the records it names, not a place of its own.
  const int entry = (row / kSegmentSide) * s + x / kSegmentSide;
  return GetU32(&offsets[4 * entry]) + uint64_t(kPostRecordSize) * ((row % kSegmentSide) * kSegmentSide + x % kSegmentSide);
}

namespace {

void CopyFolder(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  // Links are copied as links, not followed. A file already present in the target makes the copy
  // throw, so each copy needs a fresh folder.
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

// Demos applied once per test program, by switches.
const fs::path& AppliedDemo(bool texFix, bool skipFlat, bool flatWater) {
  static TempDir root;
  static std::map<std::tuple<bool, bool, bool>, fs::path> made;
  // An Apply runs once for each set of switches. The folder found here is shared by later tests,
  // so they work on copies and must not write to it.
  auto found = made.find({texFix, skipFlat, flatWater});
  if (found != made.end()) return found->second;
  const fs::path dir = root / ("demo-" + std::to_string(texFix) + std::to_string(skipFlat) + std::to_string(flatWater));
  RecordingFeedback fb;
  const DemoInstallation demo = MakeDemoInstallation({dir, 5, 512}, fb);
  Paths paths = PathsOf(demo.exeDir, demo.terrainDir);
  RunOptions options;
  options.TexFix = texFix;
  options.skipFlatSegments = skipFlat;
  options.FlatWater = flatWater;
  options.noWait = true;
  MeshState mesh;
  TerrainTypes types;
  ObjectiveClassData classes;
  IntegrateContext ctx{paths, options, mesh, types, classes, NumberFormat{}, fb};
  if (Integrate(ctx) != IntegrateOutcome::Installed) throw std::runtime_error("the demo Apply did not install");
  // Entered only after a successful Apply, so a failed one is not handed out later. The returned
  // reference stays valid because a std::map does not move its elements.
  return made[{texFix, skipFlat, flatWater}] = dir;
}

}  // namespace

Paths CopyOfDemoApplied(const fs::path& into, bool texFix, bool skipFlatSegments, bool flatWater) {
  CopyFolder(AppliedDemo(texFix, skipFlatSegments, flatWater), into);
  // The paths are worked out anew for the copy, so what a test writes lands there and not in the
  // shared demo.
  const DemoInstallation layout = DemoLayout(into);
  return PathsOf(layout.exeDir, layout.terrainDir);
}

Paths CopyOfAppliedDemo(const fs::path& into) { return CopyOfDemoApplied(into, true, false); }

TerrainCheckReport RunCheck(const Paths& paths, const fs::path& reportDir, bool texFix, bool skipFlatSegments,
                            bool flatWater) {
  NullFeedback fb;
  TerrainCheckOptions options;
  // The switches should match those the theater was written with: flat segments left alone by the
  // Apply count as failures of check 1 when skipFlatSegments is false.
  options.texFix = texFix;
  options.skipFlatSegments = skipFlatSegments;
  options.flatWater = flatWater;
  options.reportDir = reportDir;
  fs::create_directories(reportDir);
  return RunTerrainCheck(paths, options, fb);
}

// The result is a reference into the report, so a temporary report serves only within the same
// expression. An unknown id throws rather than passing as a check without failures.
const CheckResult& ResultOf(const TerrainCheckReport& report, const std::string& id) {
  for (const CheckResult& r : report.results)
    if (r.id() == id) return r;
  throw std::runtime_error("no check " + id);
}

bool Names(const CheckResult& r, int level, int x, int y) {
  for (const CheckPost& p : r.failures())
    if (p.level == level && p.x == x && p.y == y) return true;
  return false;
}

}  // namespace tessaret::testing
