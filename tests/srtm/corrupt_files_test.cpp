// Tiles of every size against every tile reader. A tile is known by its
// size: the accepted shapes read as the 1201 x 1201 tile (3601 x 3601 by
// every third sample), every other size, a folder among them, is a
// FileError naming the tile and its size, raised before anything is read.
// Nothing crashes, and a failed read leaves the mesh in use as it was.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/recording_feedback.h"
#include "fixtures/memory_limit.h"
#include "fixtures/temp_dir.h"
#include "srtm/hgt_fixture.h"
#include "srtm/hgt_thinning.h"
#include "srtm/mesh_creation.h"
#include "srtm/srtm3_file.h"
#include "srtm/tile_picture.h"
#include "srtm/tile_placement.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::ChildOutcome;
using testing::TempDir;

// The sample at file column c, row r of a tile of any shape.
int16_t Sample(int c, int r) { return int16_t((c * 3 + r * 5) % 2000 - 100); }

const HgtShape& Srtm3() { return kHgtShapes[0]; }
const HgtShape& Srtm1() { return kHgtShapes[1]; }

struct TileCase {
  std::string name;
  int samples = 1201, rows = 1201;  // the file holds `rows` rows of `samples`
  int64_t extraBytes = 0;           // then this many bytes more (negative: fewer)
  const HgtShape* shape = nullptr;  // read as this shape; nullptr: refused
  bool folder = false;
};

const std::vector<TileCase>& TileCases() {
  static const std::vector<TileCase> cases = {
      {"empty file", 1201, 0},
      {"one byte", 1201, 0, 1},
      {"inside the first row", 1201, 0, 1000},
      {"half a tile", 1201, 600, 1201},
      {"one byte short", 1201, 1201, -1},
      {"SRTM-3", 1201, 1201, 0, &Srtm3()},
      {"SRTM-3 and one byte", 1201, 1201, 1},
      {"SRTM-3 and 99 more rows", 1201, 1300, 0, &Srtm3()},
      {"SRTM-1", 3601, 3601, 0, &Srtm1()},
      {"SRTM-1 one row short", 3601, 3600},
      {"SRTM-1 and one more row", 3601, 3602},
      {"1801 x 3601", 1801, 3601},
      {"folder", 1201, 0, 0, nullptr, true},
  };
  return cases;
}

uint64_t FileBytes(const TileCase& c) { return 2ull * c.samples * c.rows + c.extraBytes; }

fs::path WriteCase(const fs::path& dir, const TileCase& c) {
  const fs::path path = dir / "N41E000.hgt";
  if (c.folder) {
    fs::create_directories(path);
    return path;
  }
  std::vector<uint8_t> bytes = testing::TileBytesOfShape(c.samples, c.rows + 1, Sample);
  bytes.resize(FileBytes(c), 0x12);
  testing::WriteBytes(path, bytes);
  return path;
}

// Sample (c, r) of the 1201 x 1201 tile that a case reads as.
int16_t Expected(const TileCase& c, int col, int row) { return Sample(col * c.shape->step, row * c.shape->step); }

using Reader = std::function<TSrtmGrid(const fs::path&, RecordingFeedback&)>;

// Every reader of whole tiles, giving the 1201 x 1201 tile it read.
std::vector<std::pair<std::string, Reader>> TileReaders() {
  return {
      {"ReadSrtm3File",
       [](const fs::path& path, RecordingFeedback& fb) {
         TSrtm3File tile;
         tile.data.resize(1, 1, 77);
         try {
           ReadSrtm3File(path, tile, fb);
         } catch (const FileError&) {
           if (tile.data.width() != 1 || tile.data[0][0] != 77) throw std::logic_error("the tile changed");
           throw;
         }
         return tile.data;
       }},
      {"ReadTileAsPicture",
       [](const fs::path& path, RecordingFeedback& fb) {
         MeshState mesh;
         return ReadTileAsPicture(mesh, path, fb);
       }},
      {"PlaceTileRows",
       [](const fs::path& path, RecordingFeedback&) {
         TSrtmGrid grid(kHgtSize, kHgtSize, kVoid);
         PlaceTileRows(path, grid, 0, 0, kHgtSize, kHgtSize);
         return grid;
       }},
  };
}

TEST(CorruptTiles, EveryReaderKnowsATileByItsSize) {
  for (const TileCase& c : TileCases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path path = WriteCase(dir.path(), c);
    for (const auto& [name, read] : TileReaders()) {
      SCOPED_TRACE(name);
      if (!c.shape) {
        const ChildOutcome out = testing::RunWithMemoryLimit([&] {
          RecordingFeedback fb;
          read(path, fb);
        });
        EXPECT_EQ(out.kind, ChildOutcome::Kind::FileError) << testing::KindName(out.kind) << ": " << out.message;
        EXPECT_NE(out.message.find(path.string()), std::string::npos) << out.message;
        if (!c.folder) {
          EXPECT_NE(out.message.find("the file is " + std::to_string(FileBytes(c)) + " bytes long"), std::string::npos)
              << out.message;
          EXPECT_NE(out.message.find("2884802 bytes (1201 x 1201 samples, SRTM-3) or 25934402 bytes (3601 x 3601 "
                                     "samples, SRTM-1)"),
                    std::string::npos)
              << out.message;
        }
        continue;
      }
      RecordingFeedback fb;
      const TSrtmGrid g = read(path, fb);
      ASSERT_EQ(g.width(), kHgtSize);
      ASSERT_EQ(g.height(), kHgtSize);
      for (const auto& [col, row] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {600, 601}, {1200, 1200}})
        EXPECT_EQ(g[col][row], Expected(c, col, row)) << col << "," << row;
    }
  }
}

TEST(CorruptTiles, ThinningReaderKnowsATileByItsSize) {
  for (const TileCase& c : TileCases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path path = WriteCase(dir.path(), c);
    const ChildOutcome out = testing::RunWithMemoryLimit([&] {
      RecordingFeedback fb;
      TSrtmGrid g;
      ReadHgtAs480(path, g, fb);
      // Output post [2p][2q] is sample [5p][5q] of the 1201 x 1201 tile.
      if (g[2][2] != Expected(c, 5, 5) || g[478][478] != Expected(c, 1195, 1195))
        throw std::logic_error("wrong samples");
    });
    const auto expected = c.shape ? ChildOutcome::Kind::Returned : ChildOutcome::Kind::FileError;
    EXPECT_EQ(out.kind, expected) << testing::KindName(out.kind) << ": " << out.message;
    if (!c.shape) {
      EXPECT_NE(out.message.find(path.string()), std::string::npos) << out.message;
    }
  }
}

TEST(CorruptAreaFile, WrongSizeOrHugeAreaIsRefusedBeforeTheMeshChanges) {
  TempDir dir;
  const Paths paths = testing::PathsIn(dir.path());
  testing::WriteBytes(paths.native(paths.ExeDir + "korea.bin"), std::vector<uint8_t>(2 * 10 * 4 + 1, 0));
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{10, 4}, {2147483647, 2}, {100000, 100000}, {1, 5}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    const ChildOutcome out = testing::RunWithMemoryLimit([&] {
      MeshState mesh;
      mesh.grid.resize(2, 2, 5);
      RecordingFeedback fb;
      ViewerHooks viewer;
      try {
        Open3demArea(mesh, w, h, paths, viewer, fb);
      } catch (const UsageError&) {
        if (mesh.grid.width() != 2 || mesh.grid[1][1] != 5) throw std::logic_error("the mesh changed");
        throw;
      }
    });
    EXPECT_EQ(out.kind, ChildOutcome::Kind::UsageError) << testing::KindName(out.kind) << ": " << out.message;
  }
}

}  // namespace
}  // namespace tessaret
