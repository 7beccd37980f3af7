/*
 * Checks the conversions between raw 16-bit rasters and mesh files: reducing five samples to two
 * posts, thinning an existing mesh by a factor, and copying matrices into a large zero-filled mesh
 * at computed offsets. The tests write small inputs into a temporary folder, run an operation with
 * a recording feedback, then compare the file read back, the log lines and the messages with
 * values worked out from the input. Several refusals are followed by a look at the folder or the
 * old file, so those errors have to come before any write.
 */
#include "srtm/custom_raster.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/recording_feedback.h"
#include "platform/free_space.h"
#include "srtm/hgt_fixture.h"

namespace tessaret {
namespace {

using testing::TempDir;

// Rows are the outer loop, so samples lie row by row from y = 0, without a header. The parameter
// is a plain function pointer, which takes functions or lambdas without captures.
std::vector<uint8_t> Raster(int w, int h, int16_t (*v)(int, int)) {
  ByteWriter b;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.i16(v(x, y));
  return b.bytes();
}
// While y stays below 10, the value spells out its position: 87 is column 8, row 7. A shift by one
// row or column thus shows up as a wrong number.
int16_t Ramp(int x, int y) { return int16_t(x * 10 + y); }

// A mesh file read back: width and height as 32-bit integers, then the 16-bit posts row by row.
struct ShortMesh {
  int32_t w, h;
  std::vector<uint8_t> bytes;
  // Skips the 8 header bytes: with w = 5, at(3, 3) reads at byte 8 + 2 * 18 = 44. The position
  // must lie within the bytes, which is why tests assert rows() before reading posts.
  int16_t at(int x, int y) const { return GetI16(&bytes[8 + 2 * (static_cast<std::size_t>(y) * w + x)]); }
  // Counts rows from the file's length, not from h, so a header that disagrees with the data
  // shows. Needs w above zero; an incomplete last row is dropped by the division.
  std::size_t rows() const { return (bytes.size() - 8) / (2 * w); }
};
// The file must hold at least the 8 header bytes.
ShortMesh ReadShortMesh(const std::filesystem::path& p) {
  ShortMesh m{0, 0, testing::ReadBytes(p)};
  m.w = GetI32(&m.bytes[0]);
  m.h = GetI32(&m.bytes[4]);
  return m;
}

TEST(SaveCustom250Mesh, FiveRowsGiveTwoInTheRasterForm) {
  TempDir dir;
  Paths paths = testing::PathsIn(dir.path());
  testing::WriteBytes(dir / "in.bil", Raster(12, 10, Ramp));
  CustomMeshSettings s{(dir / "in.bil").string(), 12, 10, 5, 4, "mesh.250"};
  MeshState mesh;
  RecordingFeedback fb;
  SaveCustom250Mesh(mesh, s, paths, fb);
  const ShortMesh m = ReadShortMesh(dir / "mesh.250");
  EXPECT_EQ(m.w, 5);
  EXPECT_EQ(m.h, 4);
  ASSERT_EQ(m.rows(), 4u);
  EXPECT_EQ(m.at(0, 0), Ramp(0, 0));
  // Of five samples the first is taken alone, and the third and fourth are averaged into the
  // second post: 20 and 30 give 25.
  EXPECT_EQ(m.at(1, 0), (Ramp(2, 0) + Ramp(3, 0)) / 2);
  EXPECT_EQ(m.at(2, 1), (Ramp(5, 2) + Ramp(5, 3)) / 2);
  // Mesh row 3 is the second row of the second group, raster rows 5 to 9, so it averages rows 7
  // and 8. The sum 77 + 87 + 78 + 88 = 330 gives 82 after integer division.
  EXPECT_EQ(m.at(3, 3), (Ramp(7, 7) + Ramp(8, 7) + Ramp(7, 8) + Ramp(8, 8)) / 4);
  // Raster column 10 holds 105 in row 5, yet 0 is expected here.
  EXPECT_EQ(m.at(4, 2), 0);  // the last value of a row
  EXPECT_EQ(mesh.GridWidth, 12);
  EXPECT_TRUE(fb.messages().empty());
  EXPECT_EQ(fb.logLines()[6], "Custom250MeshWidth*2 10");
}

TEST(SaveCustom250Mesh, ShortLastGroupWarnsAndGoesOn) {
  TempDir dir;
  Paths paths = testing::PathsIn(dir.path());
  testing::WriteBytes(dir / "in.bil", Raster(12, 8, Ramp));
  // The second group of five rows begins at row 5 of the 8 there are.
  CustomMeshSettings s{(dir / "in.bil").string(), 12, 8, 5, 4, "mesh.250"};
  MeshState mesh;
  RecordingFeedback fb;
  SaveCustom250Mesh(mesh, s, paths, fb);
  // An incomplete group still yields both its rows; the warning is what tells the user.
  EXPECT_EQ(ReadShortMesh(dir / "mesh.250").rows(), 4u);
  EXPECT_EQ(fb.messages(), (std::vector<std::string>{"Warning! Buffer1 not filled completely! BytesRead: 0 #03"}));
}

// Output that its raster cannot give is refused before anything is written.
TEST(SaveCustom250Mesh, RefusesAMeshItsRasterCannotFill) {
  TempDir dir;
  testing::WriteBytes(dir / "in.bil", Raster(12, 10, Ramp));
  const std::string source = (dir / "in.bil").string();
  // The source holds 240 bytes, whatever shape is declared. Five mesh rows round up to three
  // groups, 15 raster rows, while 10 rows serve at most 4. Declared 24 samples wide, the same
  // bytes make only 240 / 48 = 5 rows. Each message need only be a part of the error text.
  const struct {
    CustomMeshSettings settings;
    std::string message;
  } cases[] = {
      {{source, 12, 10, 5, 5, "mesh.250"},
       "a mesh of 5 rows needs 15 rows of the raster, but " + source +
           " holds 10 rows of 12 samples (10 declared), enough for at most 4; nothing was written"},
      {{source, 12, 10, 5, 1 << 20, "mesh.250"}, "a mesh of 1048576 rows needs 2621440 rows of the raster"},
      {{source, 12, 5, 5, 4, "mesh.250"}, "(5 declared), enough for at most 2;"},
      {{source, 24, 10, 5, 4, "mesh.250"}, "holds 5 rows of 24 samples (10 declared), enough for at most 2;"},
      {{source, 12, 10, 6, 2, "mesh.250"}, "samples wide cannot give rows of 6 posts"},
  };
  for (const auto& c : cases) {
    MeshState mesh;
    RecordingFeedback fb;
    try {
      SaveCustom250Mesh(mesh, c.settings, testing::PathsIn(dir.path()), fb);
      ADD_FAILURE() << "accepted " << c.settings.height250 << " rows";
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // The mesh state must be untouched by a refusal too, not just the folder.
    EXPECT_EQ(mesh.GridWidth, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "mesh.250"));
  }
}

TEST(ResampleMesh250, TakesEverySecondPostOfEverySecondRow) {
  TempDir dir;
  Paths paths = testing::PathsIn(dir.path());
  ByteWriter b;
  b.i32(6);
  b.i32(5);
  b.raw(Raster(6, 5, Ramp));
  testing::WriteBytes(dir / "mesh.250", b.bytes());
  MeshState mesh;
  RecordingFeedback fb;
  ResampleMesh250(mesh, 2, paths, fb);
  const ShortMesh m = ReadShortMesh(dir / "mesh_resampled.250");
  EXPECT_EQ(m.w, 3);
  EXPECT_EQ(m.h, 2);
  ASSERT_EQ(m.rows(), 2u);
  EXPECT_EQ(m.at(0, 0), Ramp(0, 0));
  EXPECT_EQ(m.at(1, 1), Ramp(2, 2));
  // Column 4 of source row 2 holds 42, but the last post of a row is expected as 0, as in
  // SaveCustom250Mesh.
  EXPECT_EQ(m.at(2, 1), 0);
  EXPECT_EQ(mesh.GridWidth, 6);
  // 2 * 6 * 5 = 60: the logged size leaves out the 8 header bytes of the 68-byte file.
  EXPECT_EQ(fb.logLines()[0], "input file size: 60");
  EXPECT_TRUE(fb.messages().empty());

  // The header still claims five rows. Rows 0 and 2, the ones factor 2 keeps, are both present, so
  // two rows come out along with the warning.
  b.bytes().resize(8 + 2 * 6 * 3);  // three of the five rows
  testing::WriteBytes(dir / "mesh.250", b.bytes());
  ResampleMesh250(mesh, 2, paths, fb);
  EXPECT_EQ(fb.messages(), (std::vector<std::string>{"Warning! Buffer0 not filled completely! BytesRead: 0 #00"}));
  EXPECT_EQ(ReadShortMesh(dir / "mesh_resampled.250").rows(), 2u);
  EXPECT_THROW(ResampleMesh250(mesh, 1, paths, fb), UsageError);  // would read past the row
  // A factor that leaves no post writes no empty mesh over the last one.
  const auto last = testing::ReadBytes(dir / "mesh_resampled.250");
  EXPECT_THROW(ResampleMesh250(mesh, 1048576, paths, fb), UsageError);
  EXPECT_THROW(ResampleMesh250(mesh, 6, paths, fb), UsageError);  // 1 x 0
  EXPECT_EQ(testing::ReadBytes(dir / "mesh_resampled.250"), last);
}

TEST(ResampleMesh250, RefusesAHeaderThatDoesNotFitTheFile) {
  TempDir dir;
  ByteWriter b;
  // A row this wide takes 2^31 bytes, one more than a signed 32-bit integer can hold, while the
  // file ends right after its header.
  b.i32(1 << 30);
  b.i32(3);
  testing::WriteBytes(dir / "mesh.250", b.bytes());
  MeshState mesh;
  RecordingFeedback fb;
  EXPECT_THROW(ResampleMesh250(mesh, 2, testing::PathsIn(dir.path()), fb), UsageError);
  EXPECT_FALSE(std::filesystem::exists(dir / "mesh_resampled.250"));
}

TEST(CustomMesh, ZeroFileThenMatrixCopiedInAtItsStart) {
  TempDir dir;
  Paths paths = testing::PathsIn(dir.path());
  RecordingFeedback fb;
  const std::string mesh = (dir / "custom.mesh").string();
  CreateCustomMesh(1, 1, mesh, paths, fb);
  // 2882400 bytes are a little over 40 blocks of 72000, so a 41st is written and the file is
  // 2952000 bytes long.
  EXPECT_EQ(std::filesystem::file_size(mesh), 41u * 72000);  // blocks until 2 x 1200 x 1201 bytes
  EXPECT_EQ(fb.logLines(), (std::vector<std::string>{"flength 2882400", "custom width: 1200", "custom height: 1201",
                                                     "72000", "File written"}));
  testing::WriteBytes(dir / "m.bin", std::vector<uint8_t>(300000, 7));
  LoadCustomMatrix((dir / "m.bin").string(), 2, 3, 1, mesh, paths, fb);
  const auto bytes = testing::ReadBytes(mesh);
  // Row 2 of a mesh 3 tiles wide, column 1: 14412 + 2400 = 16812.
  const std::size_t start = 2 * 3 * 2402 + 2400;
  // The recorder still holds the five lines of CreateCustomMesh, so the copy's log starts at index
  // 5.
  EXPECT_EQ(fb.logLines()[5], "startPos " + std::to_string(start));
  EXPECT_EQ(fb.logLines().back(), "Write operation complete");
  EXPECT_EQ(bytes[start - 1], 0);
  EXPECT_EQ(bytes[start], 7);
  EXPECT_EQ(bytes[start + 299999], 7);
  EXPECT_EQ(bytes[start + 300000], 0);
}

TEST(CustomMesh, LargerThanTheFreeSpaceIsRefusedBeforeWriting) {
  TempDir dir;
  RecordingFeedback fb;
  // 360 x 180 tiles: 2 x 432000 x 216180 bytes.
  constexpr uint64_t kBytes = 186779520000;
  const auto free = FreeSpaceIn(dir.path());
  // With enough room the call would really start writing the huge file, so the test runs only
  // where free space is known and too small.
  if (!free || *free >= kBytes) GTEST_SKIP() << "the test folder has room for " << kBytes << " bytes";
  const std::string mesh = (dir / "custom.mesh").string();
  try {
    CreateCustomMesh(360, 180, mesh, testing::PathsIn(dir.path()), fb);
    ADD_FAILURE() << "a custom mesh larger than the disk was started";
  } catch (const UsageError& e) {
    EXPECT_NE(std::string(e.what()).find(mesh + " would take 186779520000 bytes (174 GiB), but "), std::string::npos)
        << e.what();
    EXPECT_NE(std::string(e.what()).find(" free; nothing was written"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(CustomMesh, MatrixCopiesStayInsideTheMesh) {
  TempDir dir;
  Paths paths = testing::PathsIn(dir.path());
  RecordingFeedback fb;
  const std::string mesh = (dir / "custom.mesh").string();
  testing::WriteBytes(mesh, std::vector<uint8_t>(20000, 0));
  testing::WriteBytes(dir / "m.bin", std::vector<uint8_t>(5600, 7));
  // The mesh is 20000 bytes and the matrix 5600. The first copy starts at 16812 and would end at
  // 22412; the second starts at 7 * 2400 = 16800. The third start, about 1.1e22, exceeds even 64
  // bits, and the fourth is -1 * 3 * 2402 = -7206.
  const struct {
    int yStart, width, xStart;
    const char* message;
  } cases[] = {
      {2, 3, 1, "would end at byte 22412, past the end of the custom mesh"},
      {0, 1, 7, "copied from byte 16800 on"},
      {INT32_MAX, INT32_MAX, INT32_MAX, "the start position of row 2147483647, column 2147483647 lies beyond any file"},
      {-1, 3, 0, "the start position -7206 lies before the file"},
  };
  for (const auto& c : cases) {
    try {
      LoadCustomMatrix((dir / "m.bin").string(), c.yStart, c.width, c.xStart, mesh, paths, fb);
      ADD_FAILURE() << "copied from row " << c.yStart;
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(testing::ReadBytes(mesh), std::vector<uint8_t>(20000, 0));
  // A copy may end with the mesh's last byte.
  LoadCustomMatrix((dir / "m.bin").string(), 0, 1, 6, mesh, paths, fb);
  const auto bytes = testing::ReadBytes(mesh);
  ASSERT_EQ(bytes.size(), 20000u);
  EXPECT_EQ(bytes[14399], 0);
  EXPECT_EQ(bytes[14400], 7);
  EXPECT_EQ(bytes[19999], 7);
  EXPECT_THROW(LoadCustomMatrix((dir / "m.bin").string(), 0, 1, 0, (dir / "none.mesh").string(), paths, fb),
               FileError);
}

}  // namespace
}  // namespace tessaret
