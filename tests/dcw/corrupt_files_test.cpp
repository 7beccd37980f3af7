// Damaged files against every reader of vector data: each is a clear error
// (or, for e00 files, a log line that names the file and line) raised before
// any large allocation; nothing crashes, and no output is replaced by a
// half-made one.
#include <gtest/gtest.h>

#include <functional>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/recording_feedback.h"
#include "dcw/coast_line_file.h"
#include "dcw/db_files.h"
#include "dcw/e00_conversion.h"
#include "dcw/e00_tdf.h"
#include "dcw/e00_world.h"
#include "dcw/lines_to_polygons.h"
#include "dcw/xyz_export.h"
#include "fixtures/memory_limit.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::ChildOutcome;
using testing::TempDir;

// Writes the header's characters first and then each number as four bytes, so Bytes({-1, 3},
// "ARC") is 3 + 8 = 11 bytes long. A test can thus cut a file at an exact place by leaving numbers
// out.
std::vector<uint8_t> Bytes(std::initializer_list<int32_t> ints, const std::string& header = "") {
  ByteWriter w;
  for (char c : header) w.u8(uint8_t(c));
  for (int32_t v : ints) w.i32(v);
  return w.bytes();
}
// The characters as they are, with no terminator or length: Text("LAB") is three bytes.
std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

// One damaged input, the reader it goes to and the outcome it must have. An empty messagePart is
// found in any message, so such a row checks the kind alone.
struct Row {
  std::string what;
  std::string reader;  // "plain-db", "city-db", "coast-line", "coast-poly", "xyz", "tdf"
  std::vector<uint8_t> bytes;
  ChildOutcome::Kind expected;
  std::string messagePart;
};

// The table is built on the first call and shared afterwards. The counts in it are chosen to be
// far larger than the few bytes that follow, so a reader must compare a count with the file size
// before it reserves memory. Rows with a small count that end early test the same comparison at
// its edge.
const std::vector<Row>& Rows() {
  using K = ChildOutcome::Kind;
  static const std::vector<Row> rows = {
      {"db: empty", "plain-db", {}, K::FileError, "ends inside the record count"},
      {"db: huge count", "plain-db", Bytes({0x7fffffff}), K::FileError, "record count 2147483647 does not fit"},
      {"db: negative count", "plain-db", Bytes({-1}), K::FileError, "record count -1"},
      {"db: huge point count", "plain-db", Bytes({1, 0x40000000}), K::FileError, "record 1 gives 1073741824 points"},
      {"db: ends inside a point", "plain-db", Bytes({1, 2, 0, 0, 0}), K::FileError, "record 1 gives 2 points"},
      {"city db: huge count", "city-db", Bytes({0x10000000}), K::FileError, "does not fit"},
      {"city db: ends after kind", "city-db", Bytes({1}, "") , K::FileError, "does not fit"},
      {"city db: huge point count", "city-db", [] {
         // Two single bytes stand between the record count and the point count here, which Bytes
         // cannot express because it writes only whole four-byte numbers after the header.
         ByteWriter w;
         w.i32(1), w.u8(1), w.u8(1), w.i32(0x7fffffff);
         return w.bytes();
       }(), K::FileError, "record 1 gives 2147483647 points"},
      {"coast.line: empty", "coast-line", {}, K::FileError, "does not start with \"ARC\""},
      {"coast.line: a LAB file", "coast-line", Text("LAB"), K::FileError, "does not start with \"ARC\""},
      {"coast.line: header only", "coast-line", Text("ARC"), K::Returned, ""},
      {"coast.line: huge point count", "coast-line", Bytes({0x7fffffff, 1, 2}, "ARC"), K::FileError, "gives 2147483647 points"},
      {"coast.line: no -1 at the end", "coast-line", Bytes({0, 1, 2}, "ARC"), K::FileError, "no -1 marker"},
      {"coast.line: ends inside a header", "coast-line", Bytes({-1, 3}, "ARC"), K::FileError, "ends inside line 1 of group 2"},
      {"coast.poly: huge count", "coast-poly", Bytes({0x7fffffff}), K::FileError, "polygon 1 gives 2147483647 points"},
      {"coast.poly: three bytes", "coast-poly", {1, 0, 0}, K::FileError, "ends inside polygon 1"},
      {"xyz: binary bytes", "xyz", {0, 1, 2, 0xff, '\n', 0, '\n'}, K::UsageError, "line 1: a coordinate line needs x;y"},
      {"xyz: bad number", "xyz", Text("DESCRIPTION=Unknown Line Type\n1;2e\n\n"), K::OtherException, "'2e' is not a valid floating point value"},
      {"xyz: one field", "xyz", Text("DESCRIPTION=Unknown Line Type\n12\n\n"), K::UsageError, "line 2: a coordinate line needs x;y"},
      {"xyz: no coordinates", "xyz", Text("DESCRIPTION=Unknown Line Type\n\n"), K::UsageError, "line 2: the feature ending here has no coordinate lines"},
      {"tdf: no position", "tdf", Text("AIRPORT\r\n"), K::UsageError, "airports.tdf line 1 holds no position"},
      {"tdf: degrees", "tdf", Text("AIRPORT 1 1.0E+00,2.0E+00 A X\r\n"), K::OtherException, "not a valid integer value"},
  };
  return rows;
}

// Runs one reader over `file`; outputs go beside it.
void RunReader(const std::string& reader, const fs::path& file) {
  RecordingFeedback fb;
  // The file's own folder takes the output, so "out.db" here has to be the same name the test
  // fills with "previous" beforehand.
  const fs::path dir = file.parent_path();
  // The names exclude each other, so one branch runs. A name that matches none runs no reader and
  // returns normally, so a new kind of row needs its branch here as well.
  if (reader == "plain-db") ReadPlainLineDb(file);
  if (reader == "city-db") CityLinesToPolygons(file, dir / "out.db", fb);
  if (reader == "coast-line") LinesToPolygons(file, dir / "out.db", fb);
  if (reader == "coast-poly") ReadPolygonFile(file);
  if (reader == "xyz") {
    // The converter asks for its input files through a callback. The flag hands out the one file
    // on the first call and nullopt on later ones, which ends the list; without it the same file
    // would be offered again and again.
    bool given = false;
    ConvertXyzLines(XyzLineMembers()[1], dir / "out.db", [&]() -> std::optional<fs::path> {
      if (given) return std::nullopt;
      given = true;
      return file;
    }, fb);
  }
  if (reader == "tdf") {
    Paths paths;
    // For this reader the file lies at theater/e00/airports.tdf, so going two levels up from its
    // folder gives the temporary folder, which plays the part of the program's folder.
    paths.ExeDir = dir.parent_path().parent_path().string() + "/";
    CreateObjectivesCsv(paths, fb);
  }
}

TEST(DcwCorruptFiles, EveryReaderRefusesClearlyAndKeepsItsOutput) {
  for (const Row& row : Rows()) {
    TempDir d;
    // The tdf reader finds its input through Paths and needs the real folder layout; the others
    // are given the file's path directly and can use any name.
    const fs::path file = row.reader == "tdf" ? d / "theater/e00/airports.tdf" : d / "in";
    fs::create_directories(file.parent_path());
    testing::WriteBytes(file, row.bytes);
    // An empty companion file is put in place so that the error comes from the damaged
    // airports.tdf and not from a missing label.tdf.
    if (row.reader == "tdf") testing::WriteText(d / "theater/e00/label.tdf", "");
    const fs::path out = row.reader == "tdf" ? d / "theater/e00/objectives.csv" : d / "out.db";
    // Existing output shows whether a reader touched it: one that opened its output before
    // checking its input would have lost this text by the time it failed.
    testing::WriteText(out, "previous");
    // The reader runs apart from the test under a memory limit, and its end comes back as a kind
    // and a message. A huge count that is trusted then fails as a row of the table and does not
    // exhaust the machine.
    const ChildOutcome o = testing::RunWithMemoryLimit([&] { RunReader(row.reader, file); });
    // The kinds are compared by name so that a failure prints words in place of numbers.
    EXPECT_STREQ(testing::KindName(o.kind), testing::KindName(row.expected)) << row.what << ": " << o.message;
    EXPECT_NE(o.message.find(row.messagePart), std::string::npos) << row.what << ": " << o.message;
    // The row with only the "ARC" header is a valid file without lines. Its reader returns
    // normally and may write its output, so the check for the old text does not apply to it.
    if (row.expected != ChildOutcome::Kind::Returned) {
      EXPECT_EQ(testing::ReadText(out), "previous") << row.what;
    }
  }
}

// Unlike the readers above, the e00 readers report damage through the feedback object and return,
// so each row expects Returned and looks for its text in the log or the messages.
TEST(DcwCorruptFiles, DamagedE00FilesStopWithALineThatSaysWhere) {
  struct E00Row {
    std::string what, text, logPart;
  };
  const std::string arcHead = "EXP  0 /D/DNNET.E00\nARC  2\n";
  // The binary row gives its length of 5 explicitly, because a string built from the literal alone
  // would stop at the first zero byte and be empty.
  const std::vector<E00Row> rows = {
      {"empty", "", "the file ends before line 1"},
      {"binary", std::string("\x00\x01\xff\n\x00", 5), "Unable to Process e00 due to unsupported e00 type"},
      {"huge point count", arcHead + "         1         1         1         2         0         0 999999999\n 1.0E+00 2.0E+00 3.0E+00 4.0E+00\n",
       "the file ends before line 5"},
      {"negative point count", arcHead + "         1         1         1         2         0         0        -5\n",
       "line 3: a negative point count"},
      {"header of letters", arcHead + "a b c d e f g\n", "'c d e f g' is not a valid integer value"},
      {"labels never end", "EXP  0 /D/PPPOINT.E00\nLAB  2\n         1         0 1.0E+00 2.0E+00\n", "the file ends before line 5"},
      {"attribute row too short", "EXP  0 /D/PPPOINT.E00\nLAB  2\n        -1         0 0.0E+00 0.0E+00\n0.0000000E+00 0.0000000E+00 1\n",
       "line 4: too few fields for an attribute row"},
  };
  for (const auto& r : rows) {
    TempDir d;
    testing::WriteText(d / "in.e00", r.text);
    const ChildOutcome o = testing::RunWithMemoryLimit([&] {
      RecordingFeedback fb;
      // Both readers go over the same file with one feedback object, so the damage must stop each
      // of them without an exception. The first log line comes from this call if it logs anything.
      ParseE00ToTdf(d / "in.e00", nullptr, fb);
      E00WorldFile arcs = NewE00WorldFile(E00Section::Arc, NumberFormat{'.'});
      ConvertE00ToLonLat(d / "in.e00", arcs, fb);
      // Where the file says what it is not, a message box says so; else the log.
      auto lines = fb.logLines();
      // Messages are appended after the log, so lines[0] is a message only when nothing was
      // logged.
      lines.insert(lines.end(), fb.messages().begin(), fb.messages().end());
      // A mismatch is thrown, not checked with EXPECT, because this lambda runs under
      // RunWithMemoryLimit: the exception changes the kind from Returned and carries the found
      // line back in o.message.
      if (lines.empty() || lines[0].find(r.logPart) == std::string::npos)
        throw UsageError("log: " + (lines.empty() ? std::string("(none)") : lines[0]));
    });
    EXPECT_STREQ(testing::KindName(o.kind), testing::KindName(ChildOutcome::Kind::Returned)) << r.what << ": " << o.message;
  }
}

TEST(DcwCorruptFiles, AnArcWritesExactlyItsCountOfPoints) {
  // The last line of a three-point arc holds two points (found by the fuzz
  // target): the third point is the line's first, and the world file reads
  // back whole.
  TempDir d;
  testing::WriteText(d / "ponet.e00",
                     "EXP  0 /DATA/PONET.E00\nARC  2\n         1         1         1         2         0         0         3\n"
                     " 1.0000000E+01 4.              0         0         3\n"
                     " 1.0000000E+01 4.       0         0   0         0         0         0         0         0\n"
                     "        -1         0         0         0         0         0         0\nEOS\n");
  RecordingFeedback fb;
  EXPECT_EQ(ParseE00ToTdf(d / "ponet.e00", nullptr, fb).lines,
            (std::vector<std::string>{"COAST 3 1.0000000E+01,4. 0,0 1.0000000E+01,4. 0"}));
  E00WorldFile arcs = NewE00WorldFile(E00Section::Arc, NumberFormat{'.'});
  ConvertE00ToLonLat(d / "ponet.e00", arcs, fb);
  // The converted bytes go through the real line reader. A point written beyond the count would be
  // taken for the start of the next header, so reading back one group with one line shows that
  // count and points agree.
  testing::WriteBytes(d / "coast.line", arcs.bytes.bytes());
  const TLineFile lines = ReadLineFile(d / "coast.line", fb);
  // The sizes are asserted, not just expected, because the lines after them index into the
  // vectors.
  ASSERT_EQ(lines.groups.size(), 1u);
  ASSERT_EQ(lines.groups[0].lines.size(), 1u);
  EXPECT_EQ(lines.groups[0].lines[0].points, (std::vector<DbPoint>{{10, 4}, {0, 0}, {10, 4}}));
  // A middle line of one point ends the file: no arc with fewer points than its count.
  testing::WriteText(d / "ponet.e00",
                     "EXP  0 /DATA/PONET.E00\nARC  2\n         1         1         1         2         0         0         3\n"
                     " 1.0000000E+01 4.0000000E+01\n 1.0000000E+01 4.0000000E+01\n");
  // A fresh feedback object, so that the count of one log line covers this second parse alone.
  RecordingFeedback fb2;
  EXPECT_TRUE(ParseE00ToTdf(d / "ponet.e00", nullptr, fb2).lines.empty());
  ASSERT_EQ(fb2.logLines().size(), 1u);
  EXPECT_NE(fb2.logLines()[0].find("reading stopped at line 4: too few fields for two points"), std::string::npos) << fb2.logLines()[0];
}

}  // namespace
}  // namespace tessaret
