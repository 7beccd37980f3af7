// Workbench operations of this subsystem: the self-tests of the vertex
// normals and of the support library.
#include <string>

#include "workbench/operation_table.h"
#include "state/session.h"
#include "terrain_files/vertex_normals.h"
#include "support/byte_order.h"
#include "support/projections.h"

namespace tessaret {

namespace {

// Two operations that take no parameters and whose results go to the log: one computes the normal
// of a post in a small grid, the other runs the byte-order helpers and then each projection in the
// table. Neither compares its results with expected values, so the reader of the log is the judge.
// The results are computed afresh on each run, except that the projection of mode 0 is kept and
// fed to one last call with mode 5.
constexpr const char* kTab = "Grids";

void NormalsSelfTest(Session&, const Params&, Feedback& fb) {
  const TSrtmGrid g(3, 4, 0);  // rows 0 … 2, each 4 values long
  // In a grid of 3 by 4 the post (1, 1) has a neighbour on all four sides, so this run does not
  // touch the borders.
  const PostNormal p = ComputePostNormal(g, 1, 1, 4096);
  fb.log("x1: " + IntToStr(p.azimuth) + " x2: " + IntToStr(p.slope));
}

void LogByteOrderTests(Feedback& fb, NumberFormat fmt) {
  // The library's normal of one sloped post: a = 100, b = 100 on level 0.
  const PostNormal n = NormalFromNeighbours(100, 0, 100, 0, 1, 1, 4096);
  fb.log("x1: " + IntToStr(n.azimuth));
  fb.log("x2: " + IntToStr(n.slope));
  fb.log("test(52): " + IntToStr(test(52)));
  fb.log("MakeBigEndianDll(12, 10): " + IntToStr(MakeBigEndianDll(12, 10)));
  uint8_t first = 0, second = 0;
  // 589 is 2 * 256 + 77, so the two bytes to look for in the log are 2 and 77.
  SplitBigEndian(589, first, second);
  fb.log("val " + IntToStr(589));
  fb.log("res0 " + IntToStr(first));
  fb.log("res1 " + IntToStr(second));
  fb.log("MakeLittleEndian(-30, -63): " + IntToStr(MakeLittleEndian(-30, -63)));
  fb.log("MakeFloat(111, 103, 114, 97): " + FormatGeneral(MakeFloat(111, 103, 114, 97), fmt));
}

// One projection of the test point; returns the projected pair.
std::pair<double, double> LogProjection(Feedback& fb, NumberFormat fmt, const std::string& label, int mode, double lon,
                                        double lat, const char* xName, const char* yName) {
  // ProjectPoint overwrites lon and lat with its result. They are by-value parameters here, so the
  // caller's test point stays at 50, 9 for the next projection.
  ProjectPoint(lon, lat, mode, 6370997.0, 9000000.0, 50050000.0, 0.0, 0.0);
  fb.log(label);
  fb.log(xName + FormatGeneral(lon, fmt));
  fb.log(yName + FormatGeneral(lat, fmt));
  return {lon, lat};
}

void DllSelfTest(Session& s, const Params&, Feedback& fb) {
  const NumberFormat fmt = s.numberFormat;
  LogByteOrderTests(fb, fmt);
  const double lon = 50.0, lat = 9.0;
  // Starts as (0, 0), which is what the last call gets if the table holds no entry of mode 0.
  std::pair<double, double> lamAz;
  for (const ProjectionEntry& e : Projections()) {
    // Changes only the names printed before the numbers, not the calculation.
    const bool planeNames = e.label == "Gnom" || e.label == "Ortho";
    const auto xy = LogProjection(fb, fmt, std::string(e.label), e.mode, lon, lat, planeNames ? "x " : "lon ",
                                  planeNames ? "y " : "lat ");
    if (e.mode == 0) lamAz = xy;
  }
  // Mode 5 has no projection: the Lambert result comes back unchanged.
  LogProjection(fb, fmt, "LamAzInv", 5, lamAz.first, lamAz.second, "lon ", "lat ");
}

}  // namespace

std::vector<Operation> FoundationOperations() {
  return {
      {"normals", "BTN_normalsClick", "Normals", kTab, "", {}, NormalsSelfTest,
       "reads and writes no file: a self-test of the vertex normals, logged",
       "log a self-test of the vertex normals of a small grid"},
      {"dll-tests", "BTN_dllClick", "DLL Tests", kTab, "", {}, DllSelfTest,
       "reads and writes no file: a self-test of the byte order and projection functions, logged",
       "log a self-test of the byte order and projection functions"},
  };
}

}  // namespace tessaret
