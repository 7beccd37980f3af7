// Damaged world data files: every reader names the file and the offset of
// the damage, allocates nothing for a count the file cannot hold, and
// leaves every output as it was.
#include <gtest/gtest.h>

#include <functional>

#include "core/errors.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"
#include "world_fixture.h"
#include "worlddata/gshhs_file.h"
#include "worlddata/coarse_grid_files.h"
#include "worlddata/coast_poly_file.h"
#include "worlddata/lake_dump.h"
#include "worlddata/land_use_tiles.h"
#include "worlddata/build_record.h"
#include "worlddata/world_batch.h"

namespace tessaret {
namespace {

using namespace testing;

// Turns a refusal into text that the tests can search. Just these three error types are caught;
// another exception leaves the function and fails the test that called it.
std::string ErrorOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const FileError& e) {
    return e.what();
  } catch (const ConversionError& e) {
    return e.what();
  } catch (const UsageError& e) {
    return e.what();
  }
  // A visible text instead of an empty string: it matches none of the expected fragments, and it
  // shows in the failure output that the reader accepted the damaged file.
  return "(no error)";
}

// One damaged file: a label for the trace, its full contents, and the part of the message that
// both loaders must give.
struct Row {
  std::string name;
  std::vector<uint8_t> bytes;
  std::string expected;
};

std::vector<Row> GshhsRows() {
  // A record is a 40-byte header and 3 points of 8 bytes, 64 bytes in all, which is why the second
  // record in these files starts at offset 64.
  const GshhsRecord good{1, 1, {{126, 34}, {127, 34}, {127, 35}}};
  GshhsRecord negative = good, huge = good;
  // The override falsifies only the count in the header; the three points still follow it.
  negative.countOverride = -5;
  // This is the largest signed 32-bit value, so multiplying it by the point size in 32 bits would
  // overflow. The reader has to compare it with what the file can hold before it reserves memory.
  huge.countOverride = 0x7fffffff;
  auto cut = GshhsBytes({good, good});
  // Losing 3 of the 24 point bytes leaves 21, which is 2 whole points.
  cut.resize(cut.size() - 3);
  auto shortHeader = GshhsBytes({good});
  // The 12 extra bytes after a complete record are too few for another 40-byte header, so they
  // must be reported and not passed over as padding.
  shortHeader.resize(shortHeader.size() + 12, 0);
  return {
      {"negative count", GshhsBytes({good, negative}), "record 1 at offset 64: its point count -5 is negative"},
      {"count beyond the file", GshhsBytes({huge}),
       "record 0 at offset 0: its point count 2147483647 is more than the rest of the file holds (3 points)"},
      {"points cut short", cut, "record 1 at offset 64: its point count 3 is more than the rest of the file holds (2 points)"},
      {"header cut short", shortHeader, "record 1 at offset 64: its header is cut short (12 of 40 bytes)"},
  };
}

TEST(CorruptWorldFiles, GshhsFileInBothLoadersNamesTheRecordAndKeepsTheSet) {
  for (const Row& row : GshhsRows()) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    WriteBytes(dir / "littleendian.b", row.bytes);
    RecordingFeedback fb;
    ViewState view;
    // A recognisable 3 x 3 grid: if the loader resized it before finding the damage, the width
    // check below would fail.
    view.TdfGrid.resize(3, 3, 9);
    TGshhsFile set;
    // The assignment happens only if the loader returns, so after an exception the set keeps its
    // initial count of 0.
    const std::string e1 = ErrorOf([&] { set = LoadGshhsShorelines(dir / "littleendian.b", view, fb); });
    EXPECT_NE(e1.find("littleendian.b"), std::string::npos) << e1;
    EXPECT_NE(e1.find(row.expected), std::string::npos) << e1;
    EXPECT_EQ(set.Count, 0);
    EXPECT_EQ(view.TdfGrid.width(), 3);  // nothing changed
    const std::string e2 = ErrorOf([&] { LoadGshhsLakes(dir / "littleendian.b", fb); });
    EXPECT_NE(e2.find(row.expected), std::string::npos) << e2;
  }
  // A file that cannot be opened must be named by its full path too.
  EXPECT_NE(ErrorOf([] {
              RecordingFeedback fb;
              ViewState view;
              LoadGshhsShorelines("/nonexistent/littleendian.b", view, fb);
            }).find("/nonexistent/littleendian.b"),
            std::string::npos);
}

TEST(CorruptWorldFiles, LakeDumpNamesTheRecord) {
  TGshhsPoly p;
  p.Id = 5;
  p.Level = 2;
  p.Points = {{1, 2}, {3, 4}};
  std::vector<uint8_t> good;
  AppendLakeDumpRecord(good, p);
  // The same record twice puts the second one at offset 40 + 2 x 8 = 56.
  AppendLakeDumpRecord(good, p);
  TempDir dir;
  WriteBytes(dir / "lakes.b", good);
  const auto back = ReadLakeDump(dir / "lakes.b");
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].Points, p.Points);
  auto cut = good;
  // One byte less leaves 15 of the last record's 16 point bytes, so only 1 whole point remains.
  cut.resize(cut.size() - 1);
  WriteBytes(dir / "lakes.b", cut);
  EXPECT_NE(ErrorOf([&] { ReadLakeDump(dir / "lakes.b"); })
                .find("lakes.b\": record 1 at offset 56: its point count 2 is more than the rest of the file holds (1 points)"),
            std::string::npos)
      << ErrorOf([&] { ReadLakeDump(dir / "lakes.b"); });
  auto negative = good;
  // The point count stands at byte 4 of the header. All four bytes become 0xff, so the result is
  // -1 in either byte order.
  PutU32(negative.data() + 4, uint32_t(-1));
  WriteBytes(dir / "lakes.b", negative);
  EXPECT_NE(ErrorOf([&] { ReadLakeDump(dir / "lakes.b"); }).find("record 0 at offset 0: its point count -1 is negative"),
            std::string::npos);
}

}  // namespace
}  // namespace tessaret

namespace tessaret {
namespace {

using namespace testing;

TEST(CorruptWorldFiles, LakeElevationFilesNameTheLine) {
  // Each row pairs the file's text with the message that must follow the file name. For the row of
  // control bytes only the line number is checked.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"[12]\r\nelevation=high\r\n", "line 2 \"elevation=high\": 'high' is not a valid integer value"},
      {"elevation=3\r\n", "line 1 \"elevation=3\": an elevation before the first lake section"},
      {"[12\r\n", "line 1 \"[12\": a section line is \"[id]\""},
      {"[x]\r\n", "line 1 \"[x]\": 'x' is not a valid integer value"},
      {"\x01\x02\r\n", "line 1"},
  };
  for (const auto& [text, expected] : rows) {
    SCOPED_TRACE(expected);
    TempDir dir;
    WriteText(dir / "N40E050.lakes", text);
    // The target already holds a section, so the check at the end can tell a refused merge from
    // one that wrote first and failed later.
    WriteText(dir / "lakeelevations.ini", "[1]\r\nelevation=5\r\n");
    RecordingFeedback fb;
    const std::string e = ErrorOf([&] { MergeLakeElevations({dir / "N40E050.lakes"}, dir / "lakeelevations.ini", fb); });
    EXPECT_NE(e.find("N40E050.lakes\": " + expected), std::string::npos) << e;
    EXPECT_EQ(ReadText(dir / "lakeelevations.ini"), "[1]\r\nelevation=5\r\n");
  }
}

TEST(CorruptWorldFiles, BuildRecordsNameTheLine) {
  TempDir dir;
  // The last text contains a zero byte, so it is built with an explicit length; from a plain
  // literal the string would end at that byte.
  const std::pair<std::string, std::string> rows[] = {
      {"in.tile=1\r\n", "line 1: a value before the first step"},
      {"[fix]\r\nin.tile\r\n", "line 2: expected \"in.NAME=\", \"out.NAME=\" or \"note.NAME=\""},
      {"[fix]\r\nsize.tile=3\r\n", "line 2: \"size.tile\" is no input (in.), output (out.) or note (note.)"},
      {"[fix]\r\nin.=3\r\n", "line 2: \"in.\" names no input, output or note"},
      {"[fix\r\n", "line 1: a step line is \"[name]\""},
      {std::string("[fix]\r\n\x00\xff\r\n", 10), "line 2: expected"},
  };
  for (const auto& [text, expected] : rows) {
    SCOPED_TRACE(expected);
    WriteText(dir / "build-record.ini", text);
    const std::string e = ErrorOf([&] { BuildRecord::Load(dir / "build-record.ini"); });
    EXPECT_NE(e.find((dir / "build-record.ini").string()), std::string::npos) << e;
    EXPECT_NE(e.find(expected), std::string::npos) << e;
    // Whatever the damage, the message must also tell the user the way out.
    EXPECT_NE(e.find("delete the record to build everything again"), std::string::npos) << e;
  }
}

TEST(CorruptWorldFiles, CoastPolygonFileNamesThePolygon) {
  ByteWriter w;
  // The first polygon is whole: its count of 1 and one point of two floats take 12 bytes, so the
  // damaged one starts at offset 12. It claims 1000 points, but the 4 bytes left do not make even
  // one.
  w.i32(1);
  w.f32(1);
  w.f32(2);
  w.i32(1000);
  w.f32(1);
  TempDir dir;
  WriteBytes(dir / "coast.poly", w.bytes());
  EXPECT_NE(ErrorOf([&] { ReadCoastPolyFile(dir / "coast.poly"); })
                .find("polygon 1 at offset 12: its point count 1000 is more than the rest of the file holds (0 points)"),
            std::string::npos);
}

}  // namespace
}  // namespace tessaret

namespace tessaret {
namespace {

using namespace testing;

TEST(CorruptWorldFiles, CoarseGridsCutShortAreRefusedBeforeReading) {
  // Samples take 2 bytes, so a small tile needs 120 x 120 x 2 = 28800 bytes. Two rows are exactly
  // one byte short, 28799 and 51839999, to test the limit itself; the others are empty or far too
  // short.
  const std::vector<std::tuple<CoarseGrid, std::string, std::size_t, std::string>> rows = {
      {CoarseGrid::SmallSrtm30, "N40E050.s30", 28799,
       "the file is 28799 bytes long, which is shorter than a SRTM30 tile of 120 x 120 samples (28800 bytes)"},
      {CoarseGrid::SmallGlobe, "N40E050.glb", 0, "the file is 0 bytes long, which is shorter than a GLOBE tile"},
      {CoarseGrid::BigGlobe, "a10g", 1000,
       "the file is 1000 bytes long, which is shorter than a GLOBE grid of 10800 x 4800 samples (103680000 bytes)"},
      {CoarseGrid::BigSrtm30, "w180s60.hgt", 51839999,
       "the file is 51839999 bytes long, which is shorter than a SRTM30 grid of 7200 x 3600 samples"},
  };
  for (const auto& [grid, name, size, expected] : rows) {
    SCOPED_TRACE(name);
    TempDir dir;
    WriteBytes(dir / name, std::vector<uint8_t>(size, 1));
    RecordingFeedback fb;
    TSrtm3File record;
    // The 7 marks the record: a reader that filled in the size before checking the file length
    // would overwrite it.
    record.width = 7;
    const std::string e = ErrorOf([&] { ReadCoarseGrid(grid, dir / name, record, fb); });
    EXPECT_NE(e.find(name + "\": " + expected), std::string::npos) << e;
    EXPECT_EQ(record.width, 7);
  }
  TempDir dir;
  // This file has its full length, so it passes the size check and fails on the name. A wrong
  // letter in the name only gives a message and a false result, but latitude digits that are no
  // number throw.
  WriteBytes(dir / "Nxx.s30", std::vector<uint8_t>(28800, 0));
  RecordingFeedback fb;
  TSrtm3File record;
  EXPECT_NE(ErrorOf([&] { ReadCoarseGrid(CoarseGrid::SmallSrtm30, dir / "Nxx.s30", record, fb); })
                .find("is not a valid integer value"),
            std::string::npos);
}

}  // namespace
}  // namespace tessaret

namespace tessaret {
namespace {

using namespace testing;

TEST(CorruptWorldFiles, LandUseImageAndTilesCutShort) {
  TempDir dir;
  WriteBytes(dir / "goge2_0ll.img", std::vector<uint8_t>(95, 1));
  RecordingFeedback fb;
  MeshState mesh;
  // A tiny layout keeps the file small: it gives 8 rows of 12 bytes, 96 in all, and the image is
  // one byte short of that.
  const LandUseLayout small{4, 3, 2};
  EXPECT_NE(ErrorOf([&] { ReadLandUseImage(dir / "goge2_0ll.img", mesh, fb, small); })
                .find("goge2_0ll.img\": the file is 95 bytes long, which is shorter than a land-use image of 8 rows of "
                      "12 bytes (96 bytes)"),
            std::string::npos);
  EXPECT_EQ(mesh.GridWidth, 0);
  // The folder must exist before the cut, because is_empty throws on a missing path. It must still
  // be empty afterwards: the length is checked before the first tile is written.
  std::filesystem::create_directories(dir / "fdd");
  EXPECT_NE(ErrorOf([&] { CutLandUseImageTiles(dir / "goge2_0ll.img", dir / "fdd", fb, small); }).find("95 bytes"),
            std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(dir / "fdd"));
  // One byte less than 120 x 120 = 14400.
  WriteBytes(dir / "N40E050.fdd", std::vector<uint8_t>(14399, 1));
  TLandCoverFile tile;
  EXPECT_NE(ErrorOf([&] { ReadLandCoverTile(dir / "N40E050.fdd", tile, fb); })
                .find("N40E050.fdd\": the file is 14399 bytes long"),
            std::string::npos);
  EXPECT_EQ(tile.width, 0);
}

}  // namespace
}  // namespace tessaret
