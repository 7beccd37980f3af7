// Finding tiles below a folder: any layout, links followed (circles too),
// and the checks made only for the tiles asked for.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "fixtures/temp_dir.h"
#include "theater/tile_index.h"

namespace tessaret {
namespace {

using namespace testing;
namespace fs = std::filesystem;

const std::vector<uint8_t> kSrtm3(2 * 1201 * 1201, 0);

TEST(TileIndex, FindsTilesInAnyLayoutThroughLinks) {
  TempDir dir;
  WriteBytes(dir / "a" / "N37" / "N37E126.hgt", kSrtm3);
  WriteBytes(dir / "elsewhere" / "s03e032.HGT", kSrtm3);
  fs::create_symlink(dir / "elsewhere", dir / "a" / "linked");
  fs::create_symlink(dir / "a", dir / "a" / "N37" / "circle");  // a link back up is read once
  WriteBytes(dir / "a" / "N37E126.txt", {1});                   // not a tile's name
  WriteBytes(dir / "a" / "N10E010.hgt", {1, 2, 3});             // a tile's name, not its size
  WriteBytes(dir / "a" / "x1" / "N20E020.hgt", kSrtm3);
  WriteBytes(dir / "a" / "x2" / "n20e020.hgt", kSrtm3);         // the same tile twice
  const TileIndex index = TileIndex::Of(dir / "a");
  EXPECT_EQ(index.find({126, 37}), dir / "a" / "N37" / "N37E126.hgt");
  EXPECT_EQ(index.find({32, -3}), dir / "a" / "linked" / "s03e032.HGT");
  EXPECT_EQ(index.find({127, 37}), std::nullopt);
  try {
    index.find({10, 10});
    ADD_FAILURE() << "a file of 3 bytes taken for a tile";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("N10E010.hgt"), std::string::npos) << e.what();
  }
  try {
    index.find({20, 20});
    ADD_FAILURE() << "two files of one tile taken";
  } catch (const UsageError& e) {
    EXPECT_NE(std::string(e.what()).find("two files name the tile N20E020.hgt"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace tessaret
