#include "terrain_files/level0_overlay.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

using testing::TempDir;
using testing::WriteBytes;

// A 32-post level 0 of 2 x 2 segments stored in order; file row r, column c
// holds `value(r, c)`.
template <class Value>
void WriteLevel0(const TempDir& dir, Value value) {
  std::vector<uint8_t> level(4 * 2304, 0), offsets(16, 0);
  for (int i = 0; i < 4; ++i) {
    PutU32(&offsets[4 * i], 2304 * i);
    for (int j = 0; j < 256; ++j) {
      const int r = 16 * (i / 2) + j / 16, c = 16 * (i % 2) + j % 16;
      PutU16(&level[2304 * i + 9 * j + 4], static_cast<uint16_t>(value(r, c)));
    }
  }
  WriteBytes(dir / "THEATER.L0", level);
  WriteBytes(dir / "THEATER.O0", offsets);
}

TEST(BuildOverlayFromLevel0, MarksCoastBetween16And99FeetInGridOrder) {
  TempDir dir;
  // Row 0 of the file: 15, 16, 99, 100 ft in its first columns; 50 ft at file
  // row 20, column 30.
  WriteLevel0(dir, [](int r, int c) {
    if (r == 0 && c < 4) return std::vector<int>{15, 16, 99, 100}[c];
    return (r == 20 && c == 30) ? 50 : 0;
  });
  RecordingFeedback fb;
  const TSrtmGrid g = BuildOverlayFromLevel0(dir / "THEATER.L0", dir / "THEATER.O0", 32, OverlayLayout::GridOrder, fb);
  ASSERT_EQ(g.width(), 32);
  // File row 0 is grid row 31.
  EXPECT_EQ(g[0][31], kOverlayOther);
  EXPECT_EQ(g[1][31], kOverlayCoast);
  EXPECT_EQ(g[2][31], kOverlayCoast);
  EXPECT_EQ(g[3][31], kOverlayOther);
  EXPECT_EQ(g[30][11], kOverlayCoast);
  int coast = 0;
  for (int16_t v : g.values()) coast += v == kOverlayCoast;
  EXPECT_EQ(coast, 3);
  EXPECT_EQ(fb.logLines(), std::vector<std::string>{"tracing edges..."});

  const TSrtmGrid z =
      BuildOverlayFromLevel0(dir / "THEATER.L0", dir / "THEATER.O0", 32, OverlayLayout::Zar2aredoda, fb);
  ASSERT_EQ(z.width(), 33);
  EXPECT_EQ(z[1][32], kOverlayCoast);  // file row 0 is row n
  EXPECT_EQ(z[30][12], kOverlayCoast);
  EXPECT_EQ(z[1][0], kOverlayOther);
}

TEST(BuildOverlayFromLevel0, RefusesMoreSegmentsThanTheSizeAllows) {
  TempDir dir;
  WriteLevel0(dir, [](int, int) { return 0; });
  RecordingFeedback fb;
  EXPECT_THROW(BuildOverlayFromLevel0(dir / "THEATER.L0", dir / "THEATER.O0", 16, OverlayLayout::GridOrder, fb),
               FileError);
}

}  // namespace
}  // namespace tessaret
