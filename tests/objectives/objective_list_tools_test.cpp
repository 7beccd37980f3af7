// The objective list tools: the CSV line, merging, duplicates and the
// location and region files of "Parse .csv".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"
#include "objectives/class_files.h"
#include "objectives/objective_csv.h"
#include "objectives/objective_lists.h"
#include "objectives/objective_regions.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::ClassFiles;
using testing::ObjectiveBytes;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using testing::WriteText;

// A line of an exported list: name, type, three fields, class, x, y, more.
std::string Line(const std::string& type, int classField, int x, int y, const std::string& name = "Obj") {
  // The class is the fifth field and x and y the sixth and seventh. The two zeros at the end
  // matter: a line needs something after y, if only an empty field, to be accepted.
  return name + ", " + type + ", 1, 2, " + std::to_string(classField) + ", " + std::to_string(x) + ", " +
         std::to_string(y) + ", 0, 0";
}

// The type becomes 1 when the word begins with "ai" in upper or lower case, and 0 otherwise, so
// "ai" alone counts but "A" and "Army base" do not. Whatever follows y is not looked at, and 65535
// is the highest position that fits.
TEST(ParseObjectiveLine, ReadsTypeClassAndPosition) {
  struct Row {
    std::string line;
    uint16_t classField, x, y;
    uint8_t type;
  };
  const std::vector<Row> rows = {
      {"North field, AIRBASE, 1, 2, 250, 31, 77, 0", 250, 31, 77, 1},
      {"South field, Airstrip, 1, 2, 101, 0, 65535, x", 101, 0, 65535, 1},
      {"Camp, Army base, 1, 2, 102, 5, 6, ", 102, 5, 6, 0},
      {"Depot, ai, 1, 2, 103, 7, 8,", 103, 7, 8, 1},
      {"Town, A, 1, 2, 104, 9, 10, 11, 12", 104, 9, 10, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    const ObjectiveRecord rec = ParseObjectiveLine(r.line);
    EXPECT_EQ(rec.classField, r.classField);
    EXPECT_EQ(rec.x, r.x);
    EXPECT_EQ(rec.y, r.y);
    EXPECT_EQ(rec.type, r.type);
  }
}

// The field count is checked first, and an empty line counts as one field. Numbers must then be
// whole, without letters or blanks, and lie in 0 to 65535. The messages count fields from 1, so y
// is field 7.
TEST(ParseObjectiveLine, RefusesShortLinesAndBadNumbers) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"Town, Village, 1, 2, 104, 9, 10", "7 fields"},
      {"", "1 fields"},
      {"Town, Village, 1, 2, 1O4, 9, 10, 0", "'1O4' is not a valid integer value"},
      {"Town, Village, 1, 2, 104, , 10, 0", "'' is not a valid integer value"},
      {"Town, Village, 1, 2, 104, 9, 70000, 0", "'70000' in field 7 is outside 0 to 65535"},
      {"Town, Village, 1, 2, -1, 9, 10, 0", "'-1' in field 5"},
  };
  for (const auto& [line, reason] : rows) {
    SCOPED_TRACE(line);
    try {
      ParseObjectiveLine(line);
      // Reached only when the parser returns normally. The reason is searched for as a part of the
      // message, so the wording around it may change.
      ADD_FAILURE() << "accepted";
    } catch (const ConversionError& e) {
      EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
    }
  }
}

// A temporary program folder in which the tools find their files through Paths. The folder is
// deleted with the struct, so it has to outlive each call that uses its paths.
struct ListFolder {
  TempDir dir;
  Paths paths;
  // File names are appended to ExeDir without a separator, so it must end in a slash.
  ListFolder() { paths.ExeDir = dir.path().string() + "/"; }
  // Names may hold backslashes, as in "objectives\\falcon4.ocd"; native turns the joined name into
  // a path for this system.
  fs::path at(const std::string& windowsName) const { return paths.native(paths.ExeDir + windowsName); }
};

// Merging keeps duplicates, so picking the same file twice gives a, b, a, b.
TEST(MergeObjectiveLists, AppendsAfterTheTwoHeaderLines) {
  ListFolder f;
  const fs::path picked = f.dir / "export.csv";
  WriteText(picked, "header 1\r\nheader 2\r\na\r\nb\r\n");
  RecordingFeedback fb;
  MergeObjectiveLists(f.paths, picked, fb);  // no collected list yet
  MergeObjectiveLists(f.paths, picked, fb);
  WriteText(picked, "header 1\r\nheader 2\r\n");
  MergeObjectiveLists(f.paths, picked, fb);
  EXPECT_EQ(ReadLines(f.at(kCollectedList)), (std::vector<std::string>{"a", "b", "a", "b"}));
  // Each merge logs three counts: the collected lines before, the lines of the picked file with
  // its two headers, and the collected lines after. The first merge gives 0, 4 and 0 + 4 - 2 = 2;
  // the last one, with headers only, leaves 4 at 4.
  EXPECT_EQ(fb.logLines(), (std::vector<std::string>{
                               "newlist contains 0 items", "addlist contains 4 items", "newlist contains 2 items",
                               "newlist contains 2 items", "addlist contains 4 items", "newlist contains 4 items",
                               "newlist contains 4 items", "addlist contains 2 items", "newlist contains 4 items"}));
}

// The picked file is read before the collected list is written, so a failure there loses nothing.
TEST(MergeObjectiveLists, MissingPickedFileKeepsTheCollectedList) {
  ListFolder f;
  WriteText(f.at(kCollectedList), "x\r\n");
  RecordingFeedback fb;
  EXPECT_THROW(MergeObjectiveLists(f.paths, f.dir / "absent.csv", fb), FileError);
  EXPECT_EQ(ReadLines(f.at(kCollectedList)), std::vector<std::string>{"x"});
}

// Of the lines with equal keys the first one stays, in its old place. A line of under forty
// characters is its own key, so "short" and "shorter" both stay, while the line of exactly forty
// matches the longer ones.
TEST(RemoveDuplicateObjectives, KeysAreTheFirstFortyCharacters) {
  ListFolder f;
  const std::string forty(40, 'k');
  WriteText(f.at(kCollectedList), forty + "first\r\nshort\r\n" + forty + "second\r\nshort\r\nshorter\r\n" + forty +
                                      "\r\n");
  RecordingFeedback fb;
  RemoveDuplicateObjectives(f.paths, fb);
  EXPECT_EQ(ReadLines(f.at(kCleanList)), (std::vector<std::string>{forty + "first", "short", "shorter"}));
  EXPECT_EQ(fb.logLines(), std::vector<std::string>{"3 duplicates removed"});
}

// Class 0 has one feature at offset 0: a 14 x 14 footprint and a reach of
// 13 posts, so two such objectives join when fewer than 20 posts (5 km)
// apart. Class 1 has a feature 2000 feet east.
struct ParseFolder : ListFolder {
  // Ids 0 and 1 are named by class fields 100 and 101 in the list lines.
  ParseFolder() {
    ClassFiles c;
    c.addClass(0, 1, static_cast<int16_t>(c.addFeature({0, 0})));
    c.addClass(1, 1, static_cast<int16_t>(c.addFeature({2000, 0})));
    WriteBytes(at("objectives\\falcon4.ocd"), c.ocd);
    WriteBytes(at("objectives\\falcon4.fed"), c.fed);
  }
  // Writes the clean list, the file that RemoveDuplicateObjectives produces and
  // BuildObjectiveFiles reads.
  void list(const std::vector<std::string>& lines) { WriteText(at(kCleanList), JoinLines(lines)); }
};

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// One record of seven bytes with all bits set; it stands ahead of each region's records in the
// append file.
const std::vector<uint8_t> kEnd(7, 0xFF);

TEST(BuildObjectiveFiles, GrowsRegionsAndWritesSingles) {
  ParseFolder f;
  f.list({
      Line("Village", 100, 10, 10, "A"),  // seed of a region
      Line("Airbase", 100, 10, 10, "B"),  // never joins, written alone
      Line("Village", 100, 14, 10, "C"),  // 16 posts from A: joins
      Line("Village", 100, 40, 40, "E"),  // alone
      Line("Village", 100, 18, 10, "D"),  // 16 posts from C, 32 from A: joins through C
      Line("Village", 100, 60, 60, "F"),  // F and G stand on one spot: one is dropped
      Line("Village", 100, 60, 60, "G"),
      Line("Village", 100, 80, 80, "H"),  // 5 km from I: too far
      Line("Village", 100, 85, 80, "I"),
  });
  // These bytes must survive at the front, since new regions are appended to this file; the stale
  // region file below is deleted instead.
  const std::vector<uint8_t> earlier = Concat({kEnd, ObjectiveBytes(1, 2, 103, 0), ObjectiveBytes(3, 4, 103, 0)});
  WriteBytes(f.at(kRegionAppendFile), earlier);
  WriteBytes(f.at(kStaleRegionFile), {1, 2, 3});
  ObjectiveClassData data;
  RecordingFeedback fb;
  BuildObjectiveFiles(f.paths, data, fb);

  // The airbase keeps type 1 and is written alone although it stands on the spot of A. Of F and G
  // one record is left, and it goes here rather than among the regions.
  EXPECT_EQ(ReadBytes(f.at(kParsedLocationFile)),
            Concat({ObjectiveBytes(10, 10, 100, 1), ObjectiveBytes(40, 40, 100, 0), ObjectiveBytes(60, 60, 100, 0),
                    ObjectiveBytes(80, 80, 100, 0), ObjectiveBytes(85, 80, 100, 0)}));
  EXPECT_EQ(ReadBytes(f.at(kRegionAppendFile)),
            Concat({earlier, kEnd, ObjectiveBytes(10, 10, 100, 0), ObjectiveBytes(14, 10, 100, 0),
                    ObjectiveBytes(18, 10, 100, 0)}));
  EXPECT_FALSE(fs::exists(f.at(kStaleRegionFile)));
  // Five singles and three region members make 8 of the 9 list items; the missing one is the twin
  // dropped from F and G.
  EXPECT_EQ(fb.logFrom("csv list contains 9 items"),
            (std::vector<std::string>{"csv list contains 9 items", "found region of size 3", "Single objectives: 5",
                                      "Regions: 1 (3)", "Removed 2-item regions with double origin: 4",
                                      "Total objectives saved: 8"}));
  // The build empties the feature tables when it is done but keeps the counts, so a caller that
  // needs the features must load the class data again.
  EXPECT_TRUE(data.firstFeature.empty());
  EXPECT_TRUE(data.featureBytes.empty());
  EXPECT_FALSE(data.featureCount.empty());
}

TEST(BuildObjectiveFiles, ReachFollowsTheFootprint) {
  ParseFolder f;
  ObjectiveClassData data;
  RecordingFeedback fb;
  LoadObjectClassData(f.paths, data, fb);
  // Class 1: feature 2000 feet east, 2 posts: xEnd = X + 11, so the reach
  // is round(sqrt(121 + 100)) = 15.
  EXPECT_EQ(MakeListObjective(Line("Village", 100, 10, 10), data).reach, 13);
  EXPECT_EQ(MakeListObjective(Line("Village", 101, 10, 10), data).reach, 15);
  // An airbase gets reach 0 whatever its class; as a village this class gave 15.
  EXPECT_EQ(MakeListObjective(Line("AIRBASE", 101, 10, 10), data).reach, 0);
  // 5 km apart (20 posts): 20 + 6 < 13 + 15 joins, 20 + 6 < 13 + 13 does not.
  std::vector<ListObjective> region{MakeListObjective(Line("Village", 100, 10, 10), data)};
  // The first candidate lies 20 posts east with reach 13, the second 20 posts north with reach 15.
  // Only the second can join, although it comes later in the list.
  std::vector<ListObjective> remaining{MakeListObjective(Line("Village", 100, 15, 10), data),
                                       MakeListObjective(Line("Village", 101, 10, 15), data)};
  // GrowRegion moves what joins from remaining into region and returns whether anything did.
  EXPECT_TRUE(GrowRegion(region, remaining));
  ASSERT_EQ(remaining.size(), 1u);
  EXPECT_EQ(remaining[0].record.y, 10);
  // The new member does not help: from (10, 15) to (15, 10) is about 28 posts, and 28 + 6 is not
  // below 15 + 13.
  EXPECT_FALSE(GrowRegion(region, remaining));
}

TEST(ThreadGeneric, WorkerLogAndProgressReachTheOwner) {
  ParseFolder f;
  f.list({Line("Village", 100, 10, 10), Line("Village", 100, 12, 10), Line("AIRBASE", 100, 90, 90)});
  ObjectiveClassData direct;
  RecordingFeedback expected;
  BuildObjectiveFiles(f.paths, direct, expected);
  // Has to be read now, because the worker writes the same file again.
  const auto location = ReadBytes(f.at(kParsedLocationFile));

  ObjectiveClassData data;
  RecordingFeedback fb;
  auto worker = StartThreadGeneric(1, f.paths, data, fb);
  // The log and the files are complete only after the wait, so nothing is compared before it.
  worker->wait();
  EXPECT_EQ(fb.logLines(), expected.logLines());
  std::vector<int64_t> positions;
  for (const auto& e : fb.events())
    if (e.kind == RecordingFeedback::Event::StagePosition) positions.push_back(e.value);
  // The two villages are 8 posts apart and form a region, and the airbase is the third item. The
  // position ends at 0.
  EXPECT_EQ(positions, (std::vector<int64_t>{2, 3, 0}));
  EXPECT_EQ(ReadBytes(f.at(kParsedLocationFile)), location);

  // Another job number does nothing.
  RecordingFeedback idle;
  StartThreadGeneric(2, f.paths, data, idle)->wait();
  EXPECT_TRUE(idle.logLines().empty());
}

}  // namespace
}  // namespace tessaret
