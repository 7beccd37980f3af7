/*
 * Makes small demo installations and checks their files against each other: the registry must lead
 * to the game folder, level offsets must name stored segments, tiles must be in the texture list
 * and objectives must stand on land. The DemoShape tests share one installation made before the
 * first of them, so they may only read it. The Demo tests work in temporary folders of their own,
 * because they make several installations, change files in them or expect a refusal.
 */
#include "demo/demo_installation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"
#include "platform/drive_map.h"
#include "terrain_files/level_files.h"
#include "terrain_files/texture_list.h"
#include "viewer/elevation_colour.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ReadText;
using testing::TempDir;

// Posts along one edge of the terrain. Each level halves it, so level 5 has 16 posts, exactly one
// segment across.
constexpr int kN = 512;

// Maps relative paths to contents, so that installations under different roots can be compared.
// demo.txt is left out and may differ between them.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = fs::relative(it->path(), root).string();
    // Asked before is_regular_file, which follows links and would record the content of the target
    // instead. The link's target text is compared, so a link that spelled out its own root would
    // make two demos differ.
    if (it->is_symlink()) {
      files[rel] = "-> " + fs::read_symlink(it->path()).string();
      it.disable_recursion_pending();
    } else if (it->is_regular_file() && rel != "demo.txt") {
      files[rel] = ReadText(it->path());
    }
  }
  return files;
}

// One demo of the small size, made once for the shape tests.
class DemoShape : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. The temporary folder has to exist first, as the
  // demo is made inside it; the other two values are the seed and the size.
  static void SetUpTestSuite() {
    tmp_ = new TempDir;
    RecordingFeedback fb;
    layout_ = new DemoInstallation(MakeDemoInstallation({tmp_->path() / "demo", 1, kN}, fb));
  }
  static void TearDownTestSuite() {
    delete layout_;
    delete tmp_;
  }
  static fs::path Terrain(const std::string& name) { return layout_->terrainDir / name; }
  static fs::path Objectives(const std::string& name) { return layout_->exeDir / "objectives" / name; }

  // Static because GoogleTest makes a new fixture object for each test; ordinary members would not
  // carry the demo from one test to the next.
  static TempDir* tmp_;
  static DemoInstallation* layout_;
};
TempDir* DemoShape::tmp_ = nullptr;
DemoInstallation* DemoShape::layout_ = nullptr;

TEST_F(DemoShape, ThePrefixLeadsToTheGameFolder) {
  const std::string reg = ReadText(layout_->registry);
  EXPECT_EQ(reg.rfind("WINE REGISTRY Version 2\n", 0), 0u);
  // Each pair of backslashes here is one in the file, so the key is looked for with doubled
  // backslashes, the way Wine's registry text writes them.
  EXPECT_NE(reg.find("[Software\\\\Wow6432Node\\\\MicroProse\\\\Falcon\\\\4.0]"), std::string::npos);
  EXPECT_NE(reg.find("\"basedir\"=\"C:\\\\Falcon4\""), std::string::npos);
  const DriveMap drives = DriveMap::FromWinePrefix(layout_->prefix);
  // The path is in Windows form and lower case, while the file is THEATER.L0. The drive map has to
  // find it all the same, and equivalent() compares the files themselves, not the spelling of
  // their paths.
  const fs::path l0 = drives.native(layout_->gameDirWindows + "\\balkans\\terrdata\\terrain\\theater.l0");
  EXPECT_TRUE(fs::equivalent(l0, Terrain("THEATER.L0")));
  EXPECT_TRUE(fs::exists(layout_->gameDir / "campaign" / "save" / "KOREA.THR"));
  EXPECT_TRUE(fs::exists(Terrain("THEATER.MEA")));
  EXPECT_TRUE(fs::is_directory(layout_->gameDir / "balkans" / "terrdata" / "texture"));
  EXPECT_EQ(LoadPalette(layout_->exeDir / "bin" / "palette.bmp").colours.size(), 256u);
}

// terrain.dat is two int32 edge lengths followed by one int16 height in feet per post: 8 + 2 * 512
// * 512 = 524296 bytes.
TEST_F(DemoShape, TheMeshHasSeaCoastValleysAndMountains) {
  const auto bytes = ReadBytes(layout_->exeDir / "terrain" / "terrain.dat");
  ASSERT_EQ(bytes.size(), 8u + 2u * kN * kN);
  EXPECT_EQ(GetI32(&bytes[0]), kN);
  EXPECT_EQ(GetI32(&bytes[4]), kN);
  int sea = 0, low = 0, high = 0, negative = 0;
  for (std::size_t i = 8; i < bytes.size(); i += 2) {
    const int16_t feet = GetI16(&bytes[i]);
    sea += feet == 0;
    // Starts above 0, so that sea posts are not counted as low land too.
    low += feet > 0 && feet < 500;
    high += feet > 6000;
    negative += feet < 0;
  }
  const int posts = kN * kN;
  // With 262144 posts the bounds are more than 26214 of sea, 5242 of low land and 2621 of
  // mountains.
  EXPECT_GT(sea, posts / 10);
  EXPECT_GT(low, posts / 50);
  EXPECT_GT(high, posts / 100);
  EXPECT_EQ(negative, 0);
}

TEST_F(DemoShape, LevelsAreWholeSegmentsWithSharedAndFlatOnes) {
  for (int k = 0; k <= 5; ++k) {
    SCOPED_TRACE(k);
    // n is the level's edge in posts and s its edge in segments of 16 posts: 32 at level 0, 1 at
    // level 5. The offset file has one uint32 per segment, so 4096 bytes shrink to 4.
    const int n = kN >> k, s = n / 16;
    const auto level = ReadBytes(Terrain("THEATER.L" + std::to_string(k)));
    const auto offsets = ReadBytes(Terrain("THEATER.O" + std::to_string(k)));
    ASSERT_EQ(offsets.size(), 4u * s * s);
    ASSERT_EQ(level.size() % kSegmentBytes, 0u);
    std::set<uint32_t> distinct;
    bool flat = false;
    for (std::size_t i = 0; i < offsets.size(); i += 4) {
      const uint32_t u = GetU32(&offsets[i]);
      // An entry is a byte offset into the level file. It has to be a segment's start with the
      // whole segment inside the file, or the flatness check below would read past the end.
      ASSERT_EQ(u % kSegmentBytes, 0u);
      ASSERT_LE(u + kSegmentBytes, level.size());
      distinct.insert(u);
      flat = flat || IsFlatSegment(&level[u + kElevationField]);
    }
    // The offsets are whole segments inside the file, so the sizes agree only if each stored
    // segment is named at least once.
    EXPECT_EQ(distinct.size() * kSegmentBytes, level.size()) << "a stored segment that no entry names";
    // The coarse levels of the small theater have too few segments for a
    // whole segment of open sea.
    if (k <= 2) {
      EXPECT_LT(distinct.size(), offsets.size() / 4) << "no shared segments";
      EXPECT_TRUE(flat);
    }
  }
}

TEST_F(DemoShape, EveryLevel2TileIsInTheTileSetAndTheRepairCodesAreUsed) {
  const auto list = BuildTextureList(TextureBinLines(ReadBytes(Objectives("texture.bin")), "texture.bin"));
  RecordingFeedback fb;
  // Level 2 has a quarter of the posts per edge, so both grids are 128 by 128 and a texture and a
  // height with the same indices belong together.
  const TTextureGrid ids = ReadLevelTextures(Terrain("THEATER.L2"), Terrain("THEATER.O2"), kN / 4, fb);
  const auto levels = ReadLevelElevations(Terrain("THEATER.L2"), 2, kN / 4, fb);
  std::set<std::string> words, codes;
  for (int a = 0; a < kN / 4; ++a)
    for (int b = 0; b < kN / 4; ++b) {
      const TextureLookup t = LookupTexture(list, ids[a][b]);
      ASSERT_EQ(t.status, TextureStatus::Found) << a << "," << b;
      codes.insert(std::string(TileCode(t.entry)));
      words.insert(std::string(TerrainTypeWord(t.entry)));
      if (TileCode(t.entry) == "HCOST00F") {
        EXPECT_EQ(levels.grid[a][b], 0) << "open sea above sea level at " << a << "," << b;
      }
    }
  for (const char* code : {"HCOST00F", "HFORR225", "HFARMD23"}) {
    EXPECT_TRUE(codes.count(code)) << code;
  }
  for (const char* word : {"HCOST", "HRIVR", "HLAKE", "HCITY", "HBASE", "HFORR", "HFARM"}) {
    EXPECT_TRUE(words.count(word)) << word;
  }
  // The lookups above used the copy in the exe folder; equal bytes make their result hold for the
  // game's copy too.
  EXPECT_EQ(ReadBytes(Objectives("texture.bin")),
            ReadBytes(layout_->gameDir / "balkans" / "terrdata" / "texture" / "texture.bin"));
}

// Both class files are a two-byte head and fixed records, 54 bytes in the .ocd and 32 in the .fed.
// Objectives and regions are 7-byte records without a head.
TEST_F(DemoShape, ObjectivesStandOnLandAndTheirClassesExist) {
  const auto ocd = ReadBytes(Objectives("falcon4.ocd"));
  const auto fed = ReadBytes(Objectives("falcon4.fed"));
  const auto xy = ReadBytes(Objectives("objectives.xy"));
  const auto regions = ReadBytes(Objectives("objectives.regions"));
  ASSERT_EQ((ocd.size() - 2) % 54, 0u);
  ASSERT_EQ((fed.size() - 2) % 32, 0u);
  std::map<int, int> firstFeature;  // class id -> first feature
  for (std::size_t r = 2; r < ocd.size(); r += 54) {
    firstFeature[GetI16(&ocd[r])] = GetI16(&ocd[r + 52]);
    // Byte 50 is the feature count and byte 52 the first feature; a count of 0 is still checked as
    // one. First feature 3 with count 2 needs byte 2 + 32 * 5 - 1 = 161 to lie inside the .fed.
    EXPECT_LT(2 + 32 * (GetI16(&ocd[r + 52]) + std::max<int>(1, ocd[r + 50])) - 1, static_cast<int>(fed.size()));
  }
  const auto mesh = ReadBytes(layout_->exeDir / "terrain" / "terrain.dat");
  ASSERT_EQ(xy.size() % 7, 0u);
  ASSERT_GE(xy.size(), 7u * 10);
  int airbases = 0;
  for (std::size_t i = 0; i < xy.size(); i += 7) {
    const int x = GetU16(&xy[i]), y = GetU16(&xy[i + 2]), field = GetU16(&xy[i + 4]), type = xy[i + 6];
    // Objective coordinates are in steps of 4 posts, and y runs against the mesh rows: x 20, y 30
    // is column 80, row 511 - 120 = 391.
    const int gx = 4 * x, gy = kN - 1 - 4 * y;
    // An assertion, since the next line uses gx and gy as an index into the mesh.
    ASSERT_TRUE(gx > 40 && gx < kN - 40 && gy > 40 && gy < kN - 40) << x << "," << y;
    EXPECT_GT(GetI16(&mesh[8 + 2 * (static_cast<std::size_t>(gy) * kN + gx)]), 0) << "objective in the sea";
    // The field is a class id plus 100. An airbase also needs the class 100 below its own: field
    // 350 asks for classes 250 and 150.
    EXPECT_TRUE(firstFeature.count(field - 100)) << field;
    if (type == 1) {
      ++airbases;
      EXPECT_TRUE(firstFeature.count(field - 200)) << "airbase region class " << field - 200;
    }
  }
  EXPECT_GE(airbases, 2);
  ASSERT_EQ(regions.size() % 7, 0u);
  ASSERT_GE(regions.size(), 14u);
  EXPECT_EQ(GetU16(&regions[4]), 65535) << "the region writer starts each region with an end record";
}

TEST(Demo, TheSameSeedGivesTheSameInstallationAndAnotherSeedAnotherTerrain) {
  TempDir tmp;
  RecordingFeedback fb;
  MakeDemoInstallation({tmp / "a", 3, kN}, fb);
  MakeDemoInstallation({tmp / "b", 3, kN}, fb);
  MakeDemoInstallation({tmp / "c", 4, kN}, fb);
  EXPECT_EQ(Snapshot(tmp / "a"), Snapshot(tmp / "b"));
  // Only the mesh is compared, so a difference in some other file cannot pass for another terrain.
  EXPECT_NE(ReadBytes(tmp / "a" / "installer" / "terrain" / "terrain.dat"),
            ReadBytes(tmp / "c" / "installer" / "terrain" / "terrain.dat"));
}

TEST(Demo, RefusesBadSizesAndForeignFoldersAndRemakesAnEarlierDemo) {
  TempDir tmp;
  RecordingFeedback fb;
  // 1000 is no power of two; 256 and 8192 are, but lie outside the accepted range, so both
  // conditions are needed.
  for (uint32_t size : {0u, 256u, 1000u, 8192u}) {
    EXPECT_THROW(MakeDemoInstallation({tmp / "x", 1, size}, fb), UsageError) << size;
  }

  testing::WriteText(tmp / "mine" / "thesis.tex", "precious");
  EXPECT_THROW(MakeDemoInstallation({tmp / "mine", 1, kN}, fb), UsageError);
  EXPECT_EQ(ReadText(tmp / "mine" / "thesis.tex"), "precious");

  // A folder that holds an earlier demo is accepted, unlike the one with a foreign file above, but
  // it has to be made anew and not just written over. The second call uses the same target, so the
  // paths in d still apply.
  const DemoInstallation d = MakeDemoInstallation({tmp / "demo", 1, kN}, fb);
  testing::WriteText(d.terrainDir / "KelmInstalledDoNotDelete", "");
  MakeDemoInstallation({tmp / "demo", 1, kN}, fb);
  EXPECT_FALSE(fs::exists(d.terrainDir / "KelmInstalledDoNotDelete")) << "a stale marker would prevent the backups";
}

}  // namespace
}  // namespace tessaret
