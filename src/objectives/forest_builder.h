// The forest builder: runs of up to 18 neighbouring level-2 forest tiles
// along x become forest objectives whose trees stand on a 100 m grid over
// every post of the run.
#pragma once

#include <string>
#include <vector>

#include "core/feedback.h"
#include "objectives/builder_theater.h"
#include "objectives/builder_tiles.h"
#include "objectives/class_data_lists.h"

namespace tessaret {

inline constexpr int kMaxForestRegion = 18;  // posts
inline constexpr int kForestRunRegions = 30;  // a run ends after this many regions
inline constexpr int kTreesPerPost = 90;

struct ForestPost {
  int x = 0, y = 0;
  bool operator==(const ForestPost&) const = default;
};

// Offset k (0 … 89) of the tree grid, in feet: the first (1640.42,
// -1312.336), the last (-1312.336, 1312.336).
struct TreeOffset {
  long double x, y;
};
TreeOffset ForestTreeOffset(int k);

// Extends `region` from post (x, y) along x over forest tiles (2000), which
// become region tiles (3000), up to 18 posts and short of the grid's last
// column and the first and last rows.
void GrowForestRegion(TCityGrid& city, int x, int y, std::vector<ForestPost>& region);

struct ForestObjectiveWriter {
  const TileKinds& kinds;
  const TTextureGrid& textures;
  Random& random;
  ObjectivePools& pools;  // the run's working copy
  ClassDataLists& lists;
  int id;

  // "forest_" + x0 + "_" + (1023 - y0): class lines for the first region of
  // each size, shared by the later ones; then the TacEdit line.
  void CreateForestObjective(const std::vector<ForestPost>& region, Feedback& fb);
  // The trees of post (x, y) of a region whose origin is (x0, y0): 90 FED
  // lines on a forest tile, none elsewhere; returns their number.
  int AddObjectiveFeatures(int x0, int y0, int x, int y, Feedback& fb);
};

std::string ForestObjectiveName(int x, int y);

// One run; the lists are saved when it completes or at the thirtieth region.
void BuildForests(BuilderSession& s, Feedback& fb);

}  // namespace tessaret
