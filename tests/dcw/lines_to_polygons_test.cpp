// Lines joined into polygons: the chaining order checked against a direct
// recursive reading of the rule, the file round trip from e00 files, and
// the city polygons.
#include <gtest/gtest.h>

#include <random>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/recording_feedback.h"
#include "dcw/coast_line_file.h"
#include "dcw/e00_conversion.h"
#include "dcw/lines_to_polygons.h"
#include "dcw/e00_fixture.h"
#include "fixtures/temp_dir.h"
#include "worlddata/coast_poly_file.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using Pts = std::vector<DbPoint>;

TLine Line(Pts pts, int from = 0, int to = 0) { return {from, to, std::move(pts), false}; }

// The rule read literally: linear scans and recursion.
void ReferenceChain(TLineGroup& g, DbPoint e, TPolygon& poly) {
  // The point e is the open end of the polygon so far. A line that starts and ends there is taken
  // before others, and the end doesn't move.
  for (TLine& l : g.lines)
    if (!l.used && !l.points.empty() && l.points.front() == e && l.points.back() == e) {
      // The last point is left out because the next line begins with it.
      poly.points.insert(poly.points.end(), l.points.begin(), l.points.end() - 1);
      l.used = true;
      ReferenceChain(g, e, poly);
      // This leaves the loop but not the function. When the inner call has run its chain to the
      // end, this call still goes on below from the same e.
      break;
    }
  for (TLine& l : g.lines)
    if (!l.used && !l.points.empty() && (l.points.front() == e || l.points.back() == e)) {
      // After this the line starts at e and its far end is at the back, where the chain goes on:
      // with e = c, the line a, d, c becomes c, d, a.
      if (!(l.points.front() == e) || l.points.back() == e) ReverseLine(l);
      poly.points.insert(poly.points.end(), l.points.begin(), l.points.end() - 1);
      l.used = true;
      ReferenceChain(g, l.points.back(), poly);
      return;
    }
}

// The group is taken by value, since chaining marks and reverses lines and the caller still needs
// its own untouched.
std::vector<TPolygon> ReferencePolygons(TLineGroup g) {
  std::vector<TPolygon> out;
  for (TLine& l : g.lines) {
    if (l.used) continue;
    l.used = true;
    TPolygon p;
    // A line without points has no end to step back from, and it gives a polygon without points.
    if (!l.points.empty()) {
      p.points.assign(l.points.begin(), l.points.end() - 1);
      ReferenceChain(g, l.points.back(), p);
    }
    out.push_back(p);
  }
  return out;
}

TEST(ChainLines, SmallGroups) {
  const DbPoint a{0, 0}, b{1, 0}, c{1, 1}, d{0, 1}, x{5, 5};
  struct Case {
    std::string what;
    std::vector<TLine> lines;
    std::vector<Pts> polygons;
  };
  // In the fourth group, a, b leads to b, where the loop adds b, x. The inner call takes b, c and
  // adds b, then finds nothing at c. The outer call resumes at b, takes b, d and adds b again,
  // which makes a, b, x, b, b. The last point of a chain is never stored, so c and d are missing.
  const std::vector<Case> cases = {
      {"one line", {Line({a, b, c})}, {{a, b}}},
      {"two lines end to end, the second stored reversed", {Line({a, b, c}), Line({a, d, c})}, {{a, b, c, d}}},
      {"a closed loop at the end is taken first, then the way on",
       {Line({a, b}), Line({b, c}), Line({b, x, b}), Line({c, d})}, {{a, b, x, b, c}}},
      {"after the loop's own chain, the outer call goes on from the same point",
       {Line({a, b}), Line({b, x, b}), Line({b, c}), Line({b, d})}, {{a, b, x, b, b}}},
      {"separate pieces give separate polygons", {Line({a, b}), Line({c, d}), Line({b, x})}, {{a, b}, {c}}},
      {"a line of no points", {Line({}), Line({a, b})}, {{}, {a}}},
  };
  for (const auto& c : cases) {
    TLineGroup g{c.lines};
    std::vector<Pts> got;
    for (const auto& p : GroupPolygons(g)) got.push_back(p.points);
    EXPECT_EQ(got, c.polygons) << c.what;
  }
  TLineGroup g{{Line({a, b, c}, 1, 2), Line({a, d, c}, 3, 4)}};
  GroupPolygons(g);
  EXPECT_EQ(g.lines[1].points, (Pts{c, d, a})) << "reversed in memory";
  // The nodes are swapped together with the points, so that fromNode still belongs to the first
  // point.
  EXPECT_EQ(std::make_pair(g.lines[1].fromNode, g.lines[1].toNode), std::make_pair(4, 3));
}

TEST(ChainLines, SameAsTheRecursiveRuleOnRandomGroups) {
  std::mt19937 rng(12);
  for (int round = 0; round < 400; ++round) {
    // Few distinct points, so that ends meet often and loops occur.
    const int pointsOnGrid = 2 + int(rng() % 6);
    // The braces fix the order of the two draws, x before y, so the seed gives the same groups
    // with any compiler.
    auto point = [&] { return DbPoint{float(rng() % pointsOnGrid), float(rng() % 2)}; };
    TLineGroup g;
    const int n = 1 + int(rng() % 14);
    for (int k = 0; k < n; ++k) {
      Pts pts;
      // Lengths run from 0 to 3, so empty lines and lines of a single point, which are closed on
      // themselves, take part as well.
      const int len = int(rng() % 4);
      for (int j = 0; j < len; ++j) pts.push_back(point());
      g.lines.push_back(Line(pts, k, -k));
    }
    // The reference must run first: it works on a copy, while GroupPolygons changes g itself.
    const auto want = ReferencePolygons(g);
    const auto got = GroupPolygons(g);
    ASSERT_EQ(got.size(), want.size()) << "round " << round;
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k].points, want[k].points) << "round " << round;
  }
}

TEST(ChainLines, AGroupOfAQuarterMillionLinesNeedsNoDeepStack) {
  // One chain of pieces, each but the first stored reversed: every step is
  // a reversal, and the chain is as long as the group.
  const int n = 250000;
  TLineGroup g;
  g.lines.push_back(Line({{0, 0}, {1, 0}}));
  // Line k is stored from k + 1 back to k, so the chain always meets it at its last point. The
  // values stay below 2 to the 24th and are therefore exact as floats, which the comparison of
  // ends needs.
  for (int k = 1; k < n; ++k) g.lines.push_back(Line({{float(k + 1), 0}, {float(k), 0}}));
  const auto polys = GroupPolygons(g);
  ASSERT_EQ(polys.size(), 1u);
  // Each line has two points and gives all but its last, so there is one point for each line.
  EXPECT_EQ(polys[0].points.size(), std::size_t(n));
}

TEST(LinesToPolygons, FromE00FilesToCoastPolyAndBack) {
  TempDir d;
  using testing::E00ArcFile;
  // Two coverages: a square in three arcs (one stored backwards) and a lone arc.
  testing::WriteText(d / "e00/t1/ponet.e00",
                     (fs::create_directories(d / "e00/t1"),
                      E00ArcFile("PONET.E00", {{1, 2, {{10.25, 40}, {11, 40}}},
                                               {3, 2, {{10.25, 41.125}, {11, 41.125}, {11, 40}}},
                                               {3, 1, {{10.25, 41.125}, {10.25, 40}}}})));
  testing::WriteText(d / "e00/t2/ponet.e00",
                     (fs::create_directories(d / "e00/t2"), E00ArcFile("PONET.E00", {{1, 2, {{-1.5, -2}, {-3, -4}, {-5, -6}}}})));
  RecordingFeedback fb;
  ConvertWorldE00(d / "e00", d / "lonlat", false, NumberFormat{'.'}, fb);
  RecordingFeedback lf;
  LinesToPolygons(d / "lonlat/coast.line", d / "lonlat/coast.poly", lf);
  EXPECT_EQ(lf.logLines(),
            (std::vector<std::string>{"linefile.aLength 1", "linefile group.aLength 3", "linefile.aLength 2",
                                      "linefile group.aLength 1", "creating polygons for group 0/1", "group has 3 lines",
                                      "creating polygons for group 1/1", "group has 1 lines", "number of polygons 2",
                                      "numpoints 4", "numpoints 2", "wrote 2 polygons"}));
  const auto polys = ReadPolygonFile(d / "lonlat/coast.poly");
  ASSERT_EQ(polys.size(), 2u);
  // Arc 1 gives one point and ends at 11, 40. Arc 2 ends there, is reversed and gives two, and arc
  // 3 gives one and returns to the start. The coordinates are exact as floats, so they can be
  // compared for equality.
  EXPECT_EQ(polys[0].points, (Pts{{10.25f, 40}, {11, 40}, {11, 41.125f}, {10.25f, 41.125f}}));
  // The lone arc has three points, and its last one, -5, -6, is left out even though nothing
  // follows it.
  EXPECT_EQ(polys[1].points, (Pts{{-1.5f, -2}, {-3, -4}}));
  // Two polygons with a 4-byte count each, and six points of 8 bytes; the file has no header.
  EXPECT_EQ(fs::file_size(d / "lonlat/coast.poly"), 2 * 4 + 6 * 8u);
  // The coast-polygon reader of the sea fix reads the same points.
  const auto theirs = ReadCoastPolyFile(d / "lonlat/coast.poly");
  ASSERT_EQ(theirs.size(), polys.size());
  for (std::size_t k = 0; k < polys.size(); ++k) {
    ASSERT_EQ(theirs[k].size(), polys[k].points.size());
    for (std::size_t j = 0; j < theirs[k].size(); ++j)
      EXPECT_EQ(std::make_pair(theirs[k][j].x, theirs[k][j].y), std::make_pair(polys[k].points[j].x, polys[k].points[j].y));
  }
}

TEST(LinesToPolygons, DamagedLineFilesWriteNothing) {
  TempDir d;
  ByteWriter ok;
  for (char c : std::string("ARC")) ok.u8(uint8_t(c));
  // One whole line of one point, but no marker after it, so each case can choose how the file goes
  // on.
  ok.i32(1), ok.i32(1), ok.i32(2), ok.f32(1), ok.f32(2);
  struct Case {
    std::string what;
    std::vector<uint8_t> bytes;
    std::string reason;
  };
  auto with = [&](std::initializer_list<int32_t> more) {
    ByteWriter w;
    w.raw(ok.bytes());
    for (int32_t v : more) w.i32(v);
    return w.bytes();
  };
  const std::vector<Case> cases = {
      {"no -1 after the last line", with({}), "has no -1 marker"},
      {"a count past the end", with({-1, 1000000, 0, 0}), "gives 1000000 points"},
      {"a negative count", with({-1, -7, 0, 0}), "gives -7 points"},
      {"ends inside a line header", with({5}), "ends inside line 2 of group 1"},
      {"another header", {'L', 'A', 'B', 0, 0, 0, 0}, "does not start with \"ARC\""},
  };
  for (const auto& c : cases) {
    testing::WriteBytes(d / "coast.line", c.bytes);
    RecordingFeedback fb;
    try {
      LinesToPolygons(d / "coast.line", d / "coast.poly", fb);
      // This is reached if nothing was thrown, which would otherwise pass unnoticed.
      ADD_FAILURE() << c.what;
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.what << ": " << e.what();
    }
    EXPECT_FALSE(fs::exists(d / "coast.poly")) << c.what;
  }
}

TEST(CityPolygons, AreasFirstThenJoinedLines) {
  const DbPoint a{0, 0}, b{1, 0}, c{1, 1}, d{0, 1}, x{7, 7};
  const std::vector<DbCityRecord> records = {
      {1, 9, {a, b, c}},        // line: its type is dropped
      {0, 4, {x, x, x}},        // area: keeps its type
      {1, 3, {a, d, c}},        // meets the first line's end reversed
      {1, 2, {x, b, c, x}},     // closed on itself
      {1, 2, {c}},              // one point at nobody's end any more
  };
  RecordingFeedback fb;
  const auto polys = CityPolygons(records, fb);
  // The area makes one polygon and the four lines make three, as records 1 and 3 are joined.
  ASSERT_EQ(polys.size(), 4u);
  EXPECT_EQ(polys[0].type, 4);
  EXPECT_EQ(polys[0].points, (Pts{x, x, x}));
  // Joined lines get type 1 whatever their records said, here 9 and 3.
  EXPECT_EQ(polys[1].type, 1);
  EXPECT_EQ(polys[1].points, (Pts{a, b, c, d})) << "closed: the repeat of the start left out";
  EXPECT_EQ(polys[2].points, (Pts{x, b, c}));
  EXPECT_EQ(polys[3].points, (Pts{})) << "a single point closes on itself";
  EXPECT_EQ(fb.logLines(), (std::vector<std::string>{"4 lines and 1 polygons", "4 polygons"}));
}

TEST(CityPolygons, FileRoundTrip) {
  TempDir d;
  ByteWriter in;
  in.i32(2);
  in.u8(1), in.u8(5), in.i32(3), in.f32(0), in.f32(0), in.f32(1), in.f32(0), in.f32(0), in.f32(0);
  in.u8(0), in.u8(6), in.i32(1), in.f32(2), in.f32(3);
  testing::WriteBytes(d / "cityLineAndPolygon.db", in.bytes());
  RecordingFeedback fb;
  CityLinesToPolygons(d / "cityLineAndPolygon.db", d / "cityPolygon.db", fb);
  ByteWriter want;
  want.i32(2);
  // The area comes first although it was second in the source, and the byte that told lines from
  // areas is gone. The line returns to its start, so two of its three points are written.
  want.u8(6), want.i32(1), want.f32(2), want.f32(3);
  want.u8(1), want.i32(2), want.f32(0), want.f32(0), want.f32(1), want.f32(0);
  EXPECT_EQ(testing::ReadBytes(d / "cityPolygon.db"), want.bytes());
}

}  // namespace
}  // namespace tessaret
