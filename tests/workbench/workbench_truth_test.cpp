// The workbench as a developer runs it from a terminal: where it writes,
// and that a run which did nothing does not end 0.
#include <fstream>

#include "workbench/workbench_run.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::WorkbenchRun;

// Drive letters in defaults are checked for the whole chain up front, with exit status 2 and a
// message on standard error. A folder that comes into play just when a command runs is reported by
// that command instead.
TEST_F(WorkbenchRun, APathOnAnUnmappedDriveIsRefusedBeforeAnythingRuns) {
  struct Case {
    std::vector<std::string> words;
    std::string said;
  } cases[] = {
      {{"convert-world-e00"},
       "convert-world-e00: --dir (default h:\\wip\\SrtmDev\\DCW\\e00\\World) lies on drive H:, which is not mapped: "
       "map it with --drive=h:=DIR or a line h=DIR under [drives] in the settings file"},
      // The first commands of the chain would write; none of them runs.
      {{"open-3dem", "--width=1199", "--height=1199", "+", "render-view", "--file=v.png", "+", "srtm3-sea-fix",
        "--input-dir=" + (cwd / "in").string()},
       "srtm3-sea-fix: --filled-dir (default H:\\wip\\SrtmDev\\SRTM\\data filled\\) lies on drive H:"},
      {{"project-low-mem", "--overlay"}, "project-low-mem: --overlay-level (default F:\\theater\\terrain\\theater.l0) "
                                         "lies on drive F:"},
  };
  for (const auto& c : cases) {
    const auto r = run(c.words);
    EXPECT_EQ(r.exitStatus, 2) << c.words[0];
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(exeDir / "theater"));
  EXPECT_FALSE(fs::exists(cwd / "v.png"));
  // A drive without a mapping must not turn into a folder of some made-up name either.
  EXPECT_FALSE(fs::exists("/nonexistent-drive-h"));

  // The overlay files are read only with --overlay; the SRTM folder is named
  // with its drive.
  auto r = run({"project-low-mem", "--threads=1"});
  // Without --overlay the F: default is not needed and must not be mentioned. The run still fails,
  // now on the SRTM folder, and says so on standard output.
  EXPECT_NE(r.exitStatus, 0);
  EXPECT_EQ(r.err.find("F:"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("the SRTM folder E:\\WIP\\SrtmDev\\SRTM\\data fixed\\ lies on drive E:, which is not mapped"),
            std::string::npos)
      << r.out << r.err;

  // Mapped, the same call gets past the check.
  fs::create_directories(cwd / "h");
  r = run({"--drive=h:=" + (cwd / "h").string(), "convert-world-e00", "--out-dir=" + (cwd / "out").string()});
  // The mapped folder is empty, so the exit status is left open and just the drive message is
  // ruled out.
  EXPECT_EQ(r.err.find("not mapped"), std::string::npos) << r.err;
}

TEST_F(WorkbenchRun, RelativePathsGivenAreFromTheCurrentFolderAndDefaultsBelowTheProgramFolder) {
  // The folder sub does not exist, so the path has to be shortened to rel.png before the file is
  // opened. The last render-view has no --file of its own and must fall back to its default, not
  // take over the name given earlier in the chain.
  auto r = run({"open-3dem", "--width=1199", "--height=1199", "+", "render-view", "--file=sub/../rel.png", "+",
                "load-grid", "--file=grid-here.txt", "+", "render-view"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_TRUE(fs::exists(cwd / "rel.png"));
  // The test does not create this file, so finding it shows that load-grid wrote it.
  EXPECT_TRUE(fs::exists(cwd / "grid-here.txt"));
  EXPECT_FALSE(fs::exists(exeDir / "rel.png"));
  EXPECT_TRUE(fs::exists(exeDir / "view.png"));  // the default, where --help says
}

TEST_F(WorkbenchRun, TheCustomMeshStaysInsideTheProgramFolder) {
  // Ten by ten samples of two bytes, so the source itself is valid and the output path is the one
  // thing to refuse.
  testing::WriteBytes(cwd / "src.bil", std::vector<uint8_t>(2 * 10 * 10, 0));
  // These leave the folder in different ways: by going up, by an absolute path, by a drive letter,
  // and by going up further than the path first went down.
  for (const std::string out : {"../../x.250", "/tmp/x.250", "C:\\x.250", "a/../../x.250"}) {
    const auto r = run({"save-custom-250", "--source=" + (cwd / "src.bil").string(), "--source-width=10",
                        "--source-height=10", "--width250=4", "--height250=4", "--output=" + out});
    EXPECT_NE(r.exitStatus, 0) << out;
    EXPECT_NE((r.out + r.err).find("is not below the program folder"), std::string::npos) << r.out << r.err;
  }
  // The program folder is root/program/installer, so ../../x.250 would land here.
  EXPECT_FALSE(fs::exists(root / "x.250"));
  EXPECT_FALSE(fs::exists(exeDir.parent_path().parent_path() / "x.250"));
}

TEST_F(WorkbenchRun, ARunThatFindsNothingToDoDoesNotEndZero) {
  fs::create_directories(cwd / "empty");
  std::vector<uint8_t> mesh = {6, 0, 0, 0, 5, 0, 0, 0};
  // The header gives 6 x 5 posts, low byte first. Growing the vector keeps those 8 bytes and fills
  // the 60 bytes of posts with 1.
  mesh.resize(8 + 2 * 6 * 5, 1);
  testing::WriteBytes(exeDir / "mesh.250", mesh);
  struct Case {
    std::vector<std::string> words;
    std::string said;
  } cases[] = {
      {{"globe-tiles", "--globe-dir=" + (cwd / "missing").string()}, "does not exist"},
      {{"srtm30-tiles", "--srtm30-dir=" + (cwd / "empty").string(), "--output=" + (cwd / "out").string()},
       "holds no SRTM30 grids"},
      {{"e00-to-tdf", "--file=" + (cwd / "missing.e00").string()}, "no such file"},
      {{"e00-to-tdf", "--file=" + (cwd / "empty").string()}, "it is not a file"},
      {{"resample-mesh250", "--factor=1048576"}, "leaves no post"},
      {{"scroll-view", "--panel=up"}, "no grid is loaded"},
  };
  for (const auto& c : cases) {
    const auto r = run(c.words);
    EXPECT_NE(r.exitStatus, 0) << c.words[0];
    // Both streams are searched, since a message may come out on either of them.
    EXPECT_NE((r.out + r.err).find(c.said), std::string::npos) << c.words[0] << ": " << r.out << r.err;
  }
  // The mesh was read, but with no post left by that factor no output file may appear.
  EXPECT_FALSE(fs::exists(exeDir / "mesh_resampled.250"));
  EXPECT_FALSE(fs::exists(exeDir / "theater"));
}

// A file of `size` bytes, zeros but for `marks` (offset, byte), made sparse.
void SparseFile(const fs::path& path, uint64_t size, const std::vector<std::pair<uint64_t, uint8_t>>& marks) {
  { std::ofstream(path, std::ios::binary); }
  // The file must exist before it can be resized. Growing it leaves a hole that reads as zeros, so
  // even the land-use image of 933,120,000 bytes takes little room on disk.
  fs::resize_file(path, size);
  // Opening with both in and out keeps the contents; out alone would cut the file back to nothing.
  std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
  for (const auto& [at, byte] : marks) {
    f.seekp(std::streamoff(at));
    f.put(char(byte));
  }
}

// Counts the entries directly in the folder whose extension matches exactly; the comparison adds 1
// or 0.
std::size_t CountFiles(const fs::path& folder, const std::string& extension) {
  std::size_t n = 0;
  for (const auto& e : fs::directory_iterator(folder)) n += e.path().extension() == extension;
  return n;
}

// The cutters over the whole globe under Debian's limits and below: each
// tile is put in place before many more are opened.
TEST_F(WorkbenchRun, TheTileCuttersWriteEveryTileUnderALowLimitOfOpenFiles) {
  // SRTM30: 7200 x 3600 samples, big-endian; a mark in the last tile.
  fs::create_directories(cwd / "srtm30");
  fs::create_directories(cwd / "s30");
  // Row 3599, column 7199, at two bytes a sample: byte 51839998, the last sample of the file.
  const uint64_t lastTileSample = (3599ull * 7200 + 7199) * 2;
  SparseFile(cwd / "srtm30" / "w180s10.hgt", 7200ull * 3600 * 2, {{lastTileSample, 0x01}, {lastTileSample + 1, 0x02}});
  auto r = run({"srtm30-tiles", "--srtm30-dir=" + (cwd / "srtm30").string(), "--lon=-180", "--lat=-10",
                "--output=" + (cwd / "s30").string()},
               "ulimit -n 256");
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  // Tiles are 120 samples a side: 7200 / 120 = 60 across and 3600 / 120 = 30 down make 1800, far
  // more than the 256 files that may be open.
  EXPECT_EQ(CountFiles(cwd / "s30", ".s30"), 1800u);
  EXPECT_EQ(std::distance(fs::directory_iterator(cwd / "s30"), {}), 1800);  // no file left beside them
  // Tiles are named by their south-west corner. From 180 W, the 60th column starts at 121 W; from
  // 10 S, the 30th row ends at 40 S.
  const auto last = testing::ReadBytes(cwd / "s30" / "S40W121.s30");
  ASSERT_EQ(last.size(), 2u * 120 * 120);
  // The source has the high byte first and the tile the low byte first, so 0x0102 comes back just
  // when the bytes were swapped.
  EXPECT_EQ(last[last.size() - 2] | (last[last.size() - 1] << 8), 0x0102);

  // Land use: the full 43 200 x 21 600 image, 64 800 tiles.
  fs::create_directories(cwd / "fdd");
  const uint64_t row = 43200;
  // The marks fall on the first cell, the last cell, and row 121, column 121. That last one is row
  // 1, column 1 of the second tile down and across, so it is found at 1 * 120 + 1 = 121 in
  // N88W179.
  SparseFile(cwd / "goge.img", row * 21600, {{0, 7}, {21599 * row + 43199, 9}, {121 * row + 121, 5}});
  r = run({"land-use-tiles", "--image=" + (cwd / "goge.img").string(), "--output=" + (cwd / "fdd").string()},
          "ulimit -n 256");
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  // 360 tiles across and 180 down. A single row of tiles already passes the limit of 256, so
  // keeping a whole row open would fail.
  EXPECT_EQ(CountFiles(cwd / "fdd", ".fdd"), 64800u);
  EXPECT_EQ(std::distance(fs::directory_iterator(cwd / "fdd"), {}), 64800);
  EXPECT_EQ(testing::ReadBytes(cwd / "fdd" / "N89W180.fdd")[0], 7);
  EXPECT_EQ(testing::ReadBytes(cwd / "fdd" / "N88W179.fdd")[121], 5);
  EXPECT_EQ(testing::ReadBytes(cwd / "fdd" / "S90E179.fdd").back(), 9);
}

}  // namespace
}  // namespace tessaret
