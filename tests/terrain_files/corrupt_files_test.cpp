// Corrupt and truncated inputs of the terrain-file readers: each must refuse
// with a FileError naming the file, allocate nothing out of proportion to the
// file, and leave the files and the state in use as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/recording_feedback.h"
#include "core/viewer_hooks.h"
#include "fixtures/memory_limit.h"
#include "fixtures/temp_dir.h"
#include "terrain_files/apply_record.h"
#include "terrain_files/level_files.h"
#include "terrain_files/mesh_files.h"
#include "terrain_files/raw_level1.h"
#include "terrain_files/texture_list.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::ChildOutcome;
using testing::ReadBytes;
using testing::RunWithMemoryLimit;
using testing::TempDir;
using testing::WriteBytes;

// Runs `load` in a memory-limited child and expects a FileError naming
// `file`; `unchanged` is checked in the child after the failure.
void ExpectFileErrorNaming(const std::function<void()>& load, const fs::path& file,
                           const std::function<bool()>& unchanged = {}) {
  // The child's outcome is the whole verdict: a load that returns normally ends as Returned and
  // fails the kind check below, so an accepted corrupt file cannot pass unnoticed.
  const ChildOutcome out = RunWithMemoryLimit([&] {
    try {
      load();
    } catch (const FileError&) {
      // Throwing a different exception type in place of the FileError makes the kind check fail,
      // and the message says why. The check runs only once the load has failed.
      if (unchanged && !unchanged()) throw std::logic_error("a failed read changed what was there");
      throw;
    }
  });
  EXPECT_EQ(out.kind, ChildOutcome::Kind::FileError) << testing::KindName(out.kind) << ": " << out.message;
  // The path must appear in the message exactly as spelled here, so callers pass the same path
  // that the reader was given or builds itself.
  EXPECT_NE(out.message.find(file.string()), std::string::npos) << out.message;
}

// The limit itself: without it the tests below could not see a huge allocation.
TEST(MemoryLimit, AnAllocationPastTheBudgetFailsInTheChild) {
  // 1 GiB must exceed the limit, while the 1 MiB vector below must still fit. Together they show
  // that the limit stops large allocations without failing ordinary ones.
  const ChildOutcome out = RunWithMemoryLimit([] { std::vector<uint8_t> big(uint64_t{1} << 30, 1); });
  EXPECT_EQ(out.kind, ChildOutcome::Kind::OutOfMemory) << testing::KindName(out.kind);
  EXPECT_EQ(RunWithMemoryLimit([] { std::vector<uint8_t> small(1 << 20, 1); }).kind, ChildOutcome::Kind::Returned);
}

// Packs the entries as an offset file holds them, four bytes each with no header, so a list of
// four gives 16 bytes.
std::vector<uint8_t> Offsets(const std::vector<uint32_t>& entries) {
  std::vector<uint8_t> bytes(4 * entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) PutU32(&bytes[4 * i], entries[i]);
  return bytes;
}

// --- level and offset files ---------------------------------------------------

// A level of 32 posts: four segments, stored in order.
constexpr int kN = 32;
// Being unsigned 32-bit, products such as 3 * kSeg + 8 go into the braced entry lists without a
// narrowing conversion.
constexpr uint32_t kSeg = kSegmentBytes;

// One level and offset file pair, with what is wrong about it. The two flags for a folder and a
// missing file override the byte vectors, since an empty vector alone means an empty file.
struct LevelCase {
  std::string name;
  std::vector<uint8_t> level;    // empty vector with `levelFolder` for a folder
  std::vector<uint8_t> offsets;
  bool levelFolder = false;
  bool offsetMissing = false;
  bool blameOffsets = false;     // the error names the offset file, else the level file
};

std::vector<LevelCase> LevelCases() {
  const std::vector<uint8_t> level(4 * kSeg, 0x11), good = Offsets({0, kSeg, 2 * kSeg, 3 * kSeg});
  // n must not exceed the size of the vector. Each cut is a copy, so the intact level and offsets
  // stay usable for the other cases.
  auto cut = [&](std::size_t n) { return std::vector<uint8_t>(level.begin(), level.begin() + n); };
  auto offsetsCut = [&](std::size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
  // Each case damages one thing. Entry 4 * kSeg starts exactly at the end of the level, and 3 *
  // kSeg + 8 leaves only kSeg - 8 bytes for its segment. Fourteen offset bytes are three entries
  // and half of the fourth. The five zero entries all point at a valid segment, so only their
  // number is wrong.
  return {
      {"empty level file", {}, good},
      {"level cut inside the first record", cut(5), good},
      {"level cut inside the first segment", cut(1000), good},
      // Readers read only the fields they use, so the cut must reach the
      // texture id of the last record.
      {"level cut inside the last texture id", cut(4 * kSeg - 6), good},
      {"offset entry past the end", level, Offsets({0, kSeg, 2 * kSeg, 4 * kSeg})},
      {"offset entry 8 bytes too far", level, Offsets({0, kSeg, 2 * kSeg, 3 * kSeg + 8})},
      {"offset entry 0xFFFFFFFF", level, Offsets({0, 0xFFFFFFFFu, 0, 0})},
      {"last offset entry partial", level, offsetsCut(14), false, false, true},
      {"more entries than the level has", level, Offsets({0, 0, 0, 0, 0}), false, false, true},
      {"level file is a folder", {}, good, true},
      {"offset file missing", level, {}, false, true, true},
  };
}


TEST(CorruptLevelFiles, EveryReaderAndTheWriterRefuseAndChangeNothing) {
  // The wrappers give four different signatures one shape. ReadLevelElevations gets no offset
  // path, yet must name the offset file when that one is at fault, so it has to derive it from the
  // level.
  const std::vector<std::pair<std::string, std::function<void(const fs::path&, const fs::path&, Feedback&)>>> users =
      {
          {"ReadLevelElevations", [](const fs::path& l, const fs::path&, Feedback& fb) { ReadLevelElevations(l, 2, kN, fb); }},
          {"ReadLevelTextures (fixed size)",
           [](const fs::path& l, const fs::path& o, Feedback& fb) { ReadLevelTextures(l, o, kN, fb); }},
          {"ReadLevelTextures (Apply)",
           [](const fs::path& l, const fs::path& o, Feedback& fb) {
             TTextureGrid g(kN, kN);
             ReadLevelTextures(l, o, kN, g, fb);
           }},
          {"WriteLevel",
           [](const fs::path& l, const fs::path& o, Feedback& fb) {
             // The grid holds 5 while the level file is filled with 0x11, so elevations written
             // before the refusal would show up in the byte comparison.
             WriteLevel(l, o, TSrtmGrid(kN, kN, 5), kN, false, fb);
           }},
      };
  for (const LevelCase& c : LevelCases()) {
    for (const auto& [userName, use] : users) {
      // The entry-count check belongs to the whole-level readers; the Apply
      // texture reader and the writer take the first S x S entries only.
      const bool extraEntriesRefused = userName == "ReadLevelElevations" || userName == "ReadLevelTextures (fixed size)";
      // The match is by text: renaming this case or one of the two readers above without changing
      // the strings here would alter which pairs run.
      if (c.name == "more entries than the level has" && !extraEntriesRefused) continue;
      SCOPED_TRACE(c.name + " / " + userName);
      // A new folder for each pair keeps what one user did to its files from reaching the next.
      TempDir dir;
      // The names must stay a matching pair for level 2, because the elevation reader is told only
      // the level path and the number 2.
      const fs::path level = dir / "THEATER.L2", offsets = dir / "THEATER.O2";
      if (c.levelFolder)
        fs::create_directories(level);
      else
        WriteBytes(level, c.level);
      if (!c.offsetMissing) WriteBytes(offsets, c.offsets);
      RecordingFeedback fb;
      // A folder has no bytes to compare, so the test for it comes first and skips ReadBytes.
      ExpectFileErrorNaming([&] { use(level, offsets, fb); }, c.blameOffsets ? offsets : level,
                            [&] { return c.levelFolder || ReadBytes(level) == c.level; });
    }
  }
}

// --- 250 m mesh files ---------------------------------------------------------

std::vector<uint8_t> MeshHeaderBytes(int32_t w, int32_t h, std::size_t bodyBytes) {
  // The fields take 4 + 4 + 8 + 8 + 4 + 4 = 32 bytes, which is why a cut at 31 is one byte short
  // and a cut at 4 ends right after the width.
  ByteWriter out;
  out.i32(w);
  out.i32(h);
  out.f64(1.5);
  out.f64(2.5);
  out.i32(3);
  out.i32(4);
  std::vector<uint8_t> bytes = out.bytes();
  // The body length is independent of w and h, which lets a header claim far more posts than the
  // file holds.
  bytes.resize(bytes.size() + bodyBytes, 0x01);
  return bytes;
}

struct MeshCase {
  std::string name;
  std::vector<uint8_t> bytes;
  bool folder = false;
  bool missing = false;
};

TEST(CorruptMeshFiles, LoadersRefuseBeforeAllocatingAndKeepTheMesh) {
  const std::vector<uint8_t> header = MeshHeaderBytes(4, 4, 32);
  // The large sizes aim at overflow: 65536 x 65536 is 2^32, which wraps to 0 in 32 bits, and 46341
  // x 46341 is 2147488281, just above the signed maximum of 2147483647.
  const std::vector<MeshCase> cases = {
      {"empty file", {}},
      {"header cut after the width", std::vector<uint8_t>(header.begin(), header.begin() + 4)},
      {"header one byte short", std::vector<uint8_t>(header.begin(), header.begin() + 31)},
      {"negative width", MeshHeaderBytes(-1, 4, 32)},
      {"negative height", MeshHeaderBytes(4, -2147483647 - 1, 32)},
      {"width 2^31 - 1", MeshHeaderBytes(2147483647, 1, 32)},
      {"65536 x 65536 posts in 8 bytes", MeshHeaderBytes(65536, 65536, 8)},
      {"46341 x 46341 (product past 32 bits)", MeshHeaderBytes(46341, 46341, 64)},
      {"1000 x 1000 posts in 1000 bytes", MeshHeaderBytes(1000, 1000, 1000)},
      {"a folder in place of the file", {}, true},
      {"no file", {}, false, true},
  };
  using Loader = std::function<void(MeshState&, const Paths&, ViewerHooks&, Feedback&)>;
  // Each loader is paired with the file it opens. The 4096 in SelectionFile must equal the size
  // passed to LoadSelection, or the damaged file would not be the one read.
  const std::vector<std::pair<std::string, Loader>> loaders = {
      {kTheater250File,
       [](MeshState& m, const Paths& p, ViewerHooks& v, Feedback& fb) { LoadProjected(m, {}, p, v, fb); }},
      {kTheater250File,
       [](MeshState& m, const Paths& p, ViewerHooks& v, Feedback& fb) { LoadMesh250(m, {}, p, v, fb); }},
      {SelectionFile(4096),
       [](MeshState& m, const Paths& p, ViewerHooks& v, Feedback& fb) { LoadSelection(m, 4096, {}, p, v, fb); }},
  };
  for (const MeshCase& c : cases)
    for (const auto& [file, load] : loaders) {
      SCOPED_TRACE(c.name + " / " + file);
      TempDir dir;
      Paths paths;
      // The trailing slash is needed because file names are appended by plain string
      // concatenation.
      paths.ExeDir = dir.path().string() + "/";
      const fs::path path = paths.native(paths.ExeDir + file);
      fs::create_directories(path.parent_path());
      if (c.folder)
        fs::create_directories(path);
      else if (!c.missing)
        WriteBytes(path, c.bytes);
      MeshState mesh;
      // A 3 x 3 grid of nines matches no header among the cases, so a size or post taken over from
      // a file is noticed. GridWidth and GridHeight are set and checked separately from the grid's
      // own size.
      mesh.grid.resize(3, 3, 9);
      mesh.GridWidth = mesh.GridHeight = 3;
      RecordingFeedback fb;
      ViewerHooks viewer;
      ExpectFileErrorNaming([&] { load(mesh, paths, viewer, fb); }, path, [&] {
        return mesh.grid.width() == 3 && mesh.grid[2][2] == 9 && mesh.GridWidth == 3 && mesh.GridHeight == 3;
      });
    }
}

TEST(CorruptMeshFiles, InterpolatedFileFarShorterThanItsSizeIsRefused) {
  // The last size is 819200 bytes, so the refusal must cover a file with plenty of data, not only
  // an empty or tiny one. The braces give all three values one type, which the loop over a braced
  // list requires.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{2 * 4096 * 100}}) {
    SCOPED_TRACE(size);
    TempDir dir;
    Paths paths;
    paths.ExeDir = dir.path().string() + "/";
    const fs::path path = paths.native(paths.ExeDir + InterpolatedFile(4096));
    fs::create_directories(path.parent_path());
    WriteBytes(path, std::vector<uint8_t>(size, 0x02));
    // The mesh starts with an empty grid, and the check after the failure relies on that to see a
    // grid sized too early.
    MeshState mesh;
    RecordingFeedback fb;
    ViewerHooks viewer;
    ExpectFileErrorNaming([&] { LoadInterpolated(mesh, 4096, paths, viewer, fb); }, path,
                          [&] { return mesh.grid.empty(); });
  }
}

// --- texture.bin ---------------------------------------------------------------

// texture.bin of one set with two tiles: one with an area and a line, one
// with nothing.
std::vector<uint8_t> SmallTextureBin() {
  // The layout fixes the positions that the test below patches: set count at 0, tile count of the
  // set at 8, first tile at 13. Its 20-byte name puts the area count at 33 and the line count at
  // 37.
  ByteWriter w;
  w.u32(1);  // sets
  w.u32(2);  // tiles
  w.u32(2);  // tiles of set 0
  w.u8(3);  // terrain type
  auto tile = [&](const std::string& name, uint32_t areas, uint32_t lines) {
    // The name field is 20 bytes padded with zeros. A longer name would be copied past the end of
    // the vector.
    std::vector<uint8_t> n(20, 0);
    std::copy(name.begin(), name.end(), n.begin());
    w.raw(n);
    w.u32(areas);
    w.u32(lines);
    for (uint32_t a = 0; a < areas; ++a) {
      w.u32(1);
      for (int f = 0; f < 3; ++f) w.f32(1.5f);
    }
    for (uint32_t l = 0; l < lines; ++l) {
      w.u32(2);
      for (int f = 0; f < 5; ++f) w.f32(-0.25f);
    }
  };
  // This tile takes 28 + 16 + 24 = 68 bytes and the next one 28, so the whole file is 13 + 68 + 28
  // = 109 bytes.
  tile("H0001.dds", 1, 1);
  tile("H0002.dds", 0, 0);
  return w.bytes();
}

TEST(CorruptTextureBin, EveryCutAndHugeCountFailsAndKeepsTheTextFile) {
  const std::vector<uint8_t> good = SmallTextureBin();
  std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
  // The bound leaves out the full length, since the uncut file is valid. Cuts at 0 to 108
  // therefore reach every field, including the middle of counts and names.
  for (std::size_t n = 0; n < good.size(); ++n)
    cases.push_back({"cut at byte " + std::to_string(n), std::vector<uint8_t>(good.begin(), good.begin() + n)});
  // Patches a copy, so each case has a single wrong count and is otherwise the good file.
  auto withU32 = [&](std::size_t at, uint32_t v) {
    std::vector<uint8_t> b = good;
    PutU32(&b[at], v);
    return b;
  };
  cases.push_back({"set count 0xFFFFFFFF", withU32(0, 0xFFFFFFFFu)});
  cases.push_back({"tile count of the set 0xFFFFFFFF", withU32(8, 0xFFFFFFFFu)});
  cases.push_back({"area count 0x7FFFFFFF", withU32(13 + 20, 0x7FFFFFFFu)});
  cases.push_back({"line count 0xFFFFFFFF", withU32(13 + 24, 0xFFFFFFFFu)});

  TempDir dir;
  const fs::path bin = dir / "texture.bin", text = dir / "texture.txt";
  WriteBytes(bin, good);
  // This must come before the damaged cases: it creates the text file whose bytes each later
  // failure has to leave alone.
  TextureBinToText(bin, text);  // the good file converts
  const std::vector<uint8_t> before = ReadBytes(text);
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    WriteBytes(bin, bytes);
    ExpectFileErrorNaming([&] { TextureBinToText(bin, text); }, bin, [&] { return ReadBytes(text) == before; });
  }
  // The file has to go first, because a folder cannot be created where a regular file of that name
  // exists.
  fs::remove(bin);
  fs::create_directories(bin);
  ExpectFileErrorNaming([&] { TextureBinToText(bin, text); }, bin, [&] { return ReadBytes(text) == before; });
}

TEST(CorruptTextureBin, UnreadableTextFormKeepsThePreviousList) {
  TempDir dir;
  // A folder in place of the list makes it unreadable whatever the user's permissions are.
  fs::create_directories(dir / "texture.txt");
  TerrainTypes types;
  // The list starts with one entry so that a reader clearing it before opening the file is caught.
  types.list = {"H0001.dds"};
  RecordingFeedback fb;
  ExpectFileErrorNaming([&] { LoadTextureList(types, dir / "texture.txt", fb); }, dir / "texture.txt",
                        [&] { return types.list == std::vector<std::string>{"H0001.dds"}; });
}

// --- level-1 raw import -----------------------------------------------------------

TEST(CorruptRawLevel1, RawFileOfAnotherSizeChangesNoLevelFile) {
  TempDir dir;
  Paths paths;
  paths.ExeDir = dir.path().string() + "/";
  // One segment with its single offset 0 forms a consistent pair, leaving the raw file's size as
  // the reason to refuse.
  const std::vector<uint8_t> level(kSeg, 0x33), offsets = Offsets({0});
  WriteBytes(dir / "THEATER.L1", level);
  WriteBytes(dir / "THEATER.O1", offsets);
  // Covers an empty file and both sides of the exact size, one byte short and two bytes over, so a
  // mere minimum-size check would not pass.
  for (const uint64_t size : {uint64_t{0}, kRawL1Bytes - 1, kRawL1Bytes + 2}) {
    SCOPED_TRACE(size);
    WriteBytes(dir / "raw.bin", std::vector<uint8_t>(size, 0));
    MeshState mesh;
    RecordingFeedback fb;
    ExpectFileErrorNaming([&] { LoadRawL1File(paths.ExeDir + "raw.bin", mesh, paths, fb); }, dir / "raw.bin",
                          [&] { return ReadBytes(dir / "THEATER.L1") == level; });
  }
}

// --- the record of an Apply's switches --------------------------------------

TEST(CorruptApplyRecord, EveryBadRecordIsRefusedNamingTheFile) {
  const std::string good = "[switches]\r\ntexfix=true\r\nflatwater=true\r\nignoresharedsegments=false\r\n";
  struct Case {
    std::string name, text;
    bool folder = false, link = false;
  };
  // The oversized record starts with a valid one, so only its length can condemn it. The binary
  // text needs an explicit length because it begins with a zero byte; nine bytes end it inside the
  // section name, after "[switc".
  const std::vector<Case> cases = {
      {"a key missing", "[switches]\ntexfix=true\nflatwater=true\n"},
      {"no section", "texfix=true\nflatwater=true\nignoresharedsegments=false\n"},
      {"a value that is no truth value", "[switches]\ntexfix=1\nflatwater=true\nignoresharedsegments=false\n"},
      {"binary bytes", std::string("\0\xff\x01[switches]\0", 9)},
      {"larger than a record", good + std::string(kApplyRecordMaxBytes, ';')},
      {"a folder of the name", "", true},
      {"a link of the name", "", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir / kApplyRecordFile;
    if (c.folder) fs::create_directory(file);
    else if (c.link) {
      // The link leads to a valid record, so the refusal has to come from the link itself and not
      // from the contents.
      WriteBytes(dir / "elsewhere.ini", std::vector<uint8_t>(good.begin(), good.end()));
      fs::create_symlink(dir / "elsewhere.ini", file);
    } else WriteBytes(file, std::vector<uint8_t>(c.text.begin(), c.text.end()));
    // The reader is given only the folder, yet its error must name the record file inside it.
    ExpectFileErrorNaming([&] { ReadApplyRecord(dir.path()); }, file);
  }
}

}  // namespace
}  // namespace tessaret
