/*
 * Checks how the mesh file theater.250 is made and how voids in a grid are repaired.
 * Create250mMesh builds the file from the SRTM tiles of a lettered box, while Open3demArea first
 * imports korea.bin into the caller's grid and then writes a thinned mesh of it. Tests of both
 * read the result back through ReadTheater250, so they check the bytes on disk. InterpolateVoids
 * is tried on single rows held in memory.
 */
#include "srtm/mesh_creation.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/recording_feedback.h"
#include "srtm/hgt_fixture.h"
#include "srtm/srtm3_file.h"
#include "srtm/void_interpolation.h"

namespace tessaret {
namespace {

using testing::TempDir;

// The mesh file read back: a 32-byte header that starts with width and height, then 16-bit heights
// row after row. at() does no range check, so x must stay below w and y below h. With w = 479,
// post (1, 2) lies at byte 32 + 2 * 959 = 1950.
struct Mesh250 {
  int32_t w = 0, h = 0;
  std::vector<uint8_t> bytes;
  int16_t at(int x, int y) const { return GetI16(&bytes[32 + 2 * (static_cast<std::size_t>(y) * w + x)]); }
};
Mesh250 ReadTheater250(const std::filesystem::path& exeDir) {
  Mesh250 m;
  m.bytes = testing::ReadBytes(exeDir / "theater" / "theater.250");
  m.w = GetI32(&m.bytes[0]);
  m.h = GetI32(&m.bytes[4]);
  return m;
}

TEST(Create250mMesh, OneTileGivesA479SquareMeshOfTheMeshFormThinning) {
  TempDir dir;
  Paths paths = testing::PathsIn(dir.path());
  auto s = [](int c, int r) { return int16_t(c * 2 + r * 3 + (c * r) % 11); };
  testing::WriteTile(paths.native(paths.SRTMPath + "N41E000.hgt"), s);
  RecordingFeedback fb;
  MeshState mesh;
  Create250mMesh(ParseLetterBox("E000", "E000", "N41", "N41"), mesh, paths, fb);
  const Mesh250 m = ReadTheater250(dir.path());
  EXPECT_EQ(m.w, 479);
  EXPECT_EQ(m.h, 479);
  ASSERT_EQ(m.bytes.size(), 32u + 2 * 479 * 479);
  // 238 is the last group with both its posts inside the mesh: 2 * 238 + 1 = 477, while group 239
  // would need post 479, one past the end.
  for (int p : {0, 7, 238})
    for (int q : {0, 5, 238}) {
      EXPECT_EQ(m.at(2 * p, 2 * q), s(5 * p, 5 * q));
      EXPECT_EQ(m.at(2 * p + 1, 2 * q), (s(5 * p + 2, 5 * q) + s(5 * p + 3, 5 * q)) / 2);
      EXPECT_EQ(m.at(2 * p, 2 * q + 1), (s(5 * p, 5 * q + 2) + s(5 * p, 5 * q + 3)) / 2);
      // The mesh form takes column 5p + 2 alone here; the raster form would average column 5p + 3
      // as well.
      EXPECT_EQ(m.at(2 * p + 1, 2 * q + 1), (s(5 * p + 2, 5 * q + 2) + s(5 * p + 2, 5 * q + 3)) / 2);
    }
  const std::vector<std::string> head = {"cleftBound: 0",     "crightBound: 0",   "cupperBound: 41",
                                         "clowerBound: 41",   "aWidth: 1",        "aHeight: 1",
                                         "REQUIRED MEMORY: 2 MB", "array width: 1201", "array height: 1201",
                                         "SrtmGrid.width: 1202",  "SrtmGrid.height: 1202", "Processing file: N41E000.hgt",
                                         "mesh250.width: 481",    "mesh250.height: 481"};
  EXPECT_EQ(std::vector<std::string>(fb.logLines().begin(), fb.logLines().begin() + head.size()), head);
  EXPECT_TRUE(mesh.grid.empty());  // the current grid is not touched
}

// A void is left out of the averages of the thinned mesh; a post is void
// only where every sample it averages is void.
TEST(Create250mMesh, AveragesLeaveVoidsOut) {
  TempDir dir;
  Paths paths = testing::PathsIn(dir.path());
  // Voids at: (2, 0), (0, 2) and (0, 3), (2, 7); everything else 100 + c.
  auto s = [](int c, int r) {
    const bool v = (c == 2 && r == 0) || (c == 0 && (r == 2 || r == 3)) || (c == 2 && r == 7);
    return int16_t(v ? kVoid : 100 + c);
  };
  testing::WriteTile(paths.native(paths.SRTMPath + "N41E000.hgt"), s);
  RecordingFeedback fb;
  MeshState mesh;
  Create250mMesh(ParseLetterBox("E000", "E000", "N41", "N41"), mesh, paths, fb);
  const Mesh250 m = ReadTheater250(dir.path());
  EXPECT_EQ(m.at(1, 0), 103);         // (void + 103): 103, not -16333
  EXPECT_EQ(m.at(0, 1), kVoid);       // (void + void)
  EXPECT_EQ(m.at(1, 1), 102);         // (102 + 102)
  EXPECT_EQ(m.at(1, 3), 102);         // (void at row 7 + 102 at row 8)
  EXPECT_EQ(m.at(3, 1), (107 + 107) / 2);
}

// West of the prime meridian the tiles still step eastwards from the west
// bound: the box W002..W001 holds W002 then W001.
TEST(Create250mMesh, WesternBoxPlacesTilesFromWestToEast) {
  TempDir dir;
  Paths paths = testing::PathsIn(dir.path());
  testing::WriteTile(paths.native(paths.SRTMPath + "N41W002.hgt"), [](int, int) { return int16_t(2); });
  testing::WriteTile(paths.native(paths.SRTMPath + "N41W001.hgt"), [](int, int) { return int16_t(1); });
  RecordingFeedback fb;
  MeshState mesh;
  Create250mMesh(ParseLetterBox("W002", "W001", "N41", "N41"), mesh, paths, fb);
  const Mesh250 m = ReadTheater250(dir.path());
  // Each tile adds 479 columns, so two give 958, and column 957 belongs to W001.
  EXPECT_EQ(m.w, 958);
  EXPECT_EQ(m.at(0, 0), 2);
  EXPECT_EQ(m.at(957, 0), 1);
}

// W179 to E179 is 359 tiles, some 430000 columns at 1200 samples each, so the size has to be
// judged from the bounds alone.
TEST(Create250mMesh, RefusesABoxTooLargeBeforeAllocating) {
  TempDir dir;
  RecordingFeedback fb;
  MeshState mesh;
  EXPECT_THROW(Create250mMesh(ParseLetterBox("W179", "E179", "S89", "N89"), mesh, testing::PathsIn(dir.path()), fb),
               UsageError);
}

TEST(Open3demArea, ImportsTheAreaAndWritesItsThinnedMesh) {
  TempDir dir;
  Paths paths = testing::PathsIn(dir.path());
  // The grid is one column wider than the area, so 1199 gives 1200 columns, exactly 240 groups of
  // five.
  const int w = 1199, h = 1199;
  ByteWriter bytes;
  for (int k = 0; k < h; ++k)
    for (int c = 0; c < w; ++c) bytes.i16(int16_t(k == 3 && c == 0 ? kVoid : c + k));
  testing::WriteBytes(dir / "korea.bin", bytes.bytes());
  RecordingFeedback fb;
  MeshState mesh;
  ViewerHooks viewer;
  Open3demArea(mesh, w, h, paths, viewer, fb);
  EXPECT_EQ(mesh.GridWidth, w);
  EXPECT_EQ(mesh.grid.width(), w + 1);
  // File rows run against grid rows: file row k lands at h - 1 - k, so row 7 is grid row 1191.
  EXPECT_EQ(mesh.grid[5][h - 1 - 7], 12);  // file row 7, sample 5
  EXPECT_EQ(mesh.grid[w - 1][0], 0);       // the row's last sample is not stored
  EXPECT_EQ(mesh.HighestElevation, 1197 + 1198);
  const Mesh250 m = ReadTheater250(dir.path());
  EXPECT_EQ(m.w, 479);
  const auto& log = fb.logLines();
  EXPECT_EQ(log[0], "array width: 1199");
  EXPECT_EQ(log[2], "Processing file: korea.bin");
  EXPECT_EQ(log[3], "aWidth250: 1");
  // File row 3 is grid row 1195 = 5 * 239, a thinned source row.
  EXPECT_EQ(std::count(log.begin(), log.end(), "VOID found!"), 1);
  EXPECT_EQ(std::find(log.begin(), log.end(), "Rendering..."), log.end());
}

TEST(Open3demArea, RefusesAFileOfAnotherSizeAndFillsAMissingOneWithZeros) {
  TempDir dir;
  Paths paths = testing::PathsIn(dir.path());
  RecordingFeedback fb;
  MeshState mesh;
  ViewerHooks viewer;
  Open3demArea(mesh, 1199, 1199, paths, viewer, fb);
  EXPECT_EQ(fb.logLines()[3], paths.ExeDir + "korea.bin does not exist! Filling with 0.");
  // The sizes asked for need 2 * 1199 * 1199 = 2875202 bytes. A file of 100 is refused before a
  // grid is made, so the new mesh stays empty.
  testing::WriteBytes(dir / "korea.bin", std::vector<uint8_t>(100, 0));
  MeshState other;
  EXPECT_THROW(Open3demArea(other, 1199, 1199, paths, viewer, fb), UsageError);
  EXPECT_TRUE(other.grid.empty());
}

TEST(InterpolateVoids, TakesTheMeanOfTheNearestValuesAlongTheRow) {
  struct Case {
    std::vector<int16_t> row, repaired;
  };
  // Negative values count as voids, and a side without a value counts as 0, so -5 before 8 becomes
  // 4. The repair runs from left to right and reuses its own results: the first void of the first
  // row becomes (10 + 30) / 2 = 20, the next (20 + 30) / 2 = 25.
  for (const Case& c : {Case{{10, -1, -1, 30}, {10, 20, 25, 30}}, Case{{-5, 8, 4}, {4, 8, 4}},
                        Case{{30, -32768}, {30, 15}}, Case{{-1, -1}, {0, 0}}, Case{{0, -7, 6}, {0, 3, 6}}}) {
    MeshState mesh;
    mesh.GridWidth = static_cast<int>(c.row.size());
    mesh.GridHeight = 1;
    // The spare row holds -9, itself a void by its sign, so a repair running past GridHeight would
    // change it.
    mesh.grid.resize(mesh.GridWidth + 1, 2, -9);
    for (int x = 0; x < mesh.GridWidth; ++x) mesh.grid[x][0] = c.row[x];
    RecordingFeedback fb;
    ViewerHooks viewer;
    InterpolateVoids(mesh, viewer, fb);
    for (int x = 0; x < mesh.GridWidth; ++x) EXPECT_EQ(mesh.grid[x][0], c.repaired[x]) << x;
    EXPECT_EQ(mesh.grid[0][1], -9);  // outside GridHeight: untouched
    EXPECT_EQ(fb.logLines(), (std::vector<std::string>{"interpolating voids...", "voids repaired"}));
  }
}

}  // namespace
}  // namespace tessaret
