// The two ways of filling the projected grid besides the scatter of the
// last post: the post nearest to each cell's centre (the inverse
// projection of every centre), and the mean of the posts of each cell.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "core/feedback.h"
#include "core/grids.h"
#include "srtm/projection.h"
#include "support/sphere_centre.h"

namespace tessaret {

// The inverse of LambertAzimuthalForward: x, y in metres on entry, lon and
// lat in degrees on return; false (both HUGE_VAL) beyond the circle of
// radius 2R, which no point reaches.
bool LambertAzimuthalInverse(const SphereCentre& centre, double& x, double& y);

// The scatter with the mean instead of the last post: every cell takes the
// mean of the valid (not -32768) posts that land in it, rounded to nearest;
// cells without one keep what they hold. Stores outside the grid are logged
// as in ScatterProjected.
void ScatterAverage(const ScatterInput& in, TSrtmGrid& grid, Feedback& fb, const std::function<void()>& onStoreFailure);

// Gives the values of source posts by index: post (c, r) at lon = west +
// c/ppd and lat = originLat -/+ r/ppd, c in 0 .. columns, r in 0 .. rows.
// fetch() gets a batch of keys (c (rows + 1) + r, or -1 for none) and fills
// `out` (-32768 for -1).
class PostSource {
 public:
  virtual ~PostSource() = default;
  virtual void fetch(std::span<const int64_t> keys, std::span<int16_t> out) = 0;
};

// Posts of a grid in memory: key c (rows + 1) + r is grid[c][r].
class GridPosts : public PostSource {
 public:
  explicit GridPosts(const TSrtmGrid& grid) : grid_(grid) {}
  void fetch(std::span<const int64_t> keys, std::span<int16_t> out) override;

 private:
  const TSrtmGrid& grid_;
};

// Posts of the tiles of a box at full resolution (1200 a degree), read when
// a batch needs them and kept while following batches do (the posts of a
// batch are looked up on `threads` threads, 0: every core); a missing tile
// gives 0, as the area grid holds. Values -499 .. -1 become 0. Where tiles
// share an edge the eastern and the northern one give the post.
class TilePosts : public PostSource {
 public:
  TilePosts(const Paths& paths, const AreaBox& box, int threads = 0);
  ~TilePosts() override;
  void fetch(std::span<const int64_t> keys, std::span<int16_t> out) override;

 private:
  struct Cache;
  std::unique_ptr<Cache> cache_;
};

// Fills cells (gx, gy), gx < width, gy < height, of `grid` with the post of
// `in`'s area nearest to the cell centre (minX + 250 gx, originY -/+ 250 gy)
// through `posts`; cells whose centre lies outside the posts become -32768.
void ProjectNearest(const ScatterInput& in, int width, int height, PostSource& posts, TSrtmGrid& grid, Feedback& fb);

}  // namespace tessaret
