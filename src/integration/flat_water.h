// -flatwater: the water of level 0 laid as a pilot expects it, after the
// repair and objective passes and before the levels are written.
//
// - Sea: every sea post at 0, also where a footprint or ramp reached it.
// - Shore: land below 0 that touches the sea, or touches such land, is
//   raised to 0, so that no sea stands above the land beside it; a pad
//   below 0 is raised whole and stays flat.
// - Lakes: all water posts of one lake at one elevation, the lowest of the
//   land posts that touch its water (its outlet); a lake without such land
//   keeps its lowest water post.
// Footprints and ramps stop at the water: their water posts take the
// water's level ("pads" below), their land posts stay as the passes left
// them.
#pragma once

#include <cstdint>

#include "core/feedback.h"
#include "core/grids.h"
#include "integration/water_map.h"

namespace tessaret {

// How many posts one kind of move changed, and the largest change (ft).
struct WaterMoves {
  int64_t posts = 0;
  int largest = 0;
  void add(int from, int to);
  void merge(const WaterMoves& other);
};

struct FlatWaterMoves {
  WaterMoves lakes, sea, shore, pads;
  int64_t lakeCount = 0;
};

// Levels the water of `g` by `map`. `beforeObjectives`, when given, is the
// grid before the objective passes: water posts that the passes moved count
// as "pads", the others as lakes or sea.
FlatWaterMoves FlattenWater(TSrtmGrid& g, const WaterMap& map, const TSrtmGrid* beforeObjectives = nullptr);

// The log lines: one a kind, with the posts moved and the largest move.
void LogFlatWater(const FlatWaterMoves& moves, Feedback& fb);

}  // namespace tessaret
