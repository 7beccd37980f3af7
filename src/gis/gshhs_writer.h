// Shoreline rings written as a GSHHS binary file: little-endian records of
// id, n, level, west, east, south, north (micro-degrees), area (tenths of
// km2), version, greenwich, source, then n points of int32 micro-degrees,
// longitudes 0 .. 360.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace tessaret {

struct ShorelineRing {
  int32_t level = 1;  // 1 land, 2 lake, 3 island in a lake, 4 pond on such an island
  // Longitude, latitude in degrees: |lon| <= 360, |lat| <= 90.
  std::vector<std::pair<double, double>> points;
};

// The area of a ring on the sphere of the mean earth radius, km2.
double RingAreaKm2(const std::vector<std::pair<double, double>>& lonLat);

// The file's bytes. Each ring is closed (its first point repeated at the
// end when it is not already); its longitudes are unwrapped along the ring,
// so a ring across the prime meridian gets greenwich 1 and a negative west
// and one past 180 degrees an east above 180; points are stored 0 .. 360.
// The shoreline loaders pass over records 34 and 134: an empty record
// (level 0, no points) stands in each of those places, so that every ring
// is loaded. Ids count the rings from 0.
std::vector<uint8_t> GshhsBytes(const std::vector<ShorelineRing>& rings);

}  // namespace tessaret
