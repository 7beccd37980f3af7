/*
 * Turns shoreline rings into the bytes of a shoreline file. GshhsBytes settles the order of
 * records and ids, and AppendRecord lays out each one. The header's bounds and area come from the
 * closed ring with continuous longitudes, while the points are folded back into one turn.
 */
#include "gis/gshhs_writer.h"

#include <algorithm>
#include <cmath>

#include "core/file_io.h"

namespace tessaret {

namespace {

constexpr double kMeanRadiusKm = 6371.0088;
constexpr double kRad = 3.14159265358979323846 / 180.0;

int32_t Micro(double degrees) { return static_cast<int32_t>(std::llround(degrees * 1e6)); }

void PutI16(uint8_t* p, int16_t v) { PutU16(p, static_cast<uint16_t>(v)); }

std::vector<std::pair<double, double>> Closed(std::vector<std::pair<double, double>> pts) {
  if (!pts.empty() && pts.front() != pts.back()) pts.push_back(pts.front());
  return pts;
}

// Longitudes made continuous along the ring, the first one in 0 .. 360.
std::vector<double> Unwrapped(const std::vector<std::pair<double, double>>& pts) {
  // Needs at least one point, as the maximum below is dereferenced. Each step takes the short way
  // round: 359, 1 becomes 359, 361, and since that passes 360 the ring is shifted to -1, 1.
  std::vector<double> lon;
  lon.reserve(pts.size());
  for (const auto& [x, y] : pts) {
    double v = x;
    if (lon.empty()) {
      v = std::fmod(v, 360.0);
      if (v < 0) v += 360.0;
    } else {
      while (v - lon.back() > 180) v -= 360;
      while (v - lon.back() < -180) v += 360;
    }
    lon.push_back(v);
  }
  // A ring that reaches past 360 degrees is taken across the prime meridian
  // instead: its west becomes negative.
  if (*std::max_element(lon.begin(), lon.end()) > 360)
    for (double& v : lon) v -= 360;
  return lon;
}

void AppendRecord(std::vector<uint8_t>& out, int32_t id, const ShorelineRing* ring) {
  const std::size_t at = out.size();
  const auto pts = ring ? Closed(ring->points) : std::vector<std::pair<double, double>>{};
  // Forty bytes of header and eight for each point, zeroed, so that a record without a ring needs
  // no further fields.
  out.resize(at + 40 + 8 * pts.size(), 0);
  uint8_t* p = out.data() + at;
  PutU32(p, static_cast<uint32_t>(id));
  PutU32(p + 4, static_cast<uint32_t>(pts.size()));
  PutU32(p + 8, static_cast<uint32_t>(ring ? ring->level : 0));
  PutU32(p + 32, 3);        // version of the layout
  PutI16(p + 38, -1);       // source unknown
  if (pts.empty()) return;
  const auto lon = Unwrapped(pts);
  double south = pts[0].second, north = south;
  for (const auto& pt : pts) {
    south = std::min(south, pt.second);
    north = std::max(north, pt.second);
  }
  const double west = *std::min_element(lon.begin(), lon.end()), east = *std::max_element(lon.begin(), lon.end());
  PutU32(p + 12, static_cast<uint32_t>(Micro(west)));
  PutU32(p + 16, static_cast<uint32_t>(Micro(east)));
  PutU32(p + 20, static_cast<uint32_t>(Micro(south)));
  PutU32(p + 24, static_cast<uint32_t>(Micro(north)));
  PutU32(p + 28, static_cast<uint32_t>(std::llround(RingAreaKm2(pts) * 10)));
  // Follows from the shift in Unwrapped: a ring from -1 to 1 is marked 1.
  PutI16(p + 36, west < 0 ? 1 : 0);
  for (std::size_t k = 0; k < pts.size(); ++k) {
    double x = std::fmod(lon[k], 360.0);
    if (x < 0) x += 360.0;
    int32_t mx = Micro(x);
    // Rounding can reach the full turn: 359.9999999 becomes 360000000 and is stored as 0.
    if (mx >= 360000000) mx -= 360000000;
    PutU32(p + 40 + 8 * k, static_cast<uint32_t>(mx));
    PutU32(p + 44 + 8 * k, static_cast<uint32_t>(Micro(pts[k].second)));
  }
}

}  // namespace

double RingAreaKm2(const std::vector<std::pair<double, double>>& pts) {
  if (pts.size() < 3) return 0;
  const auto closed = Closed(pts);
  const auto lon = Unwrapped(closed);
  double sum = 0;
  // Sums the strips between each edge and the south pole. The 2 cancels on a ring that returns to
  // its first longitude, but counts on one that circles a pole. A one-degree square on the equator
  // gives about 12364 km2, whichever way it runs.
  for (std::size_t k = 0; k + 1 < closed.size(); ++k)
    sum += (lon[k + 1] - lon[k]) * kRad *
           (2 + std::sin(closed[k].second * kRad) + std::sin(closed[k + 1].second * kRad));
  return std::fabs(sum) * kMeanRadiusKm * kMeanRadiusKm / 2;
}

std::vector<uint8_t> GshhsBytes(const std::vector<ShorelineRing>& rings) {
  std::vector<uint8_t> out;
  int32_t id = 0;
  std::size_t record = 0;
  for (const auto& ring : rings) {
    // Ring 34 finds its place reserved: the filler takes record 34 and the ring record 35, still
    // with id 34.
    while (record == 34 || record == 134) {
      AppendRecord(out, -1, nullptr);
      ++record;
    }
    AppendRecord(out, id++, &ring);
    ++record;
  }
  return out;
}

}  // namespace tessaret
