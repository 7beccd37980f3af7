// Small shoreline files and polygon sets built in the tests, and the real
// data of the shared data folder.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/file_io.h"
#include "worlddata/gshhs_poly.h"

namespace tessaret::testing {

inline std::filesystem::path RealData(const std::string& name) {
  const char* env = std::getenv("TESSARET_REAL_DATA");
  return std::filesystem::path(env ? env : "/work/shared/data") / name;
}

// One record of a GSHHS file; points in degrees (longitude 0 .. 360).
struct GshhsRecord {
  int32_t id = 0;
  int32_t level = 1;
  std::vector<std::pair<double, double>> points;  // lon, lat
  int32_t countOverride = INT32_MIN;              // a damaged count
};

inline int32_t Micro(double deg) { return static_cast<int32_t>(std::llround(deg * 1e6)); }

inline std::vector<uint8_t> GshhsBytes(const std::vector<GshhsRecord>& records) {
  ByteWriter w;
  for (const auto& r : records) {
    w.i32(r.id);
    w.i32(r.countOverride != INT32_MIN ? r.countOverride : static_cast<int32_t>(r.points.size()));
    w.i32(r.level);
    for (int k = 0; k < 4; ++k) w.i32(0);  // header box: replaced by the points' extremes
    w.i32(1234);                           // area, tenths of km²
    w.i32(7);
    w.i16(0);
    w.i16(1);
    for (const auto& [lon, lat] : r.points) {
      w.i32(Micro(lon));
      w.i32(Micro(lat));
    }
  }
  return w.bytes();
}

// A polygon of the shifted frame from longitudes and latitudes in degrees.
inline TGshhsPoly ShiftedPoly(int32_t id, int32_t level, const std::vector<std::pair<double, double>>& lonLat) {
  TGshhsPoly p;
  p.Id = id;
  p.Level = level;
  for (const auto& [lon, lat] : lonLat)
    p.Points.push_back({static_cast<float>(lon - kShiftedFrameOffset), static_cast<float>(lat)});
  p.NumPoints = static_cast<int32_t>(p.Points.size());
  p.West = p.East = p.Points[0].x;
  p.South = p.North = p.Points[0].y;
  for (const auto& q : p.Points) {
    p.West = std::min(p.West, q.x);
    p.East = std::max(p.East, q.x);
    p.South = std::min(p.South, q.y);
    p.North = std::max(p.North, q.y);
  }
  return p;
}

// A rectangle lon0..lon1 x lat0..lat1, counter-clockwise.
inline TGshhsPoly Box(int32_t id, int32_t level, double lon0, double lat0, double lon1, double lat1) {
  return ShiftedPoly(id, level, {{lon0, lat0}, {lon1, lat0}, {lon1, lat1}, {lon0, lat1}});
}

inline TGshhsFile SetOf(std::vector<TGshhsPoly> polys) {
  TGshhsFile f;
  f.Polys = std::move(polys);
  f.Count = static_cast<int32_t>(f.Polys.size());
  return f;
}

}  // namespace tessaret::testing
