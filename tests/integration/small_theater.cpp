/*
 * Writes a small 512-post installation into a temporary folder and keeps the same mesh, textures,
 * level and offset data in memory for the tests to compare against. The constructor fills the
 * texture grid before the level files, because level 2 copies its ids from that grid. Each change
 * to a tile or objective is paired with a rectangle in `touched`, which `untouched` searches. The
 * reference functions at the end work from their arguments alone.
 */
#include "integration/small_theater.h"

#include <cmath>
#include <filesystem>

#include "core/file_io.h"

namespace tessaret::testing {

namespace {

constexpr int kRecord = 9, kSegment = 256 * kRecord;

// Tiles by texture id, and where the repair tiles lie on level 2.
const std::vector<std::string> kTiles = {"HTREE001", "HCOST00F", "HFORR225", "HCITY111",
                                         "HRIVR11E", "HFARMD23", "HBASE001"};
struct Special {
  int a, b;
  uint32_t id;
};
// Positions are level-2 posts and ids index `kTiles`, so (20, 20) holds "HCOST00F"; all other
// posts keep id 0.
const std::vector<Special> kSpecials = {{20, 20, 1}, {21, 20, 2}, {40, 60, 3}, {41, 60, 4}, {90, 30, 5}, {91, 30, 6}};

// Land east of x = 23 stays between 330 and 880 feet, so only the strip holds values of 0 or below
// (0 to -3).
int16_t MeshFeet(int x, int y) {
  if (x < 24) return int16_t(-((x + y) % 4));  // a strip of sea along the west edge
  return int16_t(600 + std::lround(150 * std::sin(x * 0.05) + 120 * std::cos(y * 0.07)) + (x * 7 + y * 13) % 11);
}

void PutRecord(std::vector<uint8_t>& b, std::size_t at, uint32_t tex, int16_t elevation) {
  PutU32(&b[at], tex);
  PutU16(&b[at + 4], uint16_t(elevation));
  b[at + 6] = 0xAB;
  b[at + 7] = 0xCD;
  b[at + 8] = 0xEF;
}

std::vector<uint8_t> TextureBin() {
  ByteWriter w;
  w.u32(1);
  w.u32(uint32_t(kTiles.size()));
  w.u32(uint32_t(kTiles.size()));
  w.u8(1);
  for (const std::string& name : kTiles) {
    std::vector<uint8_t> field(20, 0);
    std::copy(name.begin(), name.end(), field.begin());
    w.raw(field);
    w.u32(0);
    w.u32(0);
  }
  return w.bytes();
}

// Each record takes 7 bytes; the narrowing casts keep 65535 and 255 intact for the end record.
std::vector<uint8_t> ObjectiveRecords(const std::vector<std::array<int, 4>>& records) {
  ByteWriter w;
  for (const auto& r : records) {
    w.u16(uint16_t(r[0]));
    w.u16(uint16_t(r[1]));
    w.u16(uint16_t(r[2]));
    w.u8(uint8_t(r[3]));
  }
  return w.bytes();
}

// A class field is the id plus 100: 105 needs class 5 and 220 class 120. The airbase region pass
// goes 100 lower, so 220 also needs class 20, whose features 2 to 4 end the feature file.
std::vector<uint8_t> ClassFile() {
  ByteWriter w;
  const std::vector<std::array<int, 3>> classes = {{5, 2, 0}, {20, 3, 2}, {120, 1, 0}};  // id, count, first
  w.u16(uint16_t(classes.size()));
  for (const auto& c : classes) {
    std::vector<uint8_t> rec(54, 0);
    PutU16(&rec[0], uint16_t(c[0]));
    PutU16(&rec[50], uint16_t(c[1]));
    PutU16(&rec[52], uint16_t(c[2]));
    w.raw(rec);
  }
  return w.bytes();
}

std::vector<uint8_t> FeatureFile() {
  ByteWriter w;
  const std::vector<std::array<float, 2>> features = {{0, 0}, {1500, -800}, {3000, 0}, {-2000, 1000}, {0, 4000}};
  w.u16(uint16_t(features.size()));
  for (const auto& f : features) {
    std::vector<uint8_t> rec(32, 0);
    PutF32(&rec[16], f[0]);
    PutF32(&rec[20], f[1]);
    w.raw(rec);
  }
  return w.bytes();
}

}  // namespace

std::filesystem::path SmallTheater::levelPath(int k) const { return terrainDir() / ("THEATER.L" + std::to_string(k)); }
std::filesystem::path SmallTheater::offsetPath(int k) const { return terrainDir() / ("THEATER.O" + std::to_string(k)); }
std::filesystem::path SmallTheater::meshPath() const { return exeDir() / "terrain" / "terrain.dat"; }

SmallTheater::SmallTheater(SmallTheaterOptions options) : tiles(kTiles) {
  std::filesystem::create_directories(terrainDir());
  std::filesystem::create_directories(exeDir() / "terrain");
  std::filesystem::create_directories(exeDir() / "objectives");
  paths.ExeDir = exeDir().string() + "/";
  paths.F4Dir = (dir_.path() / "game").string();
  paths.TerrainDir = terrainDir().string() + "/";

  mesh.resize(kN0, kN0);
  for (int x = 0; x < kN0; ++x)
    for (int y = 0; y < kN0; ++y) mesh[x][y] = MeshFeet(x, y);
  ByteWriter meshFile;
  meshFile.i32(kN0);
  meshFile.i32(kN0);
  // The file runs row by row with x fastest, while the grid is indexed x first, hence
  // `mesh[c][r]`.
  for (int r = 0; r < kN0; ++r)
    for (int c = 0; c < kN0; ++c) meshFile.i16(mesh[c][r]);
  WriteBytes(meshPath(), meshFile.bytes());

  const int n2 = kN0 / 4;
  textures.resize(n2, n2, 0);
  for (const Special& s : kSpecials) {
    textures[s.a][s.b] = s.id;
    // For a = 20 this spans x 72 to 92, leaving room around the 4-post block and its three ramp
    // posts per side.
    touched.push_back({4 * s.a - 8, 4 * s.b - 8, 4 * s.a + 12, 4 * s.b + 12});
  }
  touched.push_back({220, 240, 390, 380});  // the objectives with their ramps

  for (int k = 0; k < 6; ++k) {
    const int n = kN0 >> k, s = n / 16, entries = s * s;
    std::vector<uint8_t> level(std::size_t(entries) * kSegment), offset(4 * std::size_t(entries));
    // 7 is odd and `entries` a power of two, so no two entries collide: with 16 entries, 0, 1, 2
    // go to 3, 10, 1.
    auto stored = [&](int i) { return (7 * i + 3) % entries; };  // segments shuffled in the level file
    for (int q = 0; q < entries; ++q)
      for (int j = 0; j < 256; ++j)
        PutRecord(level, std::size_t(q) * kSegment + j * kRecord, uint32_t((q + j) % 7), int16_t(5000 + (q * 3 + j) % 100));
    for (int i = 0; i < entries; ++i) PutU32(&offset[4 * i], uint32_t(stored(i) * kSegment));
    if (entries > 1) PutU32(&offset[4], uint32_t(stored(0) * kSegment));  // entry 1 shares entry 0's segment
    // Levels 4 and 5 have only 4 and 1 entries, so they get no flat segment.
    if (entries > kFlatEntry)
      for (int j = 0; j < 256; ++j) PutU16(&level[std::size_t(stored(kFlatEntry)) * kSegment + j * kRecord + 4], 77);
    if (k == 2)
      for (int i = 0; i < entries; ++i) {
        // Entries 0 and 1 cover a = 0 to 31, b = 112 to 127, where every id is 0, so the shared
        // segment matches `textures`. A special tile placed there would break that.
        if (i == 1) continue;  // read through entry 0's records
        for (int j = 0; j < 256; ++j) {
          // Segment rows run from high y to low: entry 0, record 0 is post (0, 127).
          const int x = 16 * (i % s) + j % 16, y = n - 1 - (16 * (i / s) + j / 16);
          PutU32(&level[std::size_t(stored(i)) * kSegment + j * kRecord], textures[x][y]);
        }
      }
    levels[k] = level;
    offsets[k] = offset;
    WriteBytes(levelPath(k), level);
    WriteBytes(offsetPath(k), offset);
  }

  WriteBytes(exeDir() / "objectives" / "texture.bin", TextureBin());
  WriteBytes(exeDir() / "objectives" / "falcon4.ocd", ClassFile());
  WriteBytes(exeDir() / "objectives" / "falcon4.fed", FeatureFile());
  const std::array<int, 4> end = {65535, 65535, 65535, 255};
  WriteBytes(exeDir() / "objectives" / "objectives.xy",
             ObjectiveRecords({{70, 50, 105, 0}, {80, 45, 220, 1}, {75, 55, 105, 0}}));
  // An end record opens the file and closes each region: the first holds two objectives, the
  // second one.
  if (options.regionFile)
    WriteBytes(exeDir() / "objectives" / "objectives.regions",
               ObjectiveRecords({end, {70, 50, 105, 0}, {80, 45, 220, 1}, end, {75, 55, 105, 0}, end}));
}

bool SmallTheater::untouched(int x, int y) const {
  for (const PostRect& r : touched)
    if (x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1) return false;
  return true;
}

// Upper bounds are exclusive: 159 gives 180, 160 gives 181.
uint8_t ReferenceBandCode(int16_t e) {
  if (e <= 0) return 254;
  if (e < 160) return 180;
  if (e < 660) return 181;
  if (e < 1640) return 182;
  if (e < 3280) return 183;
  if (e < 16400) return 184;
  return 155;
}

std::array<uint8_t, 2> ReferenceNormal(const TSrtmGrid& g, int x, int y, int n) {
  double a = 0, b = 0;
  // Border posts lack a neighbour and keep a zero gradient, which yields the bytes {63, 0}.
  if (x > 0 && x < n - 1 && y > 0 && y < n - 1) {
    a = g[x][y + 1] - g[x][y - 1];
    b = g[x - 1][y] - g[x + 1][y];
  }
  double c = 10 * 365221.8846 / n;
  const double s = 1 / std::sqrt(a * a + b * b + c * c);
  a *= s;
  b *= s;
  c *= s;
  const double theta = std::atan2(std::sqrt(a * a + b * b), c);
  // A vanishing `a` pins the azimuth to a quarter turn either way; the negative one wraps to three
  // quarters, byte 191.
  double phi = std::fabs(a) < 1e-6 ? (b >= 0 ? 1.5707963267948966 : -1.5707963267948966) : std::atan2(b, a);
  if (phi < 0) phi += 6.283185307179586;
  const double q = std::max(0.0, theta * 63.99 / 1.5707963267948966);
  return {uint8_t(int64_t(std::floor(phi * 255.99 / 6.283185307179586))), uint8_t(int64_t(std::floor(q)))};
}

std::array<int16_t, 2> ReferenceMeshStatistics(const TSrtmGrid& mesh) {
  const int n = mesh.width();
  int16_t highest = mesh[0][0], lowest = 0;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      const int16_t v = mesh[c][r];
      if (v > int(uint16_t(highest))) highest = v;
      // Once `lowest` is negative, its unsigned value exceeds every int16_t, so the next post
      // replaces it: 0, -3, 700, 650 ends at 650. Likewise, a negative first post would stay
      // `highest`.
      if (v < int(uint16_t(lowest))) lowest = v;
    }
  return {highest, lowest};
}

}  // namespace tessaret::testing
