/*
 * Compares ProjectPoint with the PROJ command-line program for five map projections, over a table
 * of centres and points. For each projection and centre the points go through the outside program
 * in one run, and its answers are then matched one by one with the results computed here,
 * including whether a point has an image at all. A second test needs no outside program and covers
 * unknown modes and bad input. The centres are packed degrees-minutes-seconds, while the points
 * are plain decimal degrees.
 */
#include "support/projections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/temp_dir.h"
#include "support/packed_dms.h"

namespace tessaret {
namespace {

using XY = std::optional<std::pair<double, double>>;

// The two spellings of each centre are kept by hand and have to name the same angle. A mismatch
// would look like an error in the projection.
struct Centre {
  double lon, lat;              // packed degrees-minutes-seconds
  const char *projLon, *projLat;  // the same angles as the outside program reads them
  double falseEasting = 0, falseNorthing = 0;
};

// The table has centres in both hemispheres, on the equator and at both poles, where projection
// formulas often branch. One centre carries false offsets, to show that they are added.
const Centre kCentres[] = {
    {9000000.0, 50050000.0, "9", "50d50'"},
    {127000000.0, 38000000.0, "127", "38"},
    {-122030000.0, 37045030.5, "-122d30'", "37d45'30.5\""},
    {139041000.0, -35020015.0, "139d41'", "-35d20'15\"", 1500.0, -2500.0},
    {20000000.0, 0.0, "20", "0"},
    {0.0, 90000000.0, "0", "90"},
    {-60000000.0, -90000000.0, "-60", "-90"},
};

// Points near and far from every centre: some lie beyond the horizon of the
// gnomonic and orthographic projections, some at a centre's antipode.
const std::pair<double, double> kPoints[] = {
    {50.0, 9.0},    {9.0, 50.8},     {9.001, 50.834}, {0.0, 0.0},    {-179.5, -50.0}, {127.5, 37.9},
    {180.0, 0.0},   {-60.0, -89.9},  {10.0, 90.0},    {100.0, -45.0}, {139.7, -35.3},  {-122.5, 37.7},
    {-75.0, 10.0},  {45.0, 60.0},
};

std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  // A single quote cannot stand inside a single-quoted shell string, so the string is closed, an
  // escaped quote is added and the string is opened again. Angles such as 50d50' need this.
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

bool HaveProj() { return std::system("command -v proj >/dev/null 2>&1") == 0; }

// Forward projection of every point by the outside program; nothing where it
// reports that a point has no image.
std::vector<XY> ProjByOracle(const std::string& name, const Centre& c, const std::vector<std::pair<double, double>>& pts) {
  testing::TempDir dir;
  std::ostringstream in;
  // Seventeen significant digits carry a double through text unchanged, so both sides project the
  // same point.
  in.precision(17);
  for (const auto& [lon, lat] : pts) in << lon << ' ' << lat << '\n';
  testing::WriteText(dir / "in.txt", in.str());
  std::ostringstream cmd;
  cmd.precision(17);
  // The radius has to equal the 6370997 passed to ProjectPoint in the comparison.
  cmd << "proj -f %.9f +proj=" << name << " +R=6370997 " << ShellQuote(std::string("+lon_0=") + c.projLon) << ' '
      << ShellQuote(std::string("+lat_0=") + c.projLat) << " +x_0=" << c.falseEasting << " +y_0=" << c.falseNorthing
      << ' ' << ShellQuote((dir / "in.txt").string());
  FILE* p = popen(cmd.str().c_str(), "r");
  // An empty result does not pass unnoticed, since the caller asserts that there is one answer per
  // point.
  if (!p) return {};
  std::string out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  std::vector<XY> result;
  std::istringstream lines(out);
  for (std::string x, y; lines >> x >> y;) {
    // The program prints a star for a point it cannot project. Keeping an empty entry for it holds
    // answers and points at the same index.
    if (x == "*" || y == "*") result.push_back(std::nullopt);
    else result.push_back(std::make_pair(std::stod(x), std::stod(y)));
  }
  return result;
}

TEST(Projections, AgreeWithPROJOnEveryModeCentreAndPoint) {
  if (!HaveProj()) GTEST_SKIP() << "the proj command (Debian proj-bin) is not installed";
  // The mode numbers of the dispatcher and the projection each stands for.
  const std::pair<int, const char*> modes[] = {{0, "laea"}, {1, "aeqd"}, {2, "stere"}, {3, "gnom"}, {4, "ortho"}};
  int projected = 0, withoutImage = 0;
  for (const auto& [mode, name] : modes) {
    for (const Centre& c : kCentres) {
      std::vector<std::pair<double, double>> pts(std::begin(kPoints), std::end(kPoints));
      // The centre itself and its antipode.
      const double lon0 = PackedDmsToDegrees(c.lon), lat0 = PackedDmsToDegrees(c.lat);
      pts.push_back({lon0, lat0});
      // The antipode mirrors the latitude and shifts the longitude by 180 degrees towards zero, so
      // it stays in range: 127 becomes -53.
      pts.push_back({lon0 > 0 ? lon0 - 180.0 : lon0 + 180.0, -lat0});
      const std::vector<XY> expected = ProjByOracle(name, c, pts);
      ASSERT_EQ(expected.size(), pts.size()) << name;
      for (size_t i = 0; i < pts.size(); ++i) {
        double x = pts[i].first, y = pts[i].second;
        // x and y go in as longitude and latitude and come back as the projected position, so the
        // messages take the point from pts.
        const bool ok = ProjectPoint(x, y, mode, 6370997.0, c.lon, c.lat, c.falseEasting, c.falseNorthing);
        const std::string where = std::string(name) + " centre " + c.projLon + " " + c.projLat + " point " +
                                  std::to_string(pts[i].first) + " " + std::to_string(pts[i].second);
        ASSERT_EQ(ok, expected[i].has_value()) << where;
        // The conditional picks which of the two counters to raise.
        ++(ok ? projected : withoutImage);
        if (!ok) {
          EXPECT_EQ(x, HUGE_VAL) << where;
          EXPECT_EQ(y, HUGE_VAL) << where;
          continue;
        }
        const auto [ex, ey] = *expected[i];
        // The tolerance has a fixed part and one that grows with the distance: at 6000000 it is
        // about 0.006. Stereographic and gnomonic results can get very large, where a fixed limit
        // alone would be too strict.
        EXPECT_NEAR(x, ex, 1e-5 + 1e-9 * std::fabs(ex)) << where;
        EXPECT_NEAR(y, ey, 1e-5 + 1e-9 * std::fabs(ey)) << where;
      }
    }
  }
  // The table reaches both sides of every projection's limits.
  EXPECT_GT(projected, 300);
  EXPECT_GT(withoutImage, 30);
}

TEST(Projections, UnknownModesLeaveThePointAndBadInputHasNoImage) {
  struct Case {
    int mode;
    double radius, centreLat, lon, lat;
    bool projected;
    double x, y;  // expected lon/lat on return
  };
  // Two kinds of failure are told apart: an unknown mode returns false and leaves the point as it
  // was, while bad input under a known mode returns false and sets both values to HUGE_VAL. The
  // fourth case is the centre itself, which lands at 0, 0.
  const Case cases[] = {
      {5, 6370997.0, 50050000.0, 50.0, 9.0, false, 50.0, 9.0},
      {-1, 6370997.0, 50050000.0, 50.0, 9.0, false, 50.0, 9.0},
      {99, 6370997.0, 50050000.0, 50.0, 9.0, false, 50.0, 9.0},
      {0, 6370997.0, 50050000.0, 9.0, 50.8333333333333333, true, 0.0, 0.0},
      {0, 0.0, 50050000.0, 50.0, 9.0, false, HUGE_VAL, HUGE_VAL},
      {1, -1.0, 50050000.0, 50.0, 9.0, false, HUGE_VAL, HUGE_VAL},
      {2, NAN, 50050000.0, 50.0, 9.0, false, HUGE_VAL, HUGE_VAL},
      {3, 6370997.0, 91000000.0, 50.0, 9.0, false, HUGE_VAL, HUGE_VAL},
      {4, 6370997.0, 50050000.0, 50.0, 90.5, false, HUGE_VAL, HUGE_VAL},
      {0, 6370997.0, 50050000.0, NAN, 9.0, false, HUGE_VAL, HUGE_VAL},
  };
  for (const Case& c : cases) {
    double x = c.lon, y = c.lat;
    EXPECT_EQ(ProjectPoint(x, y, c.mode, c.radius, 9000000.0, c.centreLat, 0, 0), c.projected) << "mode " << c.mode;
    // Infinite values are compared exactly, since the difference of two infinities is NaN and fits
    // no tolerance.
    if (std::isinf(c.x)) {
      EXPECT_EQ(x, c.x) << "mode " << c.mode;
      EXPECT_EQ(y, c.y) << "mode " << c.mode;
    } else {
      EXPECT_NEAR(x, c.x, 1e-6) << "mode " << c.mode;
      EXPECT_NEAR(y, c.y, 1e-6) << "mode " << c.mode;
    }
  }
}

}  // namespace
}  // namespace tessaret
