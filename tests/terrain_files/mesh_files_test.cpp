/*
 * Tests the readers and writers of the mesh files by comparing exact bytes, grid values, log lines
 * and progress events. Writer tests fill a MeshState, save it into a temporary directory and
 * decode the file again; loader tests build a file by hand, load it and inspect the state. The
 * grid is indexed column first while the files run row by row, so expected values are nearly all
 * listed by row. Grids are usually one column and row larger than the size in use, which shows
 * that only GridWidth and GridHeight decide what is saved. The range of negative values cleared to
 * 0 as noise differs between the operations, so each has tests at its own limits.
 */
#include "terrain_files/mesh_files.h"

#include <algorithm>
#include <random>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/numbers.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Posts given row by row (row y = 0 first), as the mesh body lays them out.
TSrtmGrid GridFromRows(const std::vector<std::vector<int16_t>>& rows, int extra = 0) {
  // The first row sets the width, so there must be at least one row and no later row may be
  // shorter than it. With `extra` the grid grows beyond the given posts in both directions, and
  // the caller sets GridWidth and GridHeight to the smaller size.
  const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
  TSrtmGrid g(w + extra, h + extra);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) g[x][y] = rows[y][x];
  return g;
}

// Decodes the values from byte `from` on, which is 8 or 32 where a header must be skipped. The
// condition i + 1 < size drops an odd last byte instead of reading past the end.
std::vector<int16_t> I16s(const std::vector<uint8_t>& bytes, std::size_t from = 0) {
  std::vector<int16_t> v;
  for (std::size_t i = from; i + 1 < bytes.size(); i += 2) v.push_back(GetI16(bytes.data() + i));
  return v;
}

// The fields take 4 + 4 + 8 + 8 + 4 + 4 = 32 bytes, which is why the tests look for the first
// elevation at byte 32. The size in the header is not compared with the body, so tests can pair
// them wrongly to get short files and impossible claims.
std::vector<uint8_t> SizedFile(const MeshHeader& h, const std::vector<int16_t>& body) {
  ByteWriter w;
  w.i32(h.width);
  w.i32(h.height);
  w.f64(h.ProjOriginX);
  w.f64(h.ProjOriginY);
  w.i32(h.TheaterCenterPosX);
  w.i32(h.TheaterCenterPosY);
  for (int16_t v : body) w.i16(v);
  return w.bytes();
}

// Gives each test its own directory, state and feedback, so files and log lines of one test cannot
// reach another. ExeDir must end with a slash because file() appends the name by plain
// concatenation.
class MeshFilesTest : public ::testing::Test {
 protected:
  MeshFilesTest() {
    paths.ExeDir = dir.path().string() + "/";
    std::filesystem::create_directories(dir / "theater");
  }
  std::filesystem::path file(const std::string& windowsName) const { return paths.native(paths.ExeDir + windowsName); }
  void writeTheater250(const MeshHeader& h, const std::vector<int16_t>& body) {
    WriteBytes(file(kTheater250File), SizedFile(h, body));
  }

  TempDir dir;
  Paths paths;
  RecordingFeedback fb;
  ViewerHooks viewer;
  MeshState mesh;
};

// --- writers ---

TEST_F(MeshFilesTest, TerrainDatConvertsMetresToFeetAndLogsOnlyAbove30000) {
  // 9144 m is exactly 30000 ft; a void stays a void (its feet value would
  // wrap to 23565 ft, a height); -32767 m is a height like any other.
  mesh.grid = GridFromRows({{9144, 9145, 1, 2, -5, -32768}, {0, -32767, 0, 0, -32768, 30000}}, 1);
  // The grid is 7 x 3 because of the extra column and row, but 6 x 2 is in use; exactly 12 values
  // may therefore reach the file.
  mesh.GridWidth = 6;
  mesh.GridHeight = 2;
  SaveTerrainDat(mesh, paths, fb);

  // Feet are rounded to the nearest whole number: 2 m is 6.56 ft and gives 7, -5 m is -16.4 ft and
  // gives -16. Results outside 16 bits wrap, so 98425 is stored as 98425 - 131072 + 65536 =
  // -32647.
  EXPECT_THAT(I16s(ReadBytes(file(kTheaterTerrainDatFile))),
              ElementsAre(30000, 30003, 3, 7, -16, -32768, 0, Wrap16(-107503), 0, 0, -32768, Wrap16(98425)));
  // The limit is tested on the feet value before it wraps, otherwise 98425 would be stored as a
  // negative number and go unreported. Exactly 30000 is not logged.
  EXPECT_THAT(fb.logLines(),
              ElementsAre("SaveMesh250...", "aWidth 6", "aHeight 2", "elevation 30003 exceeds 30000 at 1,0",
                          "elevation 98425 exceeds 30000 at 5,1",
                          "2 voids (-32768) written as voids, not as heights; fill them before the mesh goes into "
                          "a theater",
                          "250m mesh saved (without size)."));
  // The conversion itself treats -32768 like any other number; keeping voids as voids is the work
  // of the writer, not of this function.
  EXPECT_EQ(MetresToFeetValue(-32768), -107507);
}

TEST_F(MeshFilesTest, Theater250CarriesHeaderAndMetresRowByRow) {
  mesh.grid = GridFromRows({{1, 2, 3}, {4, 5, 30001}}, 1);
  mesh.GridWidth = 3;
  mesh.GridHeight = 2;
  mesh.ProjOriginX = -512000.5;
  mesh.ProjOriginY = 256000.25;
  mesh.TheaterCenterPosX = 7;
  mesh.TheaterCenterPosY = -3;
  Save250m(mesh, paths, fb);

  const auto bytes = ReadBytes(file(kTheater250File));
  ASSERT_EQ(bytes.size(), 32u + 12u);
  EXPECT_EQ(GetI32(&bytes[0]), 3);
  EXPECT_EQ(GetI32(&bytes[4]), 2);
  EXPECT_EQ(GetF64(&bytes[8]), -512000.5);
  EXPECT_EQ(GetF64(&bytes[16]), 256000.25);
  EXPECT_EQ(GetI32(&bytes[24]), 7);
  EXPECT_EQ(GetI32(&bytes[28]), -3);
  EXPECT_THAT(I16s(bytes, 32), ElementsAre(1, 2, 3, 4, 5, 30001));
  EXPECT_THAT(fb.logLines(), ElementsAre("SaveMesh250...", "aWidth 3", "aHeight 2",
                                         "elevation 30001 exceeds 30000 at 2,1", "250m mesh saved (with size info)."));
  // The overall bar counts rows and is reset to 0.
  EXPECT_EQ(fb.overallSteps(), 2);
  // Searches from the back, because the bar is also moved while rows are written and only its
  // final position is of interest.
  const auto& events = fb.events();
  auto last = std::find_if(events.rbegin(), events.rend(),
                           [](const auto& e) { return e.kind == RecordingFeedback::Event::OverallPosition; });
  ASSERT_NE(last, events.rend());
  EXPECT_EQ(last->value, 0);
}

TEST_F(MeshFilesTest, SizeBeyondTheGridIsRefusedAndNothingIsWritten) {
  mesh.grid = TSrtmGrid(3, 3);
  mesh.GridWidth = 4;
  mesh.GridHeight = 3;
  EXPECT_THROW(Save250m(mesh, paths, fb), UsageError);
  EXPECT_FALSE(std::filesystem::exists(file(kTheater250File)));

  // Without a mesh, an existing file is kept.
  WriteBytes(file(kTheaterTerrainDatFile), {1, 2});
  // The two bytes must survive, so the check for a mesh has to come before the output file is
  // opened for writing.
  MeshState none;
  EXPECT_THROW(SaveTerrainDat(none, paths, fb), UsageError);
  EXPECT_EQ(ReadBytes(file(kTheaterTerrainDatFile)).size(), 2u);
}

TEST_F(MeshFilesTest, InstallerTerrainHasShortHeaderAndFeet) {
  // The smallest side that is a multiple of 512. With the row length known, grid row 1 starts at
  // body index kSide.
  constexpr int kSide = 512;
  mesh.grid = TSrtmGrid(kSide, kSide);
  mesh.grid[0][0] = 1;
  mesh.grid[1][0] = 9145;
  mesh.grid[0][1] = -5;
  mesh.grid[1][1] = -32767;
  mesh.GridWidth = mesh.GridHeight = kSide;
  SaveInstallerTerrain(mesh, paths, fb);

  const auto bytes = ReadBytes(file(kInstallerTerrainFile));
  ASSERT_EQ(bytes.size(), 8u + 2u * kSide * kSide);
  EXPECT_EQ(GetI32(&bytes[0]), kSide);
  EXPECT_EQ(GetI32(&bytes[4]), kSide);
  const auto body = I16s(bytes, 8);
  EXPECT_THAT(std::vector<int16_t>(body.begin(), body.begin() + 2), ElementsAre(3, 30003));
  EXPECT_THAT(std::vector<int16_t>(body.begin() + kSide, body.begin() + kSide + 2),
              ElementsAre(-16, Wrap16(-107503)));
  EXPECT_THAT(fb.logLines(), ::testing::Contains("elevation 30003 exceeds 30000 at 1,0"));

  // Voids would be merged as heights: refused with their count, the old
  // file kept. Voids outside the side in use do not count.
  mesh.grid = TSrtmGrid(kSide + 1, kSide + 1, 5);
  // Posts (3,4) and (511,511) lie inside the side in use; the two voids on the next line sit in
  // column 512 and row 512, outside it. The message must therefore say 2 and not 4.
  mesh.grid[3][4] = mesh.grid[kSide - 1][kSide - 1] = -32768;
  mesh.grid[kSide][0] = mesh.grid[0][kSide] = -32768;
  try {
    SaveInstallerTerrain(mesh, paths, fb);
    ADD_FAILURE() << "a mesh with voids was saved";
  } catch (const UsageError& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("the mesh has 2 voids"));
    EXPECT_THAT(e.what(), ::testing::HasSubstr("fill them first"));
  }
  EXPECT_EQ(ReadBytes(file(kInstallerTerrainFile)), bytes);

  // The installer reads a square mesh whose side is a multiple of 512.
  for (const auto& [w, h] : {std::pair{kSide, kSide - 1}, std::pair{kSide - 16, kSide - 16}}) {
    mesh.GridWidth = w;
    mesh.GridHeight = h;
    EXPECT_THROW(SaveInstallerTerrain(mesh, paths, fb), UsageError);
    EXPECT_EQ(ReadBytes(file(kInstallerTerrainFile)).size(), bytes.size());
  }
}

TEST_F(MeshFilesTest, TallMeshesMatchTheRowByRowFormAcrossBands) {
  // Taller than the bands in which rows are moved, with values over the
  // whole 16-bit range.
  const int w = 37, h = 70;
  // The fixed seed keeps the run repeatable, and it matters for more than that: the expected list
  // below has no case for a void, so none of the posts in use may draw -32768. Check this when
  // changing the seed or the size.
  std::mt19937 rng(7);
  mesh.grid = TSrtmGrid(w + 1, h + 1);
  for (int16_t& v : mesh.grid.values()) v = static_cast<int16_t>(rng());
  mesh.GridWidth = w;
  mesh.GridHeight = h;
  SaveTerrainDat(mesh, paths, fb);

  std::vector<int16_t> expected;
  std::vector<std::string> lines = {"SaveMesh250...", "aWidth 37", "aHeight 70"};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Built one post at a time, row after row, which also fixes the order of the log lines:
      // however the writer groups rows, its messages must come out by y and then by x.
      const int64_t feet = MetresToFeetValue(mesh.grid[x][y]);
      if (feet > 30000)
        lines.push_back("elevation " + std::to_string(feet) + " exceeds 30000 at " + std::to_string(x) + "," +
                        std::to_string(y));
      expected.push_back(Wrap16(feet));
    }
  lines.push_back("250m mesh saved (without size).");
  EXPECT_EQ(I16s(ReadBytes(file(kTheaterTerrainDatFile))), expected);
  EXPECT_EQ(fb.logLines(), lines);

  // Load 250m reads them back, with its noise rule; a body cut in row 50
  // keeps the first values of that row.
  Save250m(mesh, paths, fb);
  auto bytes = ReadBytes(file(kTheater250File));
  // Keeps 50 whole rows of 37 values and 3 values of row 50: 32 + 2 * 1853 = 3738 bytes.
  bytes.resize(32 + 2 * (50 * w + 3));
  WriteBytes(file(kTheater250File), bytes);
  MeshState loaded;
  RecordingFeedback lfb;
  LoadMesh250(loaded, {}, paths, viewer, lfb);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Posts the file no longer holds are expected to be 0. The noise rule of this loader clears
      // -29999 to -1 and leaves -30000 and below alone.
      int16_t v = (y < 50 || (y == 50 && x < 3)) ? mesh.grid[x][y] : 0;
      if (v >= -29999 && v < 0) v = 0;
      ASSERT_EQ(loaded.grid[x][y], v) << x << "," << y;
    }
  // One message for each of the rows 50 to 69, the partly read row included. Progress still counts
  // all 70 rows.
  ASSERT_EQ(lfb.messages().size(), 20u);
  EXPECT_EQ(lfb.messages().front(), std::to_string(bytes.size()) + " j:50");
  EXPECT_EQ(lfb.messages().back(), std::to_string(bytes.size()) + " j:69");
  EXPECT_EQ(lfb.overallSteps(), h);
}

// --- Load projected, Load 250m ---

TEST_F(MeshFilesTest, LoadProjectedKeepsValuesZeroesTheCentreAndReducesTheSize) {
  // 5 x 4 stored posts; values as stored, even the negative ones.
  writeTheater250({5, 4, 100.0, 200.0, 11, 12},
                  {1, 2, 3, 4, 5, -1, -499, -30000, -32768, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  // The callback logs a line of its own so that the log shows when it runs: after the start
  // message and before the size is reported.
  LoadProjected(mesh, {}, paths, viewer, fb, [&] { fb.log("overlay built"); });

  // The size in use becomes one less than stored in each direction, while the grid is one more: 5
  // x 4 stored posts give 4 x 3 in use and a grid of 6 x 5.
  EXPECT_EQ(mesh.GridWidth, 4);
  EXPECT_EQ(mesh.GridHeight, 3);
  EXPECT_EQ(mesh.grid.width(), 6);
  EXPECT_EQ(mesh.grid.height(), 5);
  EXPECT_EQ(mesh.TheaterCenterPosX, 0);
  EXPECT_EQ(mesh.TheaterCenterPosY, 0);
  EXPECT_EQ(mesh.ProjOriginX, 100.0);
  EXPECT_EQ(mesh.ProjOriginY, 200.0);
  EXPECT_EQ(mesh.grid[0][1], -1);
  EXPECT_EQ(mesh.grid[3][1], -32768);
  // The last stored post is kept in the grid even though column 4 and row 3 are outside the
  // reduced size.
  EXPECT_EQ(mesh.grid[4][3], 16);
  EXPECT_EQ(mesh.grid[5][4], 0);  // the extra column and row stay 0
  // The 16 lies outside the reduced 4 x 3, so the statistics cover the stored size. The lowest
  // stays 0 although -30000 was loaded; LoadMesh250 does report a negative lowest.
  EXPECT_EQ(mesh.HighestElevation, 16);
  EXPECT_EQ(mesh.LowestElevation, 0);
  EXPECT_TRUE(mesh.save250Enabled);
  EXPECT_THAT(fb.logLines(), ElementsAre("LoadDxMesh250...", "overlay built", "aWidth: 5", "aHeight: 4",
                                         "memory assigned", "highestElevation: 16 lowestElevation: 0",
                                         "Rendering..."));

  // Saving again writes the reduced size.
  Save250m(mesh, paths, fb);
  const auto bytes = ReadBytes(file(kTheater250File));
  EXPECT_EQ(GetI32(&bytes[0]), 4);
  EXPECT_EQ(GetI32(&bytes[4]), 3);
  EXPECT_EQ(bytes.size(), 32u + 2u * 4u * 3u);
}

TEST_F(MeshFilesTest, Load250mClearsNoiseKeepsTheCentreAndFindsTheLowest) {
  // The first row straddles the noise limit: -29999 and -1 become 0, -30000 and the void stay.
  writeTheater250({4, 2, 0, 0, 11, 12}, {-29999, -1, -30000, -32768, 0, 5, 7, -30001});
  LoadMesh250(mesh, {}, paths, viewer, fb);

  EXPECT_EQ(mesh.TheaterCenterPosX, 11);
  EXPECT_EQ(mesh.TheaterCenterPosY, 12);
  EXPECT_THAT(std::vector<int16_t>({mesh.grid[0][0], mesh.grid[1][0], mesh.grid[2][0], mesh.grid[3][0]}),
              ElementsAre(0, 0, -30000, -32768));
  EXPECT_EQ(mesh.LowestElevation, -30001);  // -32768 is not counted
  EXPECT_EQ(mesh.HighestElevation, 10);     // nothing above the starting value
  EXPECT_THAT(fb.logLines(), ElementsAre("aWidth: 4", "aHeight: 2", "memory assigned",
                                         "highestElevation: 10 lowestElevation: -30001", "Rendering..."));
}

TEST_F(MeshFilesTest, StatisticsLogEveryPostOnceTheHighestPassed10000) {
  // Visited column by column: (0,0) (0,1) (1,0) (1,1) (2,0) (2,1).
  writeTheater250({3, 2, 0, 0, 0, 0}, {5, 12000, 7, 10001, 3, 4});
  LoadProjected(mesh, {}, paths, viewer, fb);
  // The test is on the highest value so far, not on the post itself. Post (0,0) holds 5 and logs
  // nothing, (0,1) raises the highest to 10001, and from (1,0) on 12000 is repeated even for posts
  // as low as 3.
  EXPECT_THAT(fb.logFrom("memory assigned"),
              ElementsAre("memory assigned", "10001 > 10000 at 0 | 1", "12000 > 10000 at 1 | 0",
                          "12000 > 10000 at 1 | 1", "12000 > 10000 at 2 | 0", "12000 > 10000 at 2 | 1",
                          "highestElevation: 12000 lowestElevation: 0", "Rendering..."));
}

TEST_F(MeshFilesTest, ShortBodyIsReportedRowByRowAndLoadingGoesOn) {
  // 3 x 3 claimed, 5 values held: row 0 whole, row 1 with two values, row 2 none.
  writeTheater250({3, 3, 0, 0, 0, 0}, {1, 2, 3, 4, 5});
  LoadMesh250(mesh, {}, paths, viewer, fb);
  // The number in the message is the size of the whole file: 32 bytes of header and 5 values of 2
  // bytes make 42. Row 1 is reported although its two values are kept.
  EXPECT_THAT(fb.messages(), ElementsAre("42 j:1", "42 j:2"));
  EXPECT_EQ(mesh.grid[2][0], 3);
  EXPECT_EQ(mesh.grid[1][1], 5);
  EXPECT_EQ(mesh.grid[2][1], 0);
  EXPECT_EQ(fb.logLines().back(), "Rendering...");
}

TEST_F(MeshFilesTest, ImpossibleHeadersAreRefusedBeforeAllocatingAndTheMeshStays) {
  struct Case {
    MeshHeader header;
    std::size_t bodyValues;
    const char* said;
  };
  // The cases need different checks. A size of 0 x 2000000000 asks for no elevation bytes at all,
  // so comparing with the file length cannot catch it, and 2000000000 squared does not fit in 32
  // bits. A short body alone is no reason to refuse, as the 3 x 3 test above shows.
  const Case cases[] = {
      {{-4, 4}, 0, "claims -4 x 4 posts; a mesh size cannot be negative"},
      {{4, -1}, 16, "claims 4 x -1 posts"},
      {{4097, 4097}, 50, "claims 4097 x 4097 posts (33570818 bytes of elevations) but the file holds 100 bytes"},
      {{0, 2000000000}, 0, "claims 0 x 2000000000 posts, far more than any mesh"},
      {{2000000000, 2000000000}, 4, "claims 2000000000 x 2000000000 posts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    // A small grid of sevens stands for the mesh already loaded; any change made before the header
    // was refused would show in the comparison below.
    mesh.grid = TSrtmGrid(2, 2, 7);
    mesh.GridWidth = mesh.GridHeight = 1;
    writeTheater250(c.header, std::vector<int16_t>(c.bodyValues, 1));
    try {
      LoadMesh250(mesh, {}, paths, viewer, fb);
      ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.said));
      EXPECT_THAT(e.what(), HasSubstr("theater.250"));
    }
    EXPECT_EQ(mesh.grid, TSrtmGrid(2, 2, 7));
    EXPECT_EQ(mesh.GridWidth, 1);
  }
  // Shorter than the 32-byte header, so there is not even a size to judge. The missing file after
  // it must end in the same kind of error.
  WriteBytes(file(kTheater250File), {1, 2, 3});
  EXPECT_THROW(LoadMesh250(mesh, {}, paths, viewer, fb), FileError);
  std::filesystem::remove(file(kTheater250File));
  EXPECT_THROW(LoadMesh250(mesh, {}, paths, viewer, fb), FileError);
}

// --- upside-down step ---

TEST_F(MeshFilesTest, UpsideDownStepAtHeightsFourAndFiveWithMirrorExport) {
  struct Case {
    int h;
    std::vector<int16_t> rowsAfter;  // first value of each stored row
  };
  const Case cases[] = {
      {4, {0, 3, 2, 1}},     // only rows 1 and 3 change places
      {5, {4, 3, 2, 1, 0}},  // rows 1/3 and 0/4: upside down
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h);
    std::vector<int16_t> body;
    // Column 0 holds the row number and column 1 holds 100 more, so a wrong order can be read off
    // directly and a row torn apart would show.
    for (int y = 0; y < c.h; ++y) body.insert(body.end(), {static_cast<int16_t>(y), static_cast<int16_t>(100 + y)});
    writeTheater250({2, c.h, 0, 0, 0, 0}, body);
    MeshLoadOptions options{.upsideDown = true, .mirrorName = "N41"};
    LoadMesh250(mesh, options, paths, viewer, fb);

    std::vector<int16_t> expected;
    for (int y = 0; y < c.h; ++y) {
      EXPECT_EQ(mesh.grid[0][y], c.rowsAfter[y]);
      EXPECT_EQ(mesh.grid[1][y], 100 + c.rowsAfter[y]);
      expected.insert(expected.end(), {c.rowsAfter[y], static_cast<int16_t>(100 + c.rowsAfter[y])});
    }
    // The mirror file holds the rows as they stand after the step, behind a header of width and
    // height only: 8 bytes, then 2 values of 2 bytes for each row.
    const auto mirror = ReadBytes(dir / "N41.SRTM");
    ASSERT_EQ(mirror.size(), 8u + 4u * c.h);
    EXPECT_EQ(GetI32(&mirror[0]), 2);
    EXPECT_EQ(GetI32(&mirror[4]), c.h);
    EXPECT_THAT(I16s(mirror, 8), ElementsAreArray(expected));
  }
}

TEST_F(MeshFilesTest, MirrorNameMustBeAPlainFileName) {
  writeTheater250({1, 1, 0, 0, 0, 0}, {1});
  // A parent directory, a subdirectory, a drive prefix and no name at all. The grid is still empty
  // afterwards, so the name is checked before the mesh is stored.
  for (const char* name : {"..\\N40", "sub/N40", "c:N40", ""}) {
    MeshLoadOptions options{.upsideDown = true, .mirrorName = name};
    EXPECT_THROW(LoadMesh250(mesh, options, paths, viewer, fb), UsageError) << name;
  }
  EXPECT_TRUE(mesh.grid.empty());
}

// --- selections ---

class SelectionTest : public MeshFilesTest {
 protected:
  // A 12 x 12 grid whose post (x, y) holds 100 x + y, in use 12 x 12.
  SelectionTest() {
    mesh.grid = TSrtmGrid(13, 13);
    for (int x = 0; x < 12; ++x)
      for (int y = 0; y < 12; ++y) mesh.grid[x][y] = static_cast<int16_t>(100 * x + y);
    mesh.GridWidth = mesh.GridHeight = 12;
    mesh.ProjOriginX = 1.5;
    mesh.ProjOriginY = -2.5;
  }
  static constexpr int N = 8;  // the window size; 4096 and 8192 in use
};

TEST_F(SelectionTest, WindowAroundTheCentreClearsNoiseInMemoryToo) {
  mesh.TheaterCenterPosX = 4;  // columns 1 ... 8
  mesh.TheaterCenterPosY = 6;  // rows 3 ... 10
  // Here noise ends at -499: that value and -1 are cleared, while -500 stays. LoadMesh250 would
  // clear -500 too.
  mesh.grid[1][3] = -499;
  mesh.grid[2][3] = -500;
  mesh.grid[3][3] = -1;
  mesh.grid[4][3] = 30005;
  SaveSelection(mesh, N, paths, fb);

  const auto bytes = ReadBytes(file(SelectionFile(N)));
  ASSERT_EQ(bytes.size(), 32u + 2u * N * N);
  EXPECT_EQ(GetI32(&bytes[0]), N);
  EXPECT_EQ(GetI32(&bytes[4]), N);
  EXPECT_EQ(GetF64(&bytes[8]), 1.5);
  EXPECT_EQ(GetF64(&bytes[16]), -2.5);
  EXPECT_EQ(GetI32(&bytes[24]), 4);
  EXPECT_EQ(GetI32(&bytes[28]), 6);
  const auto body = I16s(bytes, 32);
  // The window starts at column 1, row 3, so these are the four posts set above.
  EXPECT_THAT(std::vector<int16_t>(body.begin(), body.begin() + 4), ElementsAre(0, -500, 0, 30005));
  // The centre lands at column and row N/2 - 1.
  EXPECT_EQ(body[(N / 2 - 1) * N + (N / 2 - 1)], 100 * 4 + 6);
  EXPECT_EQ(body.back(), 100 * 8 + 10);
  EXPECT_EQ(mesh.grid[1][3], 0);
  EXPECT_EQ(mesh.grid[2][3], -500);
  EXPECT_EQ(mesh.grid[3][3], 0);
  // The log names the post by its place in the grid, 4,3, and not by its place in the window,
  // which would be 3,0.
  EXPECT_THAT(fb.logLines(), ElementsAre("SaveMesh250...", "TheaterCenterPosX: 4", "TheaterCenterPosY: 6",
                                         "elevation 30005 exceeds 30000 at 4,3", "250m mesh saved (without size info)."));
}

TEST_F(SelectionTest, WindowOutsideTheGridNamesCentreAndRangeAndWritesNothing) {
  // Allowed centre: N/2 - 1 = 3 ... GridWidth - N/2 - 1 = 7.
  const std::pair<int, int> bad[] = {{2, 5}, {8, 5}, {5, 2}, {5, 8}, {-100, 100000}};
  for (auto [cx, cy] : bad) {
    mesh.TheaterCenterPosX = cx;
    mesh.TheaterCenterPosY = cy;
    mesh.grid[0][0] = -1;
    try {
      SaveSelection(mesh, N, paths, fb);
      ADD_FAILURE() << cx << "," << cy;
    } catch (const UsageError& e) {
      EXPECT_THAT(e.what(), HasSubstr("theater centre " + std::to_string(cx) + ", " + std::to_string(cy)));
      EXPECT_THAT(e.what(), HasSubstr("TheaterCenterPosX must lie between 3 and 7, TheaterCenterPosY between 3 and 7"));
    }
  }
  EXPECT_FALSE(std::filesystem::exists(file(SelectionFile(N))));
  EXPECT_EQ(mesh.grid[0][0], -1);

  // With a width of 7 the allowed range would run from 3 to 7 - 4 - 1 = 2, so no centre fits and
  // even the smallest otherwise valid one is refused.
  mesh.TheaterCenterPosX = mesh.TheaterCenterPosY = 3;
  mesh.GridWidth = 7;
  EXPECT_THROW(SaveSelection(mesh, N, paths, fb), UsageError);
}

TEST_F(SelectionTest, LoadSelectionTakesTheWholeHeaderAndClearsNoise) {
  mesh.TheaterCenterPosX = 4;
  mesh.TheaterCenterPosY = 6;
  mesh.grid[1][3] = -499;
  mesh.grid[2][3] = -500;
  SaveSelection(mesh, N, paths, fb);
  // Put noise back into the file to see the loader clear it.
  auto bytes = ReadBytes(file(SelectionFile(N)));
  // Byte 32 is the first elevation, post (0,0) of the selection. The save had already turned the
  // -499 there into 0, so without this step the loader would have nothing to clear.
  PutU16(&bytes[32], static_cast<uint16_t>(-7));
  WriteBytes(file(SelectionFile(N)), bytes);

  MeshState loaded;
  RecordingFeedback lfb;
  LoadSelection(loaded, N, {}, paths, viewer, lfb);
  // Unlike LoadProjected, this loader keeps the stored size and the theater centre.
  EXPECT_EQ(loaded.GridWidth, N);
  EXPECT_EQ(loaded.GridHeight, N);
  EXPECT_EQ(loaded.TheaterCenterPosX, 4);
  EXPECT_EQ(loaded.TheaterCenterPosY, 6);
  EXPECT_EQ(loaded.ProjOriginX, 1.5);
  EXPECT_EQ(loaded.grid[0][0], 0);
  // Grid post (2,3) of the source, moved by the window start at column 1, row 3. It also shows
  // that -500 survives both saving and loading.
  EXPECT_EQ(loaded.grid[1][0], -500);
  EXPECT_EQ(loaded.grid[N - 1][N - 1], 100 * 8 + 10);
  EXPECT_THAT(lfb.logLines(),
              ElementsAre("LoadDxMesh250...", "aWidth: 8", "aHeight: 8", "TheaterCenterPosX: 4", "TheaterCenterPosY: 6",
                          "memory assigned", "highestElevation: 810 lowestElevation: 0", "Rendering..."));
}

// --- interpolation exchange ---

TEST_F(MeshFilesTest, InterpolationExportMapsVoidsAndHighValuesAndWritesTheHeaderText) {
  const int n = 4;
  mesh.grid = GridFromRows({{-32768, 15000, 15001, -29999},
                            {-30000, -1, 0, 1},
                            {2, 3, 4, 5},
                            {6, 7, 8, 9}},
                           1);
  mesh.GridWidth = mesh.GridHeight = n;
  mesh.TheaterCenterPosX = 2;
  SaveForInterpolation(mesh, n, paths, fb);

  // Values above 15000, -30000 and the void all become -9999, while -29999 and -1 become 0. 15000
  // is the last height that passes unchanged.
  EXPECT_THAT(I16s(ReadBytes(file(InterpolationExportFile(n)))),
              ElementsAre(-9999, 15000, -9999, 0, -9999, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9));
  // Only the noise is cleared in memory as well. The -9999 marks exist in the file alone, so the
  // mesh keeps its own void values.
  EXPECT_EQ(mesh.grid[3][0], 0);
  EXPECT_EQ(mesh.grid[0][1], -30000);
  EXPECT_EQ(mesh.grid[0][0], -32768);
  const auto hdr = ReadLines(file(InterpolationHeaderFile(n)));
  ASSERT_EQ(hdr.size(), 15u);
  EXPECT_EQ(hdr[0], "file_title               = KelTheater");
  EXPECT_EQ(hdr[8], "number_of_rows           = 4");
  EXPECT_EQ(hdr[9], "number_of_columns        = 4");
  EXPECT_EQ(hdr[10], "grid_size                = 0.00833333333");
  EXPECT_EQ(hdr[14], "data_byte_order          = little_endian");
  // Read as raw text, because the lines compared above come back without their line ends and could
  // not show the carriage return.
  EXPECT_THAT(testing::ReadText(file(InterpolationHeaderFile(n))), HasSubstr("= raster\r\n"));
  EXPECT_THAT(fb.logLines(), ElementsAre("SaveMesh250...", "TheaterCenterPosX: 2", "TheaterCenterPosY: 0",
                                         "saved for interpolation"));

  mesh.GridWidth = 3;
  EXPECT_THROW(SaveForInterpolation(mesh, n, paths, fb), UsageError);
}

TEST_F(MeshFilesTest, LoadInterpolatedMirrorsEveryRowAndClearsNoise) {
  const int n = 4;
  // File rows 0 ... 3; the file's last row becomes grid row 0.
  ByteWriter w;
  for (int16_t v : {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, -7999, -8000, 30, 31, 32, 33}) w.i16(v);
  WriteBytes(file(InterpolatedFile(n)), w.bytes());
  // The file has no header, so origin and centre must keep what the state held before; the odd
  // values make an overwrite visible.
  mesh.ProjOriginX = 9.0;
  mesh.TheaterCenterPosX = 77;
  LoadInterpolated(mesh, n, paths, viewer, fb);

  EXPECT_EQ(mesh.GridWidth, n);
  EXPECT_EQ(mesh.GridHeight, n);
  EXPECT_EQ(mesh.grid.width(), n + 1);
  // Grid row y comes from file row 3 - y, and the order within a row is unchanged. File row 2
  // shows the limit of this loader: -7999 becomes 0 and -8000 stays.
  const std::vector<std::vector<int16_t>> rows = {{30, 31, 32, 33}, {20, 21, 0, -8000}, {10, 11, 12, 13}, {0, 1, 2, 3}};
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) EXPECT_EQ(mesh.grid[x][y], rows[y][x]) << x << "," << y;
  EXPECT_EQ(mesh.ProjOriginX, 9.0);
  EXPECT_EQ(mesh.TheaterCenterPosX, 77);
  EXPECT_THAT(fb.logLines(), ElementsAre("LoadDxMesh250...", "highestElevation: 33 lowestElevation: 0", "Rendering..."));

  WriteBytes(file(InterpolatedFile(n)), {1, 2});  // far too short: refused
  EXPECT_THROW(LoadInterpolated(mesh, n, paths, viewer, fb), FileError);
}

}  // namespace
}  // namespace tessaret
