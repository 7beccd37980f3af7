// Damaged SRTM-3 tiles and area files against every tile reader: a folder,
// an empty file, a file ending inside a sample or a row. The readers that
// take short tiles keep voids where samples are missing; the others refuse
// with a FileError naming the tile. Nothing crashes, and a failed read
// leaves the mesh in use as it was.
#include <gtest/gtest.h>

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

int16_t Sample(int c, int r) { return int16_t((c * 3 + r * 5) % 2000 - 100); }

struct TileCase {
  std::string name;
  std::size_t bytes;  // of a valid tile's bytes; SIZE_MAX for a folder
};

constexpr std::size_t kFolder = SIZE_MAX;

const std::vector<TileCase>& TileCases() {
  static const std::vector<TileCase> cases = {
      {"empty file", 0},
      {"one byte", 1},
      {"inside the first row", 1000},
      {"inside a sample of row 600", 2402 * 600 + 7},
      {"one byte short", kHgtFileBytes - 1},
      {"folder", kFolder},
  };
  return cases;
}

fs::path WriteCase(const fs::path& dir, const TileCase& c) {
  const fs::path path = dir / "N41E000.hgt";
  if (c.bytes == kFolder) {
    fs::create_directories(path);
  } else {
    std::vector<uint8_t> bytes = testing::TileBytes(Sample);
    bytes.resize(c.bytes);
    testing::WriteBytes(path, bytes);
  }
  return path;
}

// The readers of short tiles: every sample present is read, the rest are void.
TEST(CorruptTiles, ShortTilesReadAsFarAsTheyGoAndFoldersAreFileErrors) {
  for (const TileCase& c : TileCases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path path = WriteCase(dir.path(), c);
    RecordingFeedback fb;
    std::vector<std::pair<std::string, std::function<TSrtmGrid()>>> readers = {
        {"ReadSrtm3File",
         [&] {
           TSrtm3File tile;
           ReadSrtm3File(path, tile, fb);
           return tile.data;
         }},
        {"ReadTileAsPicture",
         [&] {
           MeshState mesh;
           return ReadTileAsPicture(mesh, path, fb);
         }},
        {"PlaceTileRows",
         [&] {
           TSrtmGrid grid(kHgtSize, kHgtSize, kVoid);
           PlaceTileRows(path, grid, 0, 0, kHgtSize, kHgtSize);
           return grid;
         }},
    };
    for (const auto& [name, read] : readers) {
      SCOPED_TRACE(name);
      if (c.bytes == kFolder) {
        const ChildOutcome out = testing::RunWithMemoryLimit([&] { read(); });
        EXPECT_EQ(out.kind, ChildOutcome::Kind::FileError) << testing::KindName(out.kind) << ": " << out.message;
        EXPECT_NE(out.message.find(path.string()), std::string::npos) << out.message;
        continue;
      }
      const TSrtmGrid g = read();
      ASSERT_EQ(g.width(), kHgtSize);
      // PlaceTileRows places whole rows only; a row cut short stays as it was.
      const std::size_t samples =
          name == "PlaceTileRows" ? c.bytes / kHgtRowBytes * kHgtSize : c.bytes / 2;
      for (std::size_t k : {std::size_t{0}, samples == 0 ? 0 : samples - 1, samples, samples + 1}) {
        if (k >= std::size_t(kHgtSize) * kHgtSize) continue;
        const int col = int(k % kHgtSize), row = int(k / kHgtSize);
        EXPECT_EQ(g[col][row], k < samples ? Sample(col, row) : kVoid) << "sample " << k;
      }
    }
  }
}

TEST(CorruptTiles, ThinningReaderRefusesEveryDamagedTile) {
  for (const TileCase& c : TileCases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path path = WriteCase(dir.path(), c);
    const ChildOutcome out = testing::RunWithMemoryLimit([&] {
      RecordingFeedback fb;
      TSrtmGrid g;
      ReadHgtAs480(path, g, fb);
    });
    // Row 1200 is never read: a tile one byte short still thins.
    if (c.bytes == kHgtFileBytes - 1) {
      EXPECT_EQ(out.kind, ChildOutcome::Kind::Returned) << out.message;
      continue;
    }
    EXPECT_EQ(out.kind, ChildOutcome::Kind::FileError) << testing::KindName(out.kind) << ": " << out.message;
    EXPECT_NE(out.message.find(path.string()), std::string::npos) << out.message;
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
