// Damaged inputs of Apply on a small installation: the installer mesh, the
// objective class data and the objective records. Every case ends in a
// FileError naming the file, or in the run's own message and SilentAbort,
// inside a small memory budget, with every level file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/recording_feedback.h"
#include "fixtures/memory_limit.h"
#include "integration/block_ramps.h"
#include "integration/integrate.h"
#include "integration/objective_data.h"
#include "integration/objective_relocation.h"
#include "integration/small_theater.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::ChildOutcome;
using testing::ReadBytes;
using testing::SmallTheater;
using testing::WriteBytes;

using Bytes = std::vector<uint8_t>;

Bytes Cut(Bytes b, std::size_t n) {
  b.resize(std::min(n, b.size()));
  return b;
}

Bytes MeshHeader(uint32_t n0, std::size_t bodyBytes) {
  Bytes b(8 + bodyBytes, 0x10);
  PutU32(&b[0], 0);
  PutU32(&b[4], n0);
  return b;
}

struct Case {
  std::string name;
  std::function<fs::path(const SmallTheater&)> spoil;  // returns the file the error must name
  ChildOutcome::Kind kind = ChildOutcome::Kind::FileError;
};

// Runs Apply's integration in a memory-limited child. A failure that is a
// SilentAbort counts as UsageError (the run showed its own message first);
// the level files are checked in the child after any failure.
ChildOutcome RunSpoiled(const SmallTheater& th) {
  // 1 GB leaves room for the worker threads of the level writer; the damaged
  // meshes below claim 8 GB and more.
  constexpr uint64_t kBudget = uint64_t{1} << 30;
  return testing::RunWithMemoryLimit([&] {
    RunOptions options;
    options.noWait = true;
    options.TexFix = true;
    MeshState mesh;
    TerrainTypes types;
    ObjectiveClassData objectives;
    RecordingFeedback fb;
    IntegrateContext ctx{th.paths, options, mesh, types, objectives, NumberFormat{}, fb, 12};
    auto levelsKept = [&] {
      for (int k = 0; k < 6; ++k)
        if (ReadBytes(th.levelPath(k)) != th.levels[k]) throw std::logic_error("level " + std::to_string(k) + " changed");
    };
    try {
      Integrate(ctx);
    } catch (const SilentAbort&) {
      levelsKept();
      std::string all;
      for (const std::string& m : fb.messages()) all += m + "\n";
      throw UsageError(all);
    } catch (const FileError&) {
      levelsKept();
      throw;
    }
  }, kBudget);
}

TEST(CorruptInstallation, DamagedInstallerMeshChangesNoLevel) {
  const std::vector<Case> cases = {
      {"empty mesh", [](const SmallTheater& th) { WriteBytes(th.meshPath(), {}); return th.meshPath(); }},
      {"mesh cut inside its header",
       [](const SmallTheater& th) { WriteBytes(th.meshPath(), Cut(ReadBytes(th.meshPath()), 7)); return th.meshPath(); }},
      {"mesh cut inside a value",
       [](const SmallTheater& th) {
         WriteBytes(th.meshPath(), Cut(ReadBytes(th.meshPath()), 8 + 2 * 512 * 200 + 1));
         return th.meshPath();
       }},
      {"side 0", [](const SmallTheater& th) { WriteBytes(th.meshPath(), MeshHeader(0, 64)); return th.meshPath(); },
       ChildOutcome::Kind::UsageError},
      {"side 2^31", [](const SmallTheater& th) { WriteBytes(th.meshPath(), MeshHeader(0x80000000u, 64)); return th.meshPath(); },
       ChildOutcome::Kind::UsageError},
      {"side 0xFFFFFE00",
       [](const SmallTheater& th) { WriteBytes(th.meshPath(), MeshHeader(0xFFFFFE00u, 1024)); return th.meshPath(); },
       ChildOutcome::Kind::UsageError},
      {"side 65536, a few rows",
       [](const SmallTheater& th) { WriteBytes(th.meshPath(), MeshHeader(65536, 2 * 65536 * 3)); return th.meshPath(); },
       ChildOutcome::Kind::UsageError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallTheater th;
    const fs::path named = c.spoil(th);
    const ChildOutcome out = RunSpoiled(th);
    EXPECT_EQ(out.kind, c.kind) << testing::KindName(out.kind) << ": " << out.message;
    // Errors name files as the program knows them (Windows-style below ExeDir).
    EXPECT_NE(out.message.find(c.kind == ChildOutcome::Kind::FileError ? named.filename().string()
                                                                        : "Nothing has been changed."),
              std::string::npos)
        << out.message;
  }
}

TEST(CorruptInstallation, DamagedObjectiveFilesChangeNoLevel) {
  auto objectives = [](const SmallTheater& th, const std::string& name) { return th.exeDir() / "objectives" / name; };
  auto cutTo = [&](const std::string& name, std::size_t n) {
    return [=](const SmallTheater& th) {
      const fs::path p = objectives(th, name);
      WriteBytes(p, Cut(ReadBytes(p), n));
      return p;
    };
  };
  auto spoil = [&](const std::string& name, std::function<void(Bytes&)> change) {
    return [=](const SmallTheater& th) {
      const fs::path p = objectives(th, name);
      Bytes b = ReadBytes(p);
      change(b);
      WriteBytes(p, b);
      return p;
    };
  };
  const std::vector<Case> cases = {
      {"class file cut inside a record", cutTo("falcon4.ocd", 2 + 54 + 20)},
      {"class file a folder",
       [&](const SmallTheater& th) {
         const fs::path p = objectives(th, "falcon4.ocd");
         fs::remove(p);
         fs::create_directories(p);
         return p;
       }},
      {"feature file missing",
       [&](const SmallTheater& th) {
         const fs::path p = objectives(th, "falcon4.fed");
         fs::remove(p);
         return p;
       }},
      {"location file cut inside a record", cutTo("objectives.xy", 10)},
      {"region file cut inside a record",
       [&](const SmallTheater& th) {
         const fs::path p = objectives(th, "objectives.regions");
         Bytes b = ReadBytes(p);
         WriteBytes(p, Cut(b, b.size() - 3));
         return p;
       }},
      {"texture.bin with a huge tile count",
       spoil("texture.bin", [](Bytes& b) { PutU32(&b[4], 0xFFFFFFF0u); PutU32(&b[8], 0xFFFFFFF0u); })},
      {"texture.bin cut short", cutTo("texture.bin", 40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallTheater th;
    const fs::path named = c.spoil(th);
    const ChildOutcome out = RunSpoiled(th);
    EXPECT_EQ(out.kind, c.kind) << testing::KindName(out.kind) << ": " << out.message;
    EXPECT_NE(out.message.find(named.filename().string()), std::string::npos) << out.message;
  }
}

// The body reader on its own, without Integrate's checks before it: a side
// of 0 or one that the bytes cannot hold is refused before the grid is made.
TEST(CorruptInstallerMesh, BodyReaderRefusesASideTheBytesCannotHold) {
  for (const uint32_t n0 : {0u, 0x80000000u, 65536u}) {
    SCOPED_TRACE(n0);
    const Bytes bytes = MeshHeader(n0, 64);
    const ChildOutcome out = testing::RunWithMemoryLimit([&] {
      RecordingFeedback fb;
      ReadInstallerMeshBody(bytes, n0, "terrain.dat", fb);
    });
    EXPECT_EQ(out.kind, ChildOutcome::Kind::FileError) << testing::KindName(out.kind) << ": " << out.message;
  }
}

// Objective records far outside the theater: their footprints wrap in
// 16-bit arithmetic and come out inverted. They must change nothing outside
// the grid (and here, with the whole footprint outside, nothing at all).
TEST(CorruptObjectiveRecords, FootprintsThatWrapAroundAreNotRamped) {
  constexpr int n = 64;
  ObjectiveClassData data;
  RecordingFeedback fb;
  Bytes ocd(2 + kClassRecordSize, 0);  // class id 0: one feature at offset 0
  ParseClassFile(ocd, "falcon4.ocd", data, fb);
  data.featureBytes.assign(2 + kFeatureRecordSize, 0);
  EXPECT_FALSE(RampsFit({32760, 10, -32760, 20}, n));
  EXPECT_FALSE(RampsFit({10, 32760, 20, -32760}, n));
  // x = 8191 km puts the post at 32764, and the footprint's end wraps to a
  // negative column; y = 16384 km wraps the same way in the other direction.
  for (const auto& [x, y] : std::vector<std::pair<uint16_t, uint16_t>>{{8191, 5}, {5, 16384}, {8191, 16384}}) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    const ChildOutcome out = testing::RunWithMemoryLimit([&] {
      TSrtmGrid g(n, n, 50);
      SettleObjective(g, data, ObjectivePostX(x), ObjectivePostY(y, n), 100, n, fb);
      for (int16_t v : g.values())
        if (v != 50) throw std::logic_error("a post inside the grid changed");
    });
    EXPECT_EQ(out.kind, ChildOutcome::Kind::Returned) << testing::KindName(out.kind) << ": " << out.message;
  }
}

// Class data whose counts and indices point outside the tables: the lookups
// report the problem instead of reading outside them.
TEST(CorruptClassData, RecordsPointingOutsideTheTablesAreReportedNotRead) {
  auto classFile = [](int16_t id, uint16_t count, int16_t first) {
    Bytes b(2 + kClassRecordSize, 0);
    PutU16(&b[2], uint16_t(id));
    PutU16(&b[2 + 50], count);
    PutU16(&b[2 + 52], uint16_t(first));
    return b;
  };
  struct Row {
    std::string name;
    Bytes ocd;
    std::size_t featureRecords;
    uint16_t classField;
  };
  const std::vector<Row> rows = {
      {"negative first feature", classFile(7, 1, -5), 4, 107},
      {"features past the feature file", classFile(7, 200, 2), 4, 107},
      {"first feature far past the file", classFile(7, 1, 32767), 4, 107},
      {"class id 32767", classFile(32767, 1, 0), 1, 65535},
      {"class field below 100", classFile(7, 1, 0), 4, 99},
      {"class id past the tables", classFile(7, 1, 0), 4, 100 + 32767 + 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ObjectiveClassData data;
    RecordingFeedback fb;
    ParseClassFile(r.ocd, "falcon4.ocd", data, fb);
    data.featureBytes.assign(2 + kFeatureRecordSize * r.featureRecords, 0);
    if (r.name == "class id 32767") {
      EXPECT_EQ(data.firstFeature.size(), 32768u);
      EXPECT_EQ(ClassDataProblem(data, uint16_t(32767 + 100)), std::nullopt);
      continue;
    }
    EXPECT_NE(ClassDataProblem(data, r.classField), std::nullopt);
  }
}

}  // namespace
}  // namespace tessaret
