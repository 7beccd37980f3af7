/*
 * Checks how a texture list is converted from binary to text, laid out as a numbered list,
 * searched by id and compared with the ids that a level's posts use. TextureBin builds the binary
 * input, while SetLines and Join build the text form, so the stages can be tested apart. An
 * entry's index is its texture id, which is why the filler entries between sets matter. The last
 * test runs loading and comparison together on files in a temporary directory.
 */
#include "terrain_files/texture_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::ReadText;
using testing::TempDir;
using testing::WriteBytes;
using testing::WriteText;

struct Tile {
  std::string name;  // up to 20 bytes; '\0' allowed
  // Each record is a type and its floats. The number of floats is not written to the file, so the
  // data here must supply it: three for an area, five for a line.
  std::vector<std::pair<uint32_t, std::vector<float>>> areas, lines;
};
struct TileSet {
  uint8_t type;
  std::vector<Tile> tiles;
};

// The layout is two counts, then per set a tile count and a type byte, then per tile a 20-byte
// name, two record counts and the records, areas first. tileCount is written as given, not summed,
// so 42 can stand over two tiles.
std::vector<uint8_t> TextureBin(const std::vector<TileSet>& sets, uint32_t tileCount) {
  ByteWriter w;
  w.u32(static_cast<uint32_t>(sets.size()));
  w.u32(tileCount);
  for (const auto& s : sets) {
    w.u32(static_cast<uint32_t>(s.tiles.size()));
    w.u8(s.type);
    for (const auto& t : s.tiles) {
      std::string name = t.name;
      name.resize(20, '\0');
      w.raw({reinterpret_cast<const uint8_t*>(name.data()), 20});
      w.u32(static_cast<uint32_t>(t.areas.size()));
      w.u32(static_cast<uint32_t>(t.lines.size()));
      for (const auto& list : {t.areas, t.lines})
        for (const auto& [type, floats] : list) {
          w.u32(type);
          for (float f : floats) w.f32(f);
        }
    }
  }
  return w.bytes();
}

// The explicit length 9 keeps the zero byte inside the name, where a plain literal would end. The
// text form drops that byte but keeps what follows it: HFORR225. The second set has no tiles and
// still gets its SET and ENDSET.
const std::vector<TileSet> kTwoSets = {
    {3,
     {{std::string("HFO\0RR225", 9), {{7, {328.084f, 1.5f, -2.0f}}}, {{9, {0.1f, 1e20f, 0.0f, 4.0f, -0.5f}}}},
      {"HLAKEB81", {}, {}}}},
    {255, {}},
};

TEST(TextureBinToText, WritesTheTextFormWithGeneralFloats) {
  TempDir dir;
  WriteBytes(dir / "texture.bin", TextureBin(kTwoSets, 42));
  TextureBinToText(dir / "texture.bin", dir / "texture.txt");
  EXPECT_EQ(ReadText(dir / "texture.txt"),
            "# Start data\r\n"
            "# Nsets 2 Tiles 42\r\n"
            "# Start Set 0 has 2 tiles, Terrain type 3\r\n"
            "SET 3\r\n"
            "HFORR225 1 1\r\n"
            "\t7 328.084014892578 1.5 -2\r\n"
            "\t9 0.100000001490116 1.00000002004088E20 0 4 -0.5\r\n"
            "HLAKEB81 0 0\r\n"
            "ENDSET\r\n"
            "# Start Set 1 has 0 tiles, Terrain type 255\r\n"
            "SET 255\r\n"
            "ENDSET\r\n");
  // The system's decimal separator.
  const auto lines = TextureBinLines(TextureBin(kTwoSets, 42), "texture.bin", NumberFormat{','});
  EXPECT_EQ(lines[5], "\t7 328,084014892578 1,5 -2");
}

TEST(TextureBinToText, ShortFileRaisesAndLeavesTheTextAlone) {
  TempDir dir;
  // These are 114 bytes. The line record's type fills bytes 57 to 60 (from 0), so a cut to 60
  // leaves three of its four; the first name starts at byte 13, so a cut to 20 leaves seven bytes
  // of it.
  const auto whole = TextureBin(kTwoSets, 42);
  WriteText(dir / "texture.txt", "old\r\n");
  // Cut inside a record type, inside a name, in the counts; and a count that
  // promises four billion sets.
  std::vector<std::vector<uint8_t>> broken = {
      {whole.begin(), whole.begin() + 60}, {whole.begin(), whole.begin() + 20}, {whole.begin(), whole.begin() + 6}};
  // Eight bytes, just the two counts. Reserving room for the promised number of sets up front
  // could fail with something other than the FileError expected below.
  broken.push_back(TextureBin({}, 0));
  PutU32(broken.back().data(), 0xFFFFFFFFu);
  for (const auto& bytes : broken) {
    WriteBytes(dir / "texture.bin", bytes);
    try {
      TextureBinToText(dir / "texture.bin", dir / "texture.txt");
      ADD_FAILURE() << bytes.size();
    } catch (const FileError& e) {
      EXPECT_THAT(e.what(), HasSubstr("texture.bin"));
      EXPECT_THAT(e.what(), HasSubstr("the file ends at byte " + std::to_string(bytes.size())));
    }
    // The binary must be read to its end before the text file is opened for writing, or a failed
    // conversion would destroy the old text.
    EXPECT_EQ(ReadText(dir / "texture.txt"), "old\r\n");
  }
  EXPECT_THROW(TextureBinToText(dir / "missing.bin", dir / "texture.txt"), FileError);
}

// A tile takes two lines, a heading that announces one area and no lines, then that area's record.
// The name ends in i % 10, so tile 16 ends in 6, as tile 6 does.
std::vector<std::string> SetLines(int tiles, const std::string& prefix) {
  std::vector<std::string> lines{"# Start Set", "SET 1"};
  for (int i = 0; i < tiles; ++i) {
    lines.push_back(prefix + std::to_string(i % 10) + " 1 0");
    lines.push_back("\t1 0 0 0");
  }
  lines.push_back("ENDSET");
  return lines;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all{"# Start data", "# Nsets"};
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(BuildTextureList, SetsStartAtMultiplesOf16AndNothingFollowsTheLastSet) {
  struct Case {
    std::vector<std::string> lines;
    std::size_t size;
    std::vector<std::pair<std::size_t, std::string>> at;
  };
  // In the first case the tiles take 0 to 2, fillers 3 to 15 and the second set 16 to 31. In the
  // second, 17 tiles run past 16, so the next set starts at 32 and the size is 33.
  const Case cases[] = {
      {Join({SetLines(3, "HFORR22"), SetLines(16, "HLAKEB8")}),
       32,
       {{0, "HFORR220 1 0"}, {2, "HFORR222 1 0"}, {3, kNotUsedEntry}, {15, kNotUsedEntry}, {16, "HLAKEB80 1 0"},
        {31, "HLAKEB85 1 0"}}},
      {Join({SetLines(17, "HCITY00"), SetLines(1, "HCOST00")}),
       33,
       {{16, "HCITY006 1 0"}, {17, kNotUsedEntry}, {31, kNotUsedEntry}, {32, "HCOST000 1 0"}}},
      // The last set is not padded.
      {Join({SetLines(3, "HFORR22")}), 3, {{2, "HFORR222 1 0"}}},
      // An empty set takes no room.
      {Join({SetLines(0, "X"), SetLines(2, "HBASE00")}), 2, {{0, "HBASE000 1 0"}}},
  };
  for (const Case& c : cases) {
    const auto list = BuildTextureList(c.lines);
    EXPECT_EQ(list.size(), c.size);
    for (const auto& [i, entry] : c.at) {
      ASSERT_LT(i, list.size());
      EXPECT_EQ(list[i], entry) << i;
    }
  }
}

TEST(LoadTextureList, ReplacesTheListAndKeepsItWhenTheFileCannotBeRead) {
  TempDir dir;
  const auto lines = Join({SetLines(3, "HFORR22"), SetLines(16, "HLAKEB8")});
  WriteLines(dir / "texture.txt", lines);
  TerrainTypes types;
  types.list = {"old"};
  RecordingFeedback fb;
  LoadTextureList(types, dir / "texture.txt", fb);
  EXPECT_EQ(types.list.size(), 32u);
  EXPECT_THAT(fb.logLines(), ElementsAre("texture.bin contains " + std::to_string(lines.size()) + " lines",
                                         "texture list has 32 entries"));

  // The 32 entries of the first load must survive, so the file has to be read before types.list is
  // changed.
  EXPECT_THROW(LoadTextureList(types, dir / "missing.txt", fb), FileError);
  EXPECT_EQ(types.list.size(), 32u);
}

TEST(TextureLookup, FindsUnusedAndNonExistentIdsAndNamesTheTile) {
  const std::vector<std::string> list = {"HCOST00F 2 1", kNotUsedEntry, "HFORR225 3 4"};
  EXPECT_EQ(LookupTexture(list, 0).status, TextureStatus::Found);
  EXPECT_EQ(LookupTexture(list, 0).entry, "HCOST00F 2 1");
  EXPECT_EQ(LookupTexture(list, 1).status, TextureStatus::Unused);
  EXPECT_EQ(LookupTexture(list, 3).status, TextureStatus::NonExistent);  // equal to the count
  // Taken as a signed int this id would be -1 and pass a plain "less than the count" check.
  EXPECT_EQ(LookupTexture(list, 0xFFFFFFFFu).status, TextureStatus::NonExistent);

  EXPECT_EQ(TileCode(list[0]), "HCOST00F");
  EXPECT_EQ(TerrainTypeWord(list[0]), "HCOST");
  EXPECT_TRUE(IsCoast0Class(list[0]));
  EXPECT_FALSE(IsCoast0Class("HCOST10F 1 1"));
  EXPECT_EQ(TileCode("HRIV"), "HRIV");

  RecordingFeedback fb;
  EXPECT_EQ(RequireTexture(list, 2, fb), "HFORR225 3 4");
  EXPECT_THROW(RequireTexture(list, 3, fb), SilentAbort);
  EXPECT_THROW(RequireTexture(list, 1, fb), SilentAbort);
  const std::string missing = "ERROR: L2 references to a non-existant texture in the texture.bin (3)!";
  const std::string unused = "ERROR: L2 references to an unused texture in the texture.bin!";
  EXPECT_THAT(fb.messages(), ElementsAre(missing, unused));
  EXPECT_THAT(fb.logLines(), ElementsAre(missing, unused));
}

TEST(ReportTextureUse, LogsBadPostsRowByRowThenTheUnreferencedEntries) {
  const std::vector<std::string> list = {"HFORR225 3 4", kNotUsedEntry, "HLAKEB81 12 0", "HCITY001 1 1", "HX", kNotUsedEntry};
  TTextureGrid grid(2, 2);
  // Rows run along the second index: 3 and 9 for y = 0, then 1 and 3 for y = 1. Going column by
  // column would report 1 before 9.
  grid[0][0] = 3;
  grid[1][0] = 9;  // non-existent
  grid[0][1] = 1;  // unset
  grid[1][1] = 3;
  RecordingFeedback fb;
  ReportTextureUse(list, grid, 2, fb);
  // The name is the entry less its last four characters, so "HLAKEB81 12 0" keeps a trailing space
  // and HX leaves nothing. Filler 1 is absent because a post refers to it; filler 5 is
  // unreferenced and printed whole.
  EXPECT_THAT(fb.logLines(),
              ElementsAre("ERROR: L2 references to a non-existant texture in the texture.bin (9)!",
                          "ERROR: L2 references to an unset texture in the texture.bin!", "unused: HFORR225; 0",
                          "unused: HLAKEB81 ; 2", "unused: ; 4", "unused: <not used>; 5"));
}

TEST(CheckL2TextureBin, ReportsTheLevelAgainstTheListAndReleasesTheGrids) {
  TempDir dir;
  // Level 2: 64 x 64 offset entries; entry 0 names segment B, all others
  // share segment A. A holds texture 0 everywhere; B holds 1, except its first
  // two posts: 20 (no such entry) and 3 (a filler entry).
  std::vector<uint8_t> level(2 * 2304, 0);
  // A segment is 256 posts of 9 bytes, 2304 in all, and a post begins with its texture id.
  for (int j = 0; j < 256; ++j) PutU32(&level[2304 + 9 * j], 1);
  PutU32(&level[2304], 20);
  PutU32(&level[2304 + 9], 3);
  WriteBytes(dir / "THEATER.L2", level);
  std::vector<uint8_t> offsets(4 * 64 * 64, 0);
  PutU32(&offsets[0], 2304);
  WriteBytes(dir / "THEATER.O2", offsets);
  // This gives 17 entries: tiles at 0 to 2, fillers at 3 to 15 and HFORR220 at 16. Filler 3 is not
  // listed as unused below, since segment B refers to it.
  WriteLines(dir / "texture.txt", Join({SetLines(3, "HLAKEB8"), SetLines(1, "HFORR22")}));

  TerrainTypes types;
  MeshState mesh;
  mesh.grid = TSrtmGrid(4, 4);
  mesh.GridWidth = mesh.GridHeight = 3;
  RecordingFeedback fb;
  CheckL2TextureBin(dir / "THEATER.L2", dir / "THEATER.O2", dir / "texture.txt", types, mesh, fb);

  std::vector<std::string> expected = {"ERROR: L2 references to a non-existant texture in the texture.bin (20)!",
                                       "ERROR: L2 references to an unset texture in the texture.bin!",
                                       "unused: HLAKEB82; 2"};
  for (int j = 4; j < 16; ++j) expected.push_back("unused: <not used>; " + std::to_string(j));
  expected.push_back("unused: HFORR220; 16");
  EXPECT_EQ(fb.logFrom(expected[0]), expected);
  EXPECT_THAT(fb.statuses(), ElementsAre("Loading terrain types..."));
  EXPECT_EQ(types.list.size(), 17u);
  EXPECT_TRUE(types.grid.empty());
  EXPECT_TRUE(mesh.grid.empty());
  EXPECT_EQ(mesh.GridWidth, 0);
}

}  // namespace
}  // namespace tessaret
