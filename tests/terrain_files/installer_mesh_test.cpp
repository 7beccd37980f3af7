/*
 * Builds installer mesh files in memory, reads them back and checks the grid, the two statistics,
 * the log and the refusals. The bytes are an 8-byte header with the side at offset 4, then rows of
 * 16-bit heights. ReadInstallerMeshSize gives the side, which ReadInstallerMeshBody takes as an
 * argument, so a test can also hand the body a side directly. The value of file row r, column c
 * lands at grid[c][r].
 */
#include "terrain_files/installer_mesh.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/recording_feedback.h"

namespace tessaret {
namespace {

TEST(InstallerMesh, StatisticsAndRowsPastTheGrid) {
  // First value 500, the others 0 … 400; a row more than the side holds.
  const uint32_t n = 16;
  ByteWriter w;
  w.i32(7);
  w.i32(int32_t(n));
  for (uint32_t r = 0; r < n + 1; ++r)
    for (uint32_t c = 0; c < n; ++c) w.i16(r == 0 && c == 0 ? 500 : int16_t((r * 31 + c * 17) % 401));
  RecordingFeedback fb;
  const auto bytes = w.bytes();
  ASSERT_EQ(ReadInstallerMeshSize(bytes, "m"), n);
  const InstallerMesh mesh = ReadInstallerMeshBody(bytes, n, "m", fb);
  EXPECT_EQ(mesh.highest, 500);
  EXPECT_EQ(mesh.lowest, 0);
  EXPECT_EQ(mesh.grid[0][0], 500);
  EXPECT_EQ(mesh.grid[3][2], (2 * 31 + 3 * 17) % 401);  // value 3 of row 2 at G[3][2]
  ASSERT_EQ(fb.logLines().size(), n);  // one line per value of row 16
  EXPECT_EQ(fb.logLines()[0], "0, 16");
  EXPECT_EQ(fb.logLines()[15], "15, 16");
  // Seven bytes are one short of the header, so the side in bytes 4 to 7 is incomplete.
  EXPECT_THROW(ReadInstallerMeshSize(std::vector<uint8_t>(7), "m"), FileError);
}

// A side that the bytes cannot fill is refused before its grid is made.
TEST(InstallerMesh, ASideTheBytesCannotFillIsRefused) {
  // The last two rows differ by 3 bytes. 15 * 32 bytes end exactly on a row, so the message counts
  // whole rows; 3 bytes more begin row 15, and the message gives the cut row with the file size 8
  // + 480 + 3 = 491.
  const struct {
    uint32_t n0;
    std::size_t body;
    const char* reason;
  } rows[] = {
      {0, 64, "its header gives a side of 0 posts"},
      {65536, 64, "row 0 is cut short by the end of the file (72 bytes, rows of 131072 bytes after an 8-byte header)"},
      {16, 15 * 32, "it holds 15 rows of 16 posts; a side of 16 posts needs 16 rows"},
      {16, 15 * 32 + 3, "row 15 is cut short by the end of the file (491 bytes, rows of 32 bytes after an 8-byte header)"},
  };
  for (const auto& row : rows) {
    std::vector<uint8_t> bytes(8 + row.body, 0);
    PutU32(&bytes[4], row.n0);
    RecordingFeedback fb;
    try {
      ReadInstallerMeshBody(bytes, row.n0, "m", fb);
      ADD_FAILURE() << row.reason;
    } catch (const FileError& e) {
      EXPECT_EQ(e.reason(), row.reason);
    }
  }
}

// The statistics follow the installer's rule value by value in file order;
// the mesh is read on several threads, which must come to the same figures.
TEST(InstallerMesh, StatisticsOnAnyThreadCountAreThoseOfTheRuleInFileOrder) {
  const uint32_t n = 100;  // bands of rows, the last one short
  auto meshOf = [&](const std::function<int16_t(uint32_t)>& value) {
    ByteWriter w;
    w.i32(0);
    w.i32(int32_t(n));
    for (uint32_t i = 0; i < n * n; ++i) w.i16(value(i));
    return w.bytes();
  };
  std::vector<std::pair<std::string, std::vector<uint8_t>>> meshes = {
      {"first value negative", meshOf([](uint32_t i) { return int16_t(i == 0 ? -5 : i % 700); })},
      {"negative, then a rise and a fall", meshOf([](uint32_t i) { return int16_t(i == 100 ? -3 : i < 100 ? 50 : 900 - int(i % 800)); })},
      {"only the last value negative", meshOf([&](uint32_t i) { return int16_t(i + 1 == n * n ? -1 : 10 + i % 50); })},
      {"the extremes", meshOf([](uint32_t i) { return int16_t(i % 3 == 0 ? 32767 : i % 3 == 1 ? -32768 : 0); })},
  };
  uint32_t seed = 9;
  for (int k = 0; k < 12; ++k)  // mostly ground, some sea below 0
    meshes.push_back({"random " + std::to_string(k), meshOf([&](uint32_t) {
                        seed = seed * 134775813u + 1;
                        return int16_t(int((seed >> 12) % 400) - (k % 3 == 0 ? 5 : 40));
                      })});
  for (const auto& [what, bytes] : meshes) {
    // Each value is compared with the unsigned reading of the figure so far, so a negative figure
    // acts as a large number. In the second mesh, lowest becomes -3 at value 100, which reads as
    // 65533; the next value, 799, replaces it, and the fall brings it to 101, where it ends. A
    // first value of -5 reads as 65531, above any int16_t, and so stays highest. The result
    // depends on file order, so a plain minimum and maximum would not match.
    int16_t highest = GetI16(&bytes[8]), lowest = 0;
    for (uint32_t i = 0; i < n * n; ++i) {
      const int16_t v = GetI16(&bytes[8 + 2 * i]);
      if (v > int(uint16_t(highest))) highest = v;
      if (v < int(uint16_t(lowest))) lowest = v;
    }
    for (int threads : {1, 3, 7, 0}) {
      RecordingFeedback fb;
      const InstallerMesh mesh = ReadInstallerMeshBody(bytes, n, "m", fb, threads);
      EXPECT_EQ(mesh.highest, highest) << what << ", " << threads << " threads";
      EXPECT_EQ(mesh.lowest, lowest) << what << ", " << threads << " threads";
      for (uint32_t r = 0; r < n; ++r)
        for (uint32_t c = 0; c < n; ++c)
          ASSERT_EQ(mesh.grid[c][r], GetI16(&bytes[8 + 2 * (r * n + c)])) << what << ", row " << r << ", column " << c;
    }
  }
}

}  // namespace
}  // namespace tessaret
