// Damaged inputs of the objective tools and builders: the objective lists,
// the class data behind them, the game's object files, the objective files
// whose tiles are marked, the class-data lists, the theater and the class
// table. Every case ends in a clear error that names the file (and the line
// of a list) and leaves every output as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/recording_feedback.h"
#include "objectives/builder_fixture.h"
#include "objectives/city_builder.h"
#include "objectives/ct_records.h"
#include "objectives/objective_lists.h"
#include "objectives/objective_regions.h"
#include "objectives/objective_tiles.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// Runs the call and returns the text of a FileError or ConversionError. Without an error it
// returns a text that no expected message is part of, so the caller's search fails; other
// exceptions pass through and fail the test.
std::string Message(const std::function<void()>& run) {
  try {
    run();
  } catch (const FileError& e) {
    return e.what();
  } catch (const ConversionError& e) {
    return e.what();
  }
  return "(no error)";
}

struct ListCase {
  std::string name;
  std::vector<uint8_t> ocd, fed;  // empty ocd: the class file is missing
  std::string list;               // the clean list
  std::string expected;           // in the error
};

// Each case has its own directory, and one damaged or missing input is enough to stop the run.
TEST(CorruptObjectiveLists, ParseCsvNamesTheFileAndLineAndWritesNothing) {
  ClassFiles good;
  good.addClass(0, 1, static_cast<int16_t>(good.addFeature({0, 0})));
  const std::string ok = "A, Village, 1, 2, 100, 10, 10, 0\r\n";
  // The file has 2 + 54 = 56 bytes; without the last one, record 0 keeps 53 of its 54 bytes.
  std::vector<uint8_t> cutOcd = good.ocd;
  cutOcd.pop_back();
  ClassFiles far = good;
  far.addClass(1, 3, 0);  // features 0 … 2 of a file of one
  // The NaN feature is appended as feature 1 and belongs to class id 2, which the list reaches
  // through class field 102.
  ClassFiles nan = good;
  nan.addClass(2, 1, static_cast<int16_t>(nan.addFeature({NAN, 0})));
  const std::vector<ListCase> cases = {
      {"too few fields", good.ocd, good.fed, ok + "B, Village, 1, 2, 100, 10\r\n",
       "cleanobjlist.csv, line 2 \"B, Village, 1, 2, 100, 10\": the line has 6 fields"},
      {"empty line", good.ocd, good.fed, ok + "\r\n" + ok, "cleanobjlist.csv, line 2 \"\": the line has 1 fields"},
      {"not a number", good.ocd, good.fed, "A, Village, 1, 2, 100, ten, 10, 0\r\n",
       "line 1 \"A, Village, 1, 2, 100, ten, 10, 0\": 'ten' is not a valid integer value"},
      {"bytes of another file", good.ocd, good.fed, std::string("\x01\x00,\xff,\x80", 6) + "\r\n",
       "line 1"},
      {"class below 100", good.ocd, good.fed, "A, Village, 1, 2, 7, 10, 10, 0\r\n", "class field 7 is below 100"},
      {"class beyond the tables", good.ocd, good.fed, "A, Village, 1, 2, 6000, 10, 10, 0\r\n",
       "class id 5900 is beyond the class tables"},
      {"features beyond the feature file", far.ocd, far.fed, "A, Village, 1, 2, 101, 10, 10, 0\r\n",
       "the features of class id 1 lie beyond the feature file"},
      {"offset not a number", nan.ocd, nan.fed, "A, Village, 1, 2, 102, 10, 10, 0\r\n",
       "feature 1 of class id 2 has an unusable offset"},
      {"class file cut", cutOcd, good.fed, ok, "falcon4.ocd\": class record 0 is cut short"},
      {"class file missing", {}, good.fed, ok, "falcon4.ocd"},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Paths paths;
    paths.ExeDir = dir.path().string() + "/";
    const auto at = [&](const std::string& name) { return paths.native(paths.ExeDir + name); };
    // An empty ocd stands for a missing file, so nothing is written for it, not even an empty one.
    if (!c.ocd.empty()) WriteBytes(at("objectives\\falcon4.ocd"), c.ocd);
    WriteBytes(at("objectives\\falcon4.fed"), c.fed);
    WriteText(at(kCleanList), c.list);
    // Contents left from an earlier run. Finding the same bytes after the failure shows that
    // neither output was emptied, replaced or appended to.
    const std::vector<uint8_t> location(7, 1), regions(7, 0xFF);
    WriteBytes(at(kParsedLocationFile), location);
    WriteBytes(at(kRegionAppendFile), regions);
    ObjectiveClassData data;
    RecordingFeedback fb;
    const std::string what = Message([&] { BuildObjectiveFiles(paths, data, fb); });
    EXPECT_NE(what.find(c.expected), std::string::npos) << what;
    EXPECT_EQ(ReadBytes(at(kParsedLocationFile)), location);
    EXPECT_EQ(ReadBytes(at(kRegionAppendFile)), regions);
  }
}

TEST(CorruptBuilderInputs, MarkingRefusesCutFilesAndFeaturesBeyondTheFile) {
  struct Row {
    std::string name;
    std::function<void(BuilderTheater&)> spoil;
    std::string expected;
  };
  // The damage is done to the records in memory and reaches the files through write(). Sizes
  // follow from the valid record already there: 7 + 3 = 10 and 7 + 1 = 8 bytes. With one feature
  // in the file, a class that wants three from index 0 fails at feature 1. The value 3e38 is a
  // finite float, but it is refused just like NaN.
  const std::vector<Row> rows = {
      {"location file cut", [](BuilderTheater& th) { th.locations.push_back({1, 2, 3}); },
       "of-objectives.xy\": its size 10 is not a multiple of 7 bytes"},
      {"region file cut", [](BuilderTheater& th) { th.regions.push_back({1}); },
       "of-objectives.regions\": its size 8 is not a multiple of 7 bytes"},
      {"class record cut", [](BuilderTheater& th) { th.gameClasses.ocd.pop_back(); },
       "FALCON4TREE.OCD\": class record 0 is cut short"},
      {"feature beyond the file", [](BuilderTheater& th) { th.gameClasses.addClass(7, 3, 0); },
       "FALCON4TREE.FED\": feature 1 of class id 7 lies beyond the end of the file"},
      {"negative feature index", [](BuilderTheater& th) { th.gameClasses.addClass(7, 1, -2); },
       "feature -2 of class id 7 lies beyond the end of the file"},
      {"offset not a number",
       [](BuilderTheater& th) { th.gameClasses.addClass(7, 1, static_cast<int16_t>(th.gameClasses.addFeature({NAN, 0}))); },
       "feature 1 has an offset that is not a usable number"},
      {"offset beyond any theater",
       [](BuilderTheater& th) { th.gameClasses.addClass(7, 1, static_cast<int16_t>(th.gameClasses.addFeature({0, 3e38f}))); },
       "feature 1 has an offset that is not a usable number"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    BuilderTheater th;
    th.gameClasses.addClass(0, 1, static_cast<int16_t>(th.gameClasses.addFeature({0, 0})));
    // Class field 107 leads to class id 7, which the last four rows add with bad feature data; the
    // region record uses the sound class id 0.
    th.locations = {ObjectiveBytes(3, 3, 107, 0)};
    th.regions = {ObjectiveBytes(3, 3, 100, 0)};
    r.spoil(th);
    th.write();
    TCityGrid city(kBuilderSide, kBuilderSide, 0);
    // Marking is called directly, without the rest of a city run, so the error comes from reading
    // the objective and class files.
    const std::string what = Message([&] { MarkObjectiveTiles(th.paths, city, th.fb); });
    EXPECT_NE(what.find(r.expected), std::string::npos) << what;
  }
}

TEST(CorruptBuilderInputs, CityRunSavesNoListOnADamagedTheater) {
  struct Row {
    std::string name;
    std::function<void(BuilderTheater&)> spoil;  // after the files are written
    std::string expected;
  };
  // These rows damage or delete finished files, so spoil runs after write(), unlike in the marking
  // test above.
  const std::vector<Row> rows = {
      {"level 2 cut inside a segment",
       [](BuilderTheater& th) {
         const auto p = th.paths.native(th.paths.TerrainDir + "THEATER.L2");
         auto b = ReadBytes(p);
         // Takes 100 bytes off the end, so the segment stored last is incomplete while its offset
         // still points into the file.
         b.resize(b.size() - 100);
         WriteBytes(p, b);
       },
       "THEATER.L2"},
      {"offset file of another level size",
       [](BuilderTheater& th) {
         const auto p = th.paths.native(th.paths.TerrainDir + "THEATER.O2");
         auto b = ReadBytes(p);
         // Four times the entries means twice as many segments along each side. The added entries
         // are 0, an offset that does exist, so it is the size of the file that gives the mismatch
         // away.
         b.resize(b.size() * 4, 0);
         WriteBytes(p, b);
       },
       "THEATER.O2"},
      {"tile list missing", [](BuilderTheater& th) { fs::remove(th.paths.native(th.paths.ExeDir + "terrain\\korea.bid")); },
       "korea.bid"},
      {"game class file missing",
       [](BuilderTheater& th) { fs::remove(th.paths.native(th.paths.F4Dir + kGameClassFile)); }, "FALCON4TREE.OCD"},
      {"source list missing",
       [](BuilderTheater& th) { fs::remove(th.objectivesFile("Falcon4_FED_src.csv")); }, "Falcon4_FED_src.csv"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    BuilderTheater th;
    th.gameClasses.addClass(0, 1, static_cast<int16_t>(th.gameClasses.addFeature({0, 0})));
    // Gives the run a city tile, so that without the damage there would be an objective to save
    // and a pool entry to add.
    th.textures[12][678] = kCity83A;
    th.write();
    r.spoil(th);
    auto s = th.session();
    const std::string what = Message([&] { BuildCities(s, CityRun::Cities, th.fb); });
    EXPECT_NE(what.find(r.expected), std::string::npos) << what;
    // Several of these failures concern one input only, yet none of the four lists may appear, not
    // even those whose own sources are intact.
    for (const char* out : {"Falcon4_OCD.csv", "Falcon4_FED.csv", "Falcon4_CT.csv", "tacedit_cities.csv"})
      EXPECT_FALSE(fs::exists(th.objectivesFile(out))) << out;
    EXPECT_TRUE(th.pools.variety.empty());
  }
}

TEST(CorruptClassTable, CutFilesAreRefused) {
  // A record has 81 bytes. The third row holds the header, one full record and 80 bytes of the
  // next; the fourth has a single byte of record 0. The header reads 0 in both, yet a cut record
  // is reported, so the check goes by the bytes present and not by the header.
  const std::vector<std::pair<std::vector<uint8_t>, std::string>> rows = {
      {{}, "the file ends inside its 2-byte header"},
      {{7}, "the file ends inside its 2-byte header"},
      {std::vector<uint8_t>(2 + 81 + 80, 0), "record 1 is cut short"},
      {std::vector<uint8_t>(2 + 1, 0), "record 0 is cut short"},
  };
  for (const auto& [bytes, reason] : rows) {
    SCOPED_TRACE(reason);
    // The bytes are passed in directly; the path serves to name the file in the error and need not
    // exist.
    const std::string what =
        Message([&] { ReadCtRecords(bytes, "C:\\Games\\Falcon4\\terrdata\\objects\\FALCON4.CT", {}); });
    // The closing quote in the search text makes sure that the quoted file name is followed
    // directly by the reason.
    EXPECT_NE(what.find("FALCON4.CT\": " + reason), std::string::npos) << what;
  }
}

}  // namespace
}  // namespace tessaret
