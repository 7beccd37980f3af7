// xyz exports to .db files: selection, types carried over, layouts, the
// named points and the population grid.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/recording_feedback.h"
#include "dcw/population_density.h"
#include "dcw/xyz_export.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteText;
using Strings = std::vector<std::string>;

// An unknown command throws, so a misspelt name stops the test that uses it instead of giving it
// some other member.
const XyzLineMember& Member(const std::string& command) {
  for (const auto& m : XyzLineMembers())
    if (m.command == command) return m;
  throw std::logic_error("no member " + command);
}

// Hands out the given paths in order, then nullopt from there on, which is how the converter
// learns that there are no more inputs.
NextInputFile Files(std::vector<fs::path> files) {
  // The position sits behind a shared_ptr: the lambda is not mutable, so it could not advance a
  // plain captured number, and copies of it go on from one common position.
  auto k = std::make_shared<std::size_t>(0);
  return [files, k]() -> std::optional<fs::path> {
    if (*k >= files.size()) return std::nullopt;
    return files[(*k)++];
  };
}

// Appends a point list as the exports store it: an int32 count, then x and y as floats. {1, 2},
// {3, 4} gives the count 2 and four floats, 20 bytes.
void Points(ByteWriter& w, std::initializer_list<std::pair<float, float>> pts) {
  w.i32(int32_t(pts.size()));
  for (auto [x, y] : pts) w.f32(x), w.f32(y);
}

// The record count stands at the head of the file, so the expected records are built in a writer
// of their own and put behind it here.
std::vector<uint8_t> WithCount(int32_t n, ByteWriter& records) {
  ByteWriter w;
  w.i32(n);
  w.raw(records.bytes());
  return w.bytes();
}

const char* kLine = "DESCRIPTION=Unknown Line Type";

// The type is state that outlives a feature and a file: 0 until the first RRLNTYPE, then the last
// value read, with an empty value read as 1. It is also taken from features that are not selected,
// which is why 7;8 in the second file gets type 1.
TEST(XyzLines, RailroadTypesCarryOverAndFeaturesEndAtAnEmptyLine) {
  TempDir d;
  // One line per element; "" is an empty line.
  const Strings first = {kLine, "RRLINE_ID=7", "LENGTH=3", "10.5;40.25;0", "11;41", "",  // no type yet: 0
                         kLine, "RRLNTYPE=4", "1;2", "",                              // 4
                         kLine, "3;4", "",                                            // carried over: 4
                         "DESCRIPTION=Unknown Area Type", "RRLNTYPE=", "5;6", ""};   // not selected, but type 1 now
  // Written once; the last feature has no empty line after it, and the
  // empty line that starts the next file does not end it.
  const Strings second = {kLine, "7;8", "", "", kLine, "9;10"};
  const Strings third = {"", kLine, "RRLNTYPE=2"};
  WriteLines(d / "a.xyz", first);
  WriteLines(d / "b.xyz", second);
  WriteLines(d / "c.xyz", third);
  RecordingFeedback fb;
  EXPECT_EQ(ConvertXyzLines(Member("xyz-railroads"), d / "rail.db", Files({d / "a.xyz", d / "b.xyz", d / "c.xyz"}), fb), 4);
  ByteWriter r;
  // The third field of "10.5;40.25;0" is not stored, and the ID and LENGTH lines leave nothing in
  // the record.
  r.u8(0), Points(r, {{10.5f, 40.25f}, {11, 41}});
  r.u8(4), Points(r, {{1, 2}});
  r.u8(4), Points(r, {{3, 4}});
  r.u8(1), Points(r, {{7, 8}});
  EXPECT_EQ(ReadBytes(d / "rail.db"), WithCount(4, r));
  // One running count is logged after each of the three inputs (3, 4, 4), then the total once
  // more.
  EXPECT_EQ(fb.logLines(), (Strings{"Saving to " + (d / "rail.db").string(), "numRecords: 3", "numRecords: 4", "numRecords: 4", "numRecords: 4"}));
}

// Drainage filters by type: the feature of type 2 is dropped. The e00_centroid line is passed over
// and not taken for a bad coordinate.
TEST(XyzLines, DrainageWritesOnlyTypeOneAsPlainLines) {
  TempDir d;
  WriteLines(d / "dn.xyz", {kLine, "DNLNTYPE=1", "DNNET_ID=3", "1;2", "3;4", "", kLine, "DNLNTYPE=2", "5;6", "",
                            kLine, "DNLNTYPE=1", "e00_centroid", "7;8", ""});
  RecordingFeedback fb;
  EXPECT_EQ(ConvertXyzLines(Member("xyz-drainage"), d / "dn.db", Files({d / "dn.xyz"}), fb), 2);
  ByteWriter r;
  // No type byte comes before the points here, unlike in the railroad records.
  Points(r, {{1, 2}, {3, 4}});
  Points(r, {{7, 8}});
  EXPECT_EQ(ReadBytes(d / "dn.db"), WithCount(2, r));
}

// Each case must fail with its own class of error and leave the bytes already in the output file
// alone, even where the error shows up late in the run.
TEST(XyzLines, BadInputEndsTheRunAndKeepsThePreviousOutput) {
  struct Case {
    std::string member;
    Strings lines;
    bool conversion;  // ConversionError, else UsageError
  };
  // An empty type is refused for drainage, though railroads read it as 1. "1;north" has its
  // separator but no number after it, a conversion error; "1" without a separator and a feature
  // without points are usage errors. "4O.5" contains the letter O, not a zero.
  const std::vector<Case> cases = {
      {"xyz-drainage", {kLine, "DNLNTYPE=", "1;2", ""}, true},
      {"xyz-roads", {kLine, "RDLNTYPE=x", "1;2", ""}, true},
      {"xyz-roads", {kLine, "1;north", ""}, true},
      {"xyz-roads", {kLine, "1", ""}, false},
      {"xyz-utilities", {kLine, ""}, false},
      {"xyz-places-polygon", {kLine, "1;4O.5", ""}, true},  // found when written
  };
  for (const auto& c : cases) {
    TempDir d;
    WriteLines(d / "in.xyz", c.lines);
    // Stands for an earlier export; a converter that emptied its output before the input proved
    // good would lose it.
    WriteText(d / "out.db", "previous");
    RecordingFeedback fb;
    // EXPECT_THROW takes the exception as a type, fixed at compile time, so the flag has to choose
    // between two calls.
    if (c.conversion)
      EXPECT_THROW(ConvertXyzLines(Member(c.member), d / "out.db", Files({d / "in.xyz"}), fb), ConversionError) << c.member;
    else
      EXPECT_THROW(ConvertXyzLines(Member(c.member), d / "out.db", Files({d / "in.xyz"}), fb), UsageError) << c.member;
    EXPECT_EQ(testing::ReadText(d / "out.db"), "previous") << c.member;
  }
  TempDir d;
  RecordingFeedback fb;
  EXPECT_THROW(ConvertXyzLines(Member("xyz-roads"), d / "out.db", Files({d / "missing.xyz"}), fb), FileError);
}

// This member takes area features as well as line features. "bad line" is logged between # signs
// and skipped, while "1;4O.5" in the test above ends the run of the same member.
TEST(XyzLines, PopulatedPlacesKeepAreasAndLogTheirDebuggingLines) {
  TempDir d;
  WriteLines(d / "pp.xyz", {"DESCRIPTION=Unknown Area Type", "PPPYTYPE=2", "E00_CENTROID=1", "AREA=5", "37.6;55.77502100", "1;2", "",
                            kLine, "PPPYTYPE=", "bad line", "3;4", "", "DESCRIPTION=Other", "5;55.77502100", ""});
  RecordingFeedback fb;
  EXPECT_EQ(ConvertXyzLines(Member("xyz-places-polygon"), d / "pp.db", Files({d / "pp.xyz"}), fb), 2);
  ByteWriter r;
  // The first byte tells area (0) from line (1), the second is the type: 2 as given, then 1 for
  // the empty PPPYTYPE=.
  r.u8(0), r.u8(2), Points(r, {{37.6f, 55.775021f}, {1, 2}});
  r.u8(1), r.u8(1), Points(r, {{3, 4}});
  EXPECT_EQ(ReadBytes(d / "pp.db"), WithCount(2, r));
  // The feature "Other" is not written, yet its coordinate 55.77502100 is still logged, with 0
  // where the selected area had -1 and without "added".
  EXPECT_EQ(fb.logLines(), (Strings{"Saving to " + (d / "pp.db").string(), "55.77502100 -1", "added", "# bad line #",
                                    "55.77502100 0", "numRecords: 2", "numRecords: 2"}));
}

TEST(XyzPoints, PlacePointsWithNamesTypesAndTheirErrors) {
  TempDir d;
  // Longer than 255, the largest length that the one-byte name length can hold.
  const std::string longName(300, 'N');
  WriteLines(d / "pt.xyz", {"DESCRIPTION=Unknown Point Feature", "PPPTNAME=Town One", "PPPTTYPE=", "1.5;2.5", "",
                            "DESCRIPTION=Unknown Point Feature", "PPPTTYPE=5", "3;4", "5;6", "",  // name carried over, two points
                            "DESCRIPTION=Unknown Point Feature", "NAME=" + longName, "x;y", "7;8", "",
                            "DESCRIPTION=Unknown Area Type", "9;10", ""});
  RecordingFeedback fb;
  EXPECT_EQ(ConvertXyzPlacePoints(d / "pt.db", Files({d / "pt.xyz"}), fb), 3);
  ByteWriter r;
  auto named = [&](const std::string& name, uint8_t type, float x, float y) {
    r.u8(uint8_t(name.size()));
    for (char c : name) r.u8(uint8_t(c));
    r.u8(type), r.f32(x), r.f32(y);
  };
  // An empty PPPTTYPE= gives type 3.
  named("Town One", 3, 1.5f, 2.5f);
  // Of the two points only the first is stored; the second shows up as the "iNumPoints <> 1" line
  // in the log.
  named("Town One", 5, 3, 4);
  // The type 5 carries over from the feature before. The unreadable "x;y" does not count as a
  // point, so 7;8 is this feature's only one.
  named(longName.substr(0, 255), 5, 7, 8);
  EXPECT_EQ(ReadBytes(d / "pt.db"), WithCount(3, r));
  EXPECT_EQ(fb.logLines(), (Strings{"Saving to " + (d / "pt.db").string(), "ERROR: 2 iNumPoints <> 1!", "# x;y #",
                                    "name of 300 characters written with its first 255: " + longName.substr(0, 255),
                                    "numRecords: 3", "numRecords: 3"}));
}

// Here a record is due at each coordinate line, not at the end of a feature, so 5;6 is written
// although no empty line follows it. The type carries over, and an empty name becomes "NO NAME".
TEST(XyzPoints, AeronauticalWritesOneRecordPerCoordinateLineBesideItsInput) {
  TempDir d;
  WriteLines(d / "ae.xyz", {"DESCRIPTION=Unknown Point Feature", "AEPTTYPE=2", "AEPTNAME=FIELD", "AEPTICAO=XXXX", "1;2",
                            "3;4", "", "AEPTNAME=", "5;6"});
  RecordingFeedback fb;
  EXPECT_EQ(ConvertXyzAeronautical(d / "ae.xyz", fb), 3);
  ByteWriter r;
  for (auto [name, x, y] : {std::tuple{std::string("FIELD"), 1.f, 2.f}, {"FIELD", 3.f, 4.f}, {"NO NAME", 5.f, 6.f}}) {
    r.u8(uint8_t(name.size()));
    for (char c : name) r.u8(uint8_t(c));
    r.u8(2), r.f32(x), r.f32(y);
  }
  EXPECT_EQ(ReadBytes(d / "aeronautical.db"), WithCount(3, r));
  // An empty type is an error here, where place points turn it into 3.
  WriteLines(d / "ae.xyz", {"AEPTTYPE=", "1;2"});
  EXPECT_THROW(ConvertXyzAeronautical(d / "ae.xyz", fb), ConversionError);
}

TEST(PopulationDensity, NoDataBecomesZeroAndOtherValuesStay) {
  TempDir d;
  WriteLines(d / "pop.txt", {"ncols 3", "nrows 2", "header", "1 9999999 -5", "  -999999   7  0"});
  RecordingFeedback fb;
  EXPECT_EQ(ConvertPopulationDensity(d / "pop.txt", d / "pop.bin", fb), 6);
  ByteWriter w;
  // 9999999 and -999999 both come out as 0 while -5 stays, so a negative value alone does not
  // count as no data. The three lines above the grid give no values.
  for (int32_t v : {1, 0, -5, 0, 7, 0}) w.i32(v);
  EXPECT_EQ(ReadBytes(d / "pop.bin"), w.bytes());
  EXPECT_EQ(fb.logLines(), (Strings{"1", "0", "-5", "0", "7", "0"}));
  // The 1 is readable and comes before the bad "2,5", so a converter writing as it reads would
  // already have replaced pop.bin; the old bytes must still be there.
  WriteLines(d / "pop.txt", {"", "", "", "1 2,5"});
  EXPECT_THROW(ConvertPopulationDensity(d / "pop.txt", d / "pop.bin", fb), ConversionError);
  EXPECT_EQ(ReadBytes(d / "pop.bin"), w.bytes());
}

}  // namespace
}  // namespace tessaret
