// e00 files to tdf lines, world files and the objectives csv; the parser
// checked against an independent e00 reader where one is installed.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/recording_feedback.h"
#include "dcw/e00_conversion.h"
#include "dcw/e00_folders.h"
#include "dcw/e00_tdf.h"
#include "dcw/e00_text.h"
#include "dcw/e00_world.h"
#include "dcw/e00_fixture.h"
#include "fixtures/run_program.h"
#include "fixtures/temp_dir.h"
#include "platform/process.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::E00Arc;
using testing::E00ArcFile;
using testing::E00LabFile;
using testing::E00Point;
using testing::TempDir;
using testing::WriteText;
using Strings = std::vector<std::string>;

// A minus sign starts a new number unless it follows an E, so "E+01-4.2500000E-01" parts once and
// its exponent stays whole. A section line without a blank loses its last character to the second
// field, which is how "EOS" becomes "EO" and "S"; code that looks for the end of a file has to
// reckon with that.
TEST(E00Text, SplittersTable) {
  struct Case {
    std::string what;
    Strings got, want;
  };
  // An attribute row gives four fields parted by blanks and then the rest as a fifth, with inner
  // blanks kept and trailing ones cut: "1 AFIRST FIELD  " ends in "AFIRST FIELD", code and name
  // still joined. Where the row runs out early, an empty rest is still added, so "EOS" gives two
  // fields.
  const std::vector<Case> cases = {
      {"tokens drop empty runs", SplitTokens("  a  b c ", ' '), {"a", "b", "c"}},
      {"tokens of nothing", SplitTokens("", '/'), {}},
      {"section line", SplitSectionLine("ARC  2", ' '), {"ARC", "2"}},
      {"section line without a blank", SplitSectionLine("EOS", ' '), {"EO", "S"}},
      {"numbers touching at a minus", SplitNumbers(" 1.2000000E+01-4.2500000E-01"), {"1.2000000E+01", "-4.2500000E-01"}},
      {"negative with negative exponent", SplitNumbers("-4.2500000E-01"), {"-4.2500000E-01"}},
      {"two negatives touching", SplitNumbers("-1.0E+01-4.0E+01"), {"-1.0E+01", "-4.0E+01"}},
      {"attribute row", SplitAttributeRow("0.0E+00 0.0E+00          1          1 AFIRST FIELD  ", ' '),
       {"0.0E+00", "0.0E+00", "1", "1", "AFIRST FIELD"}},
      {"attribute row, one-character rest", SplitAttributeRow("0 0 1 1 B", ' '), {"0", "0", "1", "1", "B"}},
      {"attribute row, no rest", SplitAttributeRow("0 0 1 1", ' '), {"0", "0", "1", "1", ""}},
      {"attribute row, short", SplitAttributeRow("EOS", ' '), {"EOS", ""}},
  };
  // The splitters already ran while the table was built, so this loop only compares, and a
  // mismatch in one row does not stop the others.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// Owns the temporary folder, so paths handed out by write are good only while this object lives.
// Names may hold subfolders, as parents are made first.
struct E00Dir {
  TempDir dir;
  fs::path write(const std::string& name, const std::string& text) {
    fs::create_directories((dir / name).parent_path());
    WriteText(dir / name, text);
    return dir / name;
  }
};

// Without a projector the coordinates keep the text they have in the file. The three-point arc
// covers an odd count, whose last line holds one point instead of two, and the arc without points
// still gives a line, "COAST 0 0".
TEST(ParseE00ToTdf, ArcsAsWrittenWithCoverageFromTheHeader) {
  E00Dir d;
  // Named otherwise: the header names the coverage, in capitals.
  const auto path = d.write("x.e00", E00ArcFile("PONET.E00", {{1, 2, {{10, 40}, {11, 41}, {12, -0.425}}},
                                                              {2, 1, {}},
                                                              {2, 1, {{-10, -40}, {11, 41}}}}));
  RecordingFeedback fb;
  const auto r = ParseE00ToTdf(path, nullptr, fb);
  EXPECT_EQ(r.coverage, "ponet.e00");
  EXPECT_EQ(r.lines, (Strings{"COAST 3 1.0000000E+01,4.0000000E+01 1.1000000E+01,4.1000000E+01 1.2000000E+01,-4.2500000E-01 0",
                              "COAST 0 0", "COAST 2 -1.0000000E+01,-4.0000000E+01 1.1000000E+01,4.1000000E+01 0"}));
  EXPECT_TRUE(fb.messages().empty());
  EXPECT_TRUE(fb.logLines().empty());
}

// The position comes from the LAB record and the code and name from the PAT row that points to it,
// so a line can only be finished once both sections are read. An empty name leaves the blank after
// the code in place, as in "B ", and the csv step reads such lines too.
TEST(ParseE00ToTdf, LabelsTakeCodeAndNameFromTheirAttributeRows) {
  E00Dir d;
  const auto path = d.write("aepoint.e00", E00LabFile("AEPOINT.E00", {{10.5, 40.25, " A", "FIRST FIELD"},
                                                                       {-7.75, -34.8, " B", ""},
                                                                       {1, 2, " C", "THIRD"}}));
  RecordingFeedback fb;
  const auto r = ParseE00ToTdf(path, nullptr, fb);
  EXPECT_EQ(r.coverage, "aepoint.e00");
  EXPECT_EQ(r.lines, (Strings{"AIRPORT 1 1.0500000E+01,4.0250000E+01 A FIRST FIELD",
                              "AIRPORT 1 -7.7500000E+00,-3.4800000E+01 B ",
                              "AIRPORT 1 1.0000000E+00,2.0000000E+00 C THIRD"}));
}

// A mesh whose centre cell is the projection centre: the centre lands in
// theater cell 512, 511 and marks tdf cell 2048, 2048.
MeshState CentredMesh() {
  // With 2049 cells a side the highest index is 2048, so the mark for the projection centre falls
  // in the last row and column of the grid.
  MeshState m;
  m.GridWidth = m.GridHeight = 2049;
  m.ProjOriginX = -256000;
  m.ProjOriginY = 256000;
  m.TheaterCenterPosX = m.TheaterCenterPosY = 1024;
  return m;
}

// One arc runs from the centre to a point far outside, the other holds the centre alone. As a
// river the first vanishes and one line is left; as a coast both stay, the first still counting 2
// points.
TEST(ParseE00ToTdf, ProjectionDropsArcsOutsideButKeepsCoastArcsWhole) {
  E00Dir d;
  const std::vector<E00Arc> arcs = {{1, 2, {{-114, 39}, {0, 0}}}, {2, 3, {{-114, 39}}}};
  const auto river = d.write("dnnet.e00", E00ArcFile("DNNET.E00", arcs));
  const auto coast = d.write("ponet.e00", E00ArcFile("PONET.E00", arcs));
  const MeshState mesh = CentredMesh();
  TTdfGrid marks(mesh.GridWidth, mesh.GridHeight, 0);
  // The projector writes its marks into the grid passed here, so the grid must outlive it. One
  // projector serves both files, and their marks gather in the same grid.
  E00Projector projector({-114, 39, false}, mesh, marks);
  RecordingFeedback fb;
  EXPECT_EQ(ParseE00ToTdf(river, &projector, fb).lines, (Strings{"RIVER 1 512,511 0"}));
  const auto coastLines = ParseE00ToTdf(coast, &projector, fb).lines;
  ASSERT_EQ(coastLines.size(), 2u);
  EXPECT_TRUE(coastLines[0].starts_with("COAST 2 512,511 ")) << coastLines[0];
  EXPECT_EQ(coastLines[1], "COAST 1 512,511 0");
  // The inside point of the dropped arc is still marked, and only it.
  int marked = 0;
  // The centre stands in both arcs of both files, yet the sum is 1: a hit sets its cell to 1 and
  // does not count up.
  for (uint8_t v : marks.values()) marked += v;
  EXPECT_EQ(marked, 1);
  EXPECT_EQ(marks[2048][2048], 1);
}

// The expected cells are about 1 km wide in the smaller theater. At latitude 39 a degree of
// longitude is 111.19 * cos(39°), about 86.4 km, so 4.5 km east is some 0.052 degrees and moves
// the column from 512 to 516. The extra half kilometre keeps the point away from a cell edge,
// where rounding could tip it.
TEST(ParseE00ToTdf, ProjectedCellsFollowTheTheaterSize) {
  const MeshState mesh = CentredMesh();
  TTdfGrid marks(10, 10, 0);  // smaller than the theater: nothing marked, nothing breaks
  struct Case {
    bool size128;
    double lon, lat;
    int64_t column, row;
    bool outside;
  };
  // 4 km east and 8 km north of the centre, in both theater sizes.
  const double east = -114 + 4.5 / (111.19 * std::cos(39 * M_PI / 180)), north = 39 + 8.5 / 111.19;
  // Rows grow to the north, from 511 to 520 for 8.5 km. The larger theater is checked at the
  // centre only, where both indices come out as twice the small ones or one more. The last point
  // lies 14 degrees east, roughly 1200 km, beyond the theater's edge.
  for (const Case& c : {Case{false, -114, 39, 512, 511, false}, Case{true, -114, 39, 1024, 1023, false},
                        Case{false, east, 39, 516, 511, false}, Case{false, -114, north, 512, 520, false},
                        Case{false, -100, 39, 0, 0, true}}) {
    E00Projector p({-114, 39, c.size128}, mesh, marks);
    const auto g = p.project(c.lon, c.lat);
    EXPECT_EQ(g.outside, c.outside) << c.lon << " " << c.lat;
    // For a point outside, column and row carry no meaning, and the zeros in that case are mere
    // fillers.
    if (!c.outside) {
      EXPECT_EQ(std::make_pair(g.column, g.row), std::make_pair(c.column, c.row)) << c.lon << " " << c.lat;
    }
  }
}

// Trouble in a file is told through the feedback and not thrown: messages for kinds of e00 that
// are not supported, log lines for damage, with the lines finished before it still returned.
TEST(ParseE00ToTdf, ErrorsEndTheFileAndKeepWhatCameBefore) {
  E00Dir d;
  std::string text = E00ArcFile("DNNET.E00", {{1, 2, {{1, 2}}}, {2, 3, {{3, 4}, {5, 6}}}});
  text.replace(text.find(" 5.0000000E+00 6.0000000E+00"), 28, " 5.0000000E+00");
  const auto bad = d.write("bad.e00", text);
  std::string dbl = E00ArcFile("DNNET.E00", {{1, 2, {{1, 2}}}});
  dbl.replace(dbl.find("ARC  2"), 6, "ARC  3");
  std::string lab3 = E00LabFile("PPPOINT.E00", {{1, 2, " A", "X"}});
  lab3.replace(lab3.find("LAB  2"), 6, "LAB  3");
  std::string badLabel = E00LabFile("PPPOINT.E00", {{1, 2, " A", "X"}});
  // The pattern is "E+00", ten blanks and the digit, which puts the digit at offset 14. That is
  // the first number after AREA and PERIMETER in the PAT row, the one that links the row to its
  // label; 7 points past the single label there is.
  badLabel.replace(badLabel.find("E+00          1") + 14, 1, "7");
  std::string compressed = "EXP  1 /DATA/DCW/PONET.E00\nARC  2\n";

  struct Case {
    std::string what, text;
    Strings lines, messages;
    std::string logPart;
  };
  const std::vector<Case> cases = {
      {"bad number", text, {"RIVER 1 1.0000000E+00,2.0000000E+00 0"}, {}, "reading stopped at line 6: too few fields for two points"},
      {"double precision", dbl, {}, {"e00 is of Double Precision ARC Type"}, ""},
      {"unknown coverage", E00ArcFile("LANDUSE.E00", {{1, 2, {{1, 2}}}}), {}, {"Unable to Process e00 due to unsupported e00 type"}, ""},
      {"other section", "EXP  0 /A/PONET.E00\nPAL  2\nEOS\n", {}, {"Unable to Process e00 due to unsupported e00 type"}, ""},
      {"LAB of other precision", lab3, {}, {}, ""},
      {"compressed", compressed, {}, {}, "uncompress it first"},
      {"one line", "EXP  0 /A/PONET.E00\n", {}, {}, "the file ends before line 2"},
      {"file ends in an arc", E00ArcFile("DNNET.E00", {{1, 2, {{1, 2}, {3, 4}, {5, 6}}}}).substr(0, 150), {}, {}, "ends before line 5"},
      {"label number too big", badLabel, {}, {}, "names label 7 of 1"},
  };
  for (const auto& c : cases) {
    const auto path = d.write("case.e00", c.text);
    RecordingFeedback fb;
    const auto r = ParseE00ToTdf(path, nullptr, fb);
    EXPECT_EQ(r.lines, c.lines) << c.what;
    EXPECT_EQ(fb.messages(), c.messages) << c.what;
    // An empty logPart means that nothing may be logged. It needs its own branch, since searching
    // for an empty string succeeds in any log line and would prove nothing.
    if (c.logPart.empty()) {
      EXPECT_TRUE(fb.logLines().empty()) << c.what;
    } else {
      ASSERT_EQ(fb.logLines().size(), 1u) << c.what;
      EXPECT_NE(fb.logLines()[0].find(c.logPart), std::string::npos) << c.what << ": " << fb.logLines()[0];
    }
  }
  // A file that cannot be found ends the same way as a damaged one: no lines, and one log entry
  // that names it.
  RecordingFeedback fb;
  EXPECT_TRUE(ParseE00ToTdf(d.dir / "missing.e00", nullptr, fb).lines.empty());
  ASSERT_EQ(fb.logLines().size(), 1u);
  EXPECT_NE(fb.logLines()[0].find("missing.e00"), std::string::npos);
}

// --- the independent reader -------------------------------------------------

std::optional<std::string> Program(const std::string& name) {
  // getenv gives null when PATH is unset, and a std::string must not be built from null, hence the
  // empty fallback below.
  const char* path = std::getenv("PATH");
  auto p = FindProgramOnPath(name, path ? path : "");
  if (!p) return std::nullopt;
  return p->string();
}

// The vertices of every feature of `layer` as the independent reader sees
// them: one list of x, y per feature, in file order.
std::vector<std::vector<std::pair<double, double>>> OgrGeometries(const std::string& ogrinfo, const fs::path& file,
                                                                  const std::string& layer) {
  // The tool prints geometries as text such as "LINESTRING (10 40,11 41)". The pattern's second
  // group takes what stands between the parentheses, which is then cut at commas into points and
  // at blanks into x and y.
  const auto r = testing::RunProgram({ogrinfo, "-ro", "-al", "-q", file.string(), layer});
  std::vector<std::vector<std::pair<double, double>>> out;
  std::regex geometry(R"((LINESTRING|POINT) ?\(([^)]*)\))");
  // The iterator refers to the output text and the regex without copying them, so both must be
  // named objects that live through the loop; a temporary in either place would leave it dangling.
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), geometry); it != std::sregex_iterator(); ++it) {
    std::vector<std::pair<double, double>> pts;
    std::stringstream ss((*it)[2].str());
    std::string pair;
    while (std::getline(ss, pair, ',')) {
      std::stringstream ps(pair);
      double x, y;
      ps >> x >> y;
      pts.emplace_back(x, y);
    }
    out.push_back(pts);
  }
  return out;
}

// The vertices of our tdf lines (unprojected).
std::vector<std::vector<std::pair<double, double>>> TdfGeometries(const Strings& lines) {
  std::vector<std::vector<std::pair<double, double>>> out;
  for (const auto& line : lines) {
    const auto f = SplitTokens(line, ' ');
    std::vector<std::pair<double, double>> pts;
    // The count in the second field decides how many fields are read as points. What follows them,
    // the closing 0 of an arc or the code and name of a point, is therefore never taken for a
    // coordinate.
    const int n = std::stoi(f[1]);
    for (int k = 0; k < n; ++k) {
      const auto xy = SplitTokens(f[2 + k], ',');
      pts.emplace_back(std::stod(xy[0]), std::stod(xy[1]));
    }
    out.push_back(pts);
  }
  return out;
}

void ExpectSameGeometries(const std::vector<std::vector<std::pair<double, double>>>& ours,
                          const std::vector<std::vector<std::pair<double, double>>>& theirs, const std::string& what) {
  // ASSERT leaves only this helper, not the test that called it. It is needed here because the
  // loops index both lists by the size of ours.
  ASSERT_EQ(ours.size(), theirs.size()) << what;
  for (std::size_t f = 0; f < ours.size(); ++f) {
    ASSERT_EQ(ours[f].size(), theirs[f].size()) << what << " feature " << f;
    for (std::size_t k = 0; k < ours[f].size(); ++k) {
      // The two sides reach their doubles by different ways, ours from the e00 text and theirs
      // from what the tool prints, so they are compared within a tolerance and not for equality.
      EXPECT_NEAR(ours[f][k].first, theirs[f][k].first, 1e-5) << what << " feature " << f << " point " << k;
      EXPECT_NEAR(ours[f][k].second, theirs[f][k].second, 1e-5) << what << " feature " << f << " point " << k;
    }
  }
}

TEST(ParseE00ToTdf, AgreesWithTheIndependentReader) {
  // The tool is optional: without it the test is reported as skipped, not failed.
  const auto ogrinfo = Program("ogrinfo");
  if (!ogrinfo) GTEST_SKIP() << "ogrinfo (Debian gdal-bin) is not installed";
  E00Dir d;
  // Arcs of 3, 2 and 5 points cover full and half-filled last lines. A negative number fills its
  // 14 columns, so -9.5 and -10.25 stand in the file as "-9.5000000E+00-1.0250000E+01" with no
  // blank between them.
  const std::vector<E00Arc> arcs = {{1, 2, {{10, 40}, {11, 41}, {12, -0.425}}},
                                    {2, 3, {{-10.125, -40.5}, {11, 41}}},
                                    {3, 1, {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {-9.5, -10.25}}}};
  const auto arcFile = d.write("ponet.e00", E00ArcFile("PONET.E00", arcs));
  const auto labFile = d.write("pppoint.e00", E00LabFile("PPPOINT.E00", {{10.5, 40.25, " A", "ONE"}, {-7.75, -34.8, " B", "TWO"}}));
  std::vector<std::pair<std::string, fs::path>> files = {{"ARC", arcFile}, {"LAB", labFile}};

  // The same coverages as the export tool writes them, where it is installed.
  const auto avcimport = Program("avcimport"), avcexport = Program("avcexport");
  if (avcimport && avcexport) {
    // The loop runs over a copy because its body appends to files; growing the vector while
    // iterating over it would invalidate the iterators.
    for (const auto& [layer, file] : std::vector(files)) {
      const fs::path cover = d.dir / "coverages" / file.stem();
      // Only the parent is made; the coverage folder itself is left for avcimport to create.
      fs::create_directories(cover.parent_path());
      ASSERT_EQ(testing::RunProgram({*avcimport, file.string(), cover.string()}).exitStatus, 0);
      const fs::path exported = d.dir / "exported" / file.filename();
      fs::create_directories(exported.parent_path());
      ASSERT_EQ(testing::RunProgram({*avcexport, cover.string(), exported.string()}).exitStatus, 0);
      files.emplace_back(layer, exported);
    }
  } else {
    std::printf("avcimport/avcexport (Debian avce00) not installed: only the test's own e00 files are compared\n");
  }
  for (const auto& [layer, file] : files) {
    RecordingFeedback fb;
    const auto r = ParseE00ToTdf(file, nullptr, fb);
    // The reader stops quietly at damage and returns what it has, so an empty log is checked first
    // to tell a full reading from a cut one.
    EXPECT_TRUE(fb.logLines().empty()) << file;
    // Point lines ("TYPE 1 x,y code name") read as arcs of one point.
    ExpectSameGeometries(TdfGeometries(r.lines), OgrGeometries(*ogrinfo, file, layer), file.string());
  }
}

// --- the batch operations ---------------------------------------------------

Paths PathsAt(const fs::path& exeDir) {
  // The slash at the end lets ExeDir be used as a prefix; the tests then look for the results in
  // theater/e00 below the given folder.
  Paths p;
  p.ExeDir = exeDir.string() + "/";
  return p;
}

// The files to be skipped hold the point 1,2, while the two coast files to be converted hold 3,4
// and 5,6, so the output shows which files were read and in which order.
TEST(ConvertE00FoldersToTdf, ConvertsOnlyLowerCaseNamesInSubfolders) {
  E00Dir d;
  const std::vector<E00Arc> arc = {{1, 2, {{1, 2}}}};
  d.write("root/ponet.e00", E00ArcFile("PONET.E00", arc));           // in the root: not converted
  d.write("root/a/b/PONET.E00", E00ArcFile("PONET.E00", arc));       // capitals: filtered
  d.write("root/a/b/ponet.e00", E00ArcFile("PONET.E00", {{1, 2, {{3, 4}}}}));
  d.write("root/a/ponet.txt", E00ArcFile("PONET.E00", arc));         // other extension
  d.write("root/c/ponet.e00", E00ArcFile("PONET.E00", {{1, 2, {{5, 6}}}}));
  d.write("root/c/lcpoly.e00", E00ArcFile("LCPOLY.E00", arc));       // not one of the six
  d.write("root/c/aepoint.e00", E00LabFile("AEPOINT.E00", {{1, 2, " A", "FIELD"}}));
  MeshState mesh;
  mesh.GridWidth = 20;
  mesh.GridHeight = 10;
  ViewState view;
  RecordingFeedback fb;
  E00TdfSettings settings;
  // With projection off the mesh supplies nothing but its width and height, which turn up in the
  // log and in the size of the tdf grid.
  settings.project = false;
  ConvertE00FoldersToTdf(d.dir / "root", settings, mesh, view, PathsAt(d.dir.path()), fb);
  const fs::path root = d.dir / "root";
  // Folders a and c first, then a's subfolder b.
  EXPECT_EQ(fb.logLines(), (Strings{"aWidth250 20", "aHeight250 10", (root / "c/aepoint.e00").string(),
                                    (root / "c/ponet.e00").string(), (root / "a/b/ponet.e00").string(),
                                    "done converting e00s!"}));
  const fs::path out = d.dir / "theater/e00";
  // Lines are gathered in the order in which folders are visited, so the arc from c comes before
  // the one from a/b.
  EXPECT_EQ(ReadLines(out / "coast.tdf"), (Strings{"COAST 1 5.0000000E+00,6.0000000E+00 0", "COAST 1 3.0000000E+00,4.0000000E+00 0"}));
  EXPECT_EQ(ReadLines(out / "airports.tdf"), (Strings{"AIRPORT 1 1.0000000E+00,2.0000000E+00 A FIELD"}));
  // Each kind gets its file even when no coverage fed it, and such a file is empty.
  for (const char* empty : {"river.tdf", "city.tdf", "label.tdf", "road.tdf"}) {
    EXPECT_TRUE(fs::exists(out / empty)) << empty;
    EXPECT_EQ(fs::file_size(out / empty), 0u) << empty;
  }
  EXPECT_EQ(view.TdfGrid.width(), 20);
  EXPECT_EQ(view.TdfGrid.height(), 10);
  EXPECT_TRUE(view.ShowTdfGrid);
}

// The output takes its name from the coverage in the header, here RDLINE in lower case, and not
// from whatever.e00.
TEST(ConvertSingleE00ToTdf, WritesTheKelFileOfTheCoverage) {
  E00Dir d;
  const auto file = d.write("in/whatever.e00", E00ArcFile("RDLINE.E00", {{1, 2, {{1, 2}}}}));
  MeshState mesh;
  ViewState view;
  RecordingFeedback fb;
  E00TdfSettings settings;
  settings.project = false;
  ConvertSingleE00ToTdf(file, settings, mesh, view, PathsAt(d.dir.path()), fb);
  EXPECT_EQ(ReadLines(d.dir / "theater/e00/rdline.e00.kel"), (Strings{"ROAD 1 1.0000000E+00,2.0000000E+00 0"}));
  // What gives no coverage writes nothing and says what it found.
  d.write("in/odd.e00", "EXP  0 C:\\..\\..\\evil\nARC  2\n");  // a header of no known coverage
  // The length is given because the text holds a NUL, at which a plain C string would end.
  d.write("in/garbage.e00", std::string("\x01\xff\x00zz\n\n", 7));
  fs::create_directories(d.dir / "in/folder.e00");
  struct Case {
    const char* file;
    const char* said;
  } refused[] = {{"in/odd.e00", "is no e00 export of a known coverage"},
                 {"in/garbage.e00", "is no e00 export of a known coverage"},
                 {"in/missing.e00", "no such file"},
                 {"in/folder.e00", "it is not a file"}};
  for (const auto& c : refused) {
    // Catching by hand lets the message be checked, which EXPECT_THROW does not do. ADD_FAILURE
    // records the miss and lets the remaining cases run.
    try {
      ConvertSingleE00ToTdf(d.dir / c.file, settings, mesh, view, PathsAt(d.dir.path()), fb);
      ADD_FAILURE() << c.file << " was taken";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
    }
  }
  // One entry in the folder, the file from the good run, shows that the refused inputs left
  // nothing behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(d.dir / "theater/e00"), fs::directory_iterator()), 1);
}

TEST(ConvertSingleE00ToTdf, CleansWhenAskedAndSaysWhereADamagedFileStopped) {
  E00Dir d;
  std::string text = E00ArcFile("RDLINE.E00", {{1, 2, {{1, 2}}}, {3, 4, {{3, 4}}}});
  const std::string whole = text;
  // The last character is the line break after EOS, so inserting at size - 1 puts the NULs at the
  // end of that line.
  text.insert(text.size() - 1, 500, '\0');  // NULs before the last line break, as some exports leave
  const auto file = d.write("in/rdline.e00", text);
  MeshState mesh;
  ViewState view;
  RecordingFeedback fb;
  E00TdfSettings settings;
  settings.project = false;
  settings.cleanup = true;
  ConvertSingleE00ToTdf(file, settings, mesh, view, PathsAt(d.dir.path()), fb);
  // Cleaning rewrites the input file itself; the NULs are gone from the e00 on disk and not just
  // from the text being parsed.
  EXPECT_EQ(testing::ReadText(file).find('\0'), std::string::npos);
  EXPECT_EQ(ReadLines(d.dir / "theater/e00/rdline.e00.kel").size(), 2u);

  // Cut short within the second arc: the first is kept, the run says it stopped.
  d.write("in/rdline.e00", whole.substr(0, whole.rfind("3.0000000E+00")));
  // The cut input still has the second arc's header, which promises one point, but not the point.
  // The exception comes after the output is written, so a caller that catches it finds a usable
  // file.
  settings.cleanup = false;
  try {
    ConvertSingleE00ToTdf(file, settings, mesh, view, PathsAt(d.dir.path()), fb);
    ADD_FAILURE() << "a damaged file ended as done";
  } catch (const ConversionError& e) {
    EXPECT_NE(std::string(e.what()).find("the 1 lines read before it were written"), std::string::npos) << e.what();
  }
  // One line, where the first run left two: a new run replaces the output and does not append to
  // it.
  EXPECT_EQ(ReadLines(d.dir / "theater/e00/rdline.e00.kel").size(), 1u);
}

// Each level is listed in name order before any of it is entered: a, b, c, then a's own list (w,
// x, x/deep), then b's. The folders are made in another order, so the result cannot come from the
// order of creation.
TEST(ListSubfoldersRecursive, ChildrenFirstThenEachChildsList) {
  E00Dir d;
  for (const char* f : {"r/b/y", "r/a/x/deep", "r/a/w", "r/c"}) fs::create_directories(d.dir / f);
  d.write("r/a/file", "");
  const fs::path r = d.dir / "r";
  EXPECT_EQ(ListSubfoldersRecursive(r),
            (std::vector<fs::path>{r / "a", r / "b", r / "c", r / "a/w", r / "a/x", r / "a/x/deep", r / "b/y"}));
  EXPECT_EQ(ListFolderFiles(r / "a"), (Strings{"file"}));
  // The link points back to the root. Following it would never end, and listing it would make the
  // count 8, so links to folders are neither entered nor listed.
  fs::create_directory_symlink(r, r / "c/loop");
  EXPECT_EQ(ListSubfoldersRecursive(r).size(), 7u);
}

// --- world files --------------------------------------------------------------

TEST(ConvertE00ToLonLat, ArcGroupsAndLabelRecords) {
  // A line file starts with the tag ARC. Each arc then holds its point count, its from and to
  // nodes and its points as 32-bit floats, and -1 closes the group that came from one e00 file.
  E00Dir d;
  const auto arcs = d.write("ponet.e00", E00ArcFile("PONET.E00", {{7, 8, {{10, 40}, {11.5, -41.25}, {12, 42}}}}));
  const auto labs = d.write("pppoint.e00", E00LabFile("PPPOINT.E00", {{1.5, -2.5, " A", "TOWN"}, {3, 4, " B", ""}}));
  RecordingFeedback fb;
  auto arcFile = NewE00WorldFile(E00Section::Arc, NumberFormat{'.'});
  EXPECT_EQ(ConvertE00ToLonLat(arcs, arcFile, fb), "ponet.e00");
  ByteWriter want;
  for (char c : std::string("ARC")) want.u8(uint8_t(c));
  want.i32(3), want.i32(7), want.i32(8);
  for (float v : {10.f, 40.f, 11.5f, -41.25f, 12.f, 42.f}) want.f32(v);
  want.i32(-1);
  EXPECT_EQ(arcFile.bytes.bytes(), want.bytes());
  EXPECT_EQ(arcFile.text, (Strings{"COAST 3 7 8 10|40 11.5|-41.25 12|42 endpoly", "#### END GROUP ####"}));

  // The decimal sign applies to the text only: 1.5 is written "1,5" there, while the binary keeps
  // it as a double. Names have no terminator in the binary, so their byte length goes first, 4 for
  // TOWN and 7 for the "No Name" that replaces an empty one.
  auto labFile = NewE00WorldFile(E00Section::Lab, NumberFormat{','});
  EXPECT_EQ(ConvertE00ToLonLat(labs, labFile, fb), "pppoint.e00");
  ByteWriter lab;
  for (char c : std::string("LAB")) lab.u8(uint8_t(c));
  lab.f64(1.5), lab.f64(-2.5), lab.i32(4);
  for (char c : std::string("TOWN")) lab.u8(uint8_t(c));
  lab.f64(3), lab.f64(4), lab.i32(7);
  for (char c : std::string("No Name")) lab.u8(uint8_t(c));
  EXPECT_EQ(labFile.bytes.bytes(), lab.bytes());
  EXPECT_EQ(labFile.text, (Strings{"LABEL 1,5 -2,5 TOWN", "LABEL 3 4 No Name"}));

  // An ARC file into a point file is skipped; a LAB file into a line file too.
  const auto before = labFile.bytes.bytes();
  ConvertE00ToLonLat(arcs, labFile, fb);
  EXPECT_EQ(labFile.bytes.bytes(), before);
  EXPECT_NE(fb.logLines().back().find("skipped"), std::string::npos);
}

TEST(ConvertE00ToLonLat, AStoppedFileKeepsWholeArcsAndEndsItsGroup) {
  E00Dir d;
  std::string text = E00ArcFile("DNNET.E00", {{1, 2, {{1, 2}}}, {2, 3, {{3, 4}, {5, 6}, {7, 8}}}});
  text.replace(text.find(" 7.0000000E+00"), 14, " 7.0000000Q+00");
  const auto path = d.write("dnnet.e00", text);
  RecordingFeedback fb;
  auto file = NewE00WorldFile(E00Section::Arc, NumberFormat{'.'});
  ConvertE00ToLonLat(path, file, fb);
  ByteWriter want;
  for (char c : std::string("ARC")) want.u8(uint8_t(c));
  want.i32(1), want.i32(1), want.i32(2), want.f32(1), want.f32(2), want.i32(-1);
  EXPECT_EQ(file.bytes.bytes(), want.bytes());
  ASSERT_EQ(fb.logLines().size(), 1u);
  EXPECT_NE(fb.logLines()[0].find("line 7: '7.0000000Q+00'"), std::string::npos) << fb.logLines()[0];
}

TEST(ConvertWorldE00, WritesTheSixFilesAndTheirText) {
  E00Dir d;
  d.write("e00/w/ponet.e00", E00ArcFile("PONET.E00", {{1, 2, {{1, 2}}}}));
  d.write("e00/w/aepoint.e00", E00LabFile("AEPOINT.E00", {{1, 2, " A", "FIELD"}}));
  RecordingFeedback fb;
  ConvertWorldE00(d.dir / "e00", d.dir / "lonlat", false, NumberFormat{'.'}, fb);
  const fs::path w = d.dir / "e00/w";
  EXPECT_EQ(fb.logLines(), (Strings{"listing dir " + (w / "").string(), (w / "aepoint.e00").string(),
                                    (w / "ponet.e00").string(), "done converting e00s!"}));
  for (const char* f : {"airports.lonlat", "river.line", "coast.line", "city.line", "label.lonlat", "road.lonlat"}) {
    ASSERT_TRUE(fs::exists(d.dir / "lonlat" / f)) << f;
    ASSERT_TRUE(fs::exists(d.dir / "lonlat" / (std::string(f) + ".txt"))) << f;
  }
  // Just the tag: a group end is written only for a file that was converted. The coast file adds
  // 12 bytes for count and nodes, 8 for one point and 4 for the closing -1, 27 in total.
  EXPECT_EQ(fs::file_size(d.dir / "lonlat/river.line"), 3u);
  EXPECT_EQ(fs::file_size(d.dir / "lonlat/coast.line"), 3u + 12 + 8 + 4);
  EXPECT_EQ(ReadLines(d.dir / "lonlat/airports.lonlat.txt"), (Strings{"AIRPORT 1 2 FIELD"}));
}

// --- objectives csv -------------------------------------------------------------

TEST(CreateObjectivesCsv, NumbersAirportsFromFourAndLabelsAfterThem) {
  // Ids run on from one file to the next: the airports take 4 and 5, the town 6. An airport
  // without a name is called after its id, NoName5. The input lines end in CR LF, and the CR must
  // not end up in a name.
  E00Dir d;
  d.write("theater/e00/airports.tdf", "AIRPORT 1 512,511 A FIRST FIELD\r\nAIRPORT 1 3,4 B \r\n");
  d.write("theater/e00/label.tdf", "LABEL 1 7,8 C TOWN\r\n");
  RecordingFeedback fb;
  CreateObjectivesCsv(PathsAt(d.dir.path()), fb);
  EXPECT_EQ(ReadLines(d.dir / "theater/e00/objectives.csv"),
            (Strings{"2.0 Objective Generate", "Name, Id, Object, X, Y, Z, Owner, CampId, Parent, Priority, FOwner",
                     "FIRST FIELD, 4, 1779, 512, 511, 0, 2, 4, 0, 40, 2", "NoName5, 5, 1779, 3, 4, 0, 2, 5, 0, 40, 2",
                     "TOWN, 6, 1780, 7, 8, 0, 2, 6, 0, 20, 2"}));
  // Unprojected tdf files hold no integer positions: nothing is written.
  d.write("theater/e00/label.tdf", "LABEL 1 1.0000000E+00,2.0000000E+00 C TOWN\r\n");
  // The csv of the first run has to go, or the check below would find it and could not tell
  // whether the failed run wrote one.
  fs::remove(d.dir / "theater/e00/objectives.csv");
  EXPECT_THROW(CreateObjectivesCsv(PathsAt(d.dir.path()), fb), ConversionError);
  EXPECT_FALSE(fs::exists(d.dir / "theater/e00/objectives.csv"));
  // A missing tdf file is reported as FileError, apart from the ConversionError for one whose
  // content does not fit.
  fs::remove(d.dir / "theater/e00/label.tdf");
  EXPECT_THROW(CreateObjectivesCsv(PathsAt(d.dir.path()), fb), FileError);
}

}  // namespace
}  // namespace tessaret
