#include "integration/vertex_normals.h"

#include <cmath>

namespace tessaret {

PostNormal NormalFromDifferences(double a, double b, int n) {
  constexpr double kHalfPi = 1.5707963267948966;
  constexpr double kTwoPi = 6.283185307179586;
  double c = NormalVerticalScale(n);
  const double s = 1.0 / std::sqrt(a * a + b * b + c * c);
  a *= s;
  b *= s;
  c *= s;
  const double theta = std::atan2(std::sqrt(a * a + b * b), c);
  double phi;
  if (std::fabs(a) < 1e-6)
    phi = b >= 0 ? kHalfPi : -kHalfPi;
  else
    phi = std::atan2(b, a);
  if (phi < 0) phi += kTwoPi;
  double q = theta * 63.99 / kHalfPi;
  if (q < 0) q = 0;
  PostNormal out;
  out.azimuth = static_cast<uint8_t>(static_cast<int64_t>(std::floor(phi * 255.99 / kTwoPi)));
  out.slope = static_cast<uint8_t>(static_cast<int64_t>(std::floor(q)));
  return out;
}

PostNormal ComputePostNormal(const TSrtmGrid& g, int x, int y, int n) {
  double a = 0, b = 0;
  if (x > 0 && x < n - 1 && y > 0 && y < n - 1) {
    a = static_cast<double>(g[x][y + 1]) - g[x][y - 1];
    b = static_cast<double>(g[x - 1][y]) - g[x + 1][y];
  }
  return NormalFromDifferences(a, b, n);
}

}  // namespace tessaret
