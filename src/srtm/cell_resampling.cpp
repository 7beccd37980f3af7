/*
 * Fills the projected grid either forwards, by averaging the posts that land in a cell, or
 * backwards, by looking up the post nearest to a cell's centre. Both work through batches of
 * columns: threads compute indices into a shared buffer, each column writing its own stretch, and
 * the calling thread then sums or stores the results. The backward way turns a centre into lon and
 * lat with LambertAzimuthalInverse, packs the post into one integer key and leaves the values to a
 * PostSource, which reads a grid in memory or loads tiles on demand.
 */
#include "srtm/cell_resampling.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "core/parallel.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "srtm/resampling.h"
#include "srtm/srtm3_file.h"
#include "srtm/tile_placement.h"
#include "support/lambert_azimuthal_equal_area.h"
#include "support/packed_dms.h"
#include "support/projections.h"

namespace tessaret {

Resampling ParseResampling(const std::string& text) {
  if (text == "last") return Resampling::Last;
  if (text == "nearest") return Resampling::Nearest;
  if (text == "average") return Resampling::Average;
  throw UsageError("'" + text + "' is no resampling; give last (the default), nearest or average");
}

const char* ResamplingName(Resampling r) {
  switch (r) {
    case Resampling::Nearest: return "nearest";
    case Resampling::Average: return "average";
    default: return "last";
  }
}

bool LambertAzimuthalInverse(const SphereCentre& c, double& x, double& y) {
  const double px = (x - c.falseEasting) / c.radius, py = (y - c.falseNorthing) / c.radius;
  const double rho = std::hypot(px, py);
  // Written as a negation so that a NaN distance is refused as well.
  if (!(rho <= 2.0)) return NoImage(x, y);
  constexpr double kDeg = 180.0 / 3.14159265358979323846;
  if (rho == 0) {
    x = c.lon0 * kDeg;
    y = std::asin(c.sinLat0) * kDeg;
    return true;
  }
  // On the unit sphere rho is the chord 2 sin(cc / 2), so rho = 1 gives an angular distance of 60
  // degrees.
  const double cc = 2.0 * std::asin(rho / 2.0), sinC = std::sin(cc), cosC = std::cos(cc);
  // Rounding can push the sum just past 1, where asin gives NaN.
  const double lat = std::asin(std::clamp(cosC * c.sinLat0 + py * sinC * c.cosLat0 / rho, -1.0, 1.0));
  // The sum is not wrapped: a centre at 170 degrees and an offset of 20 give 190.
  const double lon = c.lon0 + std::atan2(px * sinC, rho * c.cosLat0 * cosC - py * c.sinLat0 * sinC);
  x = lon * kDeg;
  y = lat * kDeg;
  return true;
}

namespace {

int Threads(int asked) {
  return asked > 0 ? asked : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

SphereCentre CentreOf(const ScatterInput& in) {
  const auto params = SetupLambertAzimuthal({kEarthRadius, in.centreLonPacked, in.centreLatPacked, 0, 0});
  if (!params) throw UsageError("the projection centre is not a point of the globe");
  return params->centre;
}

// Leaves the void -32768 and other values below -499 as they are.
int16_t Cleaned(int16_t v) { return (v >= -499 && v <= -1) ? 0 : v; }

}  // namespace

void ScatterAverage(const ScatterInput& in, TSrtmGrid& grid, Feedback& fb,
                    const std::function<void()>& onStoreFailure) {
  const auto params = SetupLambertAzimuthal({kEarthRadius, in.centreLonPacked, in.centreLatPacked, 0, 0});
  if (!params) throw UsageError("the projection centre is not a point of the globe");
  std::vector<int64_t> sum(std::size_t(grid.width()) * grid.height(), 0);
  std::vector<int32_t> count(sum.size(), 0);
  const int threads = Threads(in.threads);
  const int batch = std::max(64, 64 * threads);
  const int rows = std::max(in.rows, 0);
  std::vector<int64_t> target(std::size_t(batch) * rows);
  // Where post (i, j) lands: x, y and its cell.
  auto land = [&](int i, int j, double& x, double& y) {
    x = in.west + i / in.postsPerDegree;
    y = in.rowsFromSouth ? in.originLat + j / in.postsPerDegree : in.originLat - j / in.postsPerDegree;
    LambertAzimuthalForward(*params, x, y);
    const double dy = in.rowsFromSouth ? y - in.originY : in.originY - y;
    // Converting NaN, infinity or a huge value to an integer is undefined, so these become
    // INT64_MIN, which lies off the grid.
    const auto cell = [](double v) { return std::fabs(v) < 4e18 ? Round(v) : INT64_MIN; };
    return std::pair<int64_t, int64_t>{cell((x - in.minX) / kCellSize), cell(dy / kCellSize)};
  };
  fb.stage(in.columns);
  for (int i0 = 0; i0 < in.columns; i0 += batch) {
    const int i1 = std::min(in.columns, i0 + batch);
    ForEachIndexInSlices(threads, i0, i1, [&](int i) {
      int64_t* out = &target[std::size_t(i - i0) * rows];
      for (int j = 0; j < rows; ++j) {
        double x, y;
        const auto [gx, gy] = land(i, j, x, y);
        // Column-major index, the order in which the cells are written back; -1 marks a post off
        // the grid.
        out[j] = grid.inside(gx, gy) ? gx * grid.height() + gy : -1;
      }
    });
    // Done on one thread, since several columns may add to the same cell; this also keeps the log
    // in post order.
    for (int i = i0; i < i1; ++i) {
      const int64_t* t = &target[std::size_t(i - i0) * rows];
      const int16_t* src = (*in.area)[i];
      for (int j = 0; j < rows; ++j) {
        // The buffer holds just the mark, so the position is computed again for the log. A void
        // post off the grid is reported too, as this test comes first.
        if (t[j] < 0) {
          double x, y;
          const auto [gx, gy] = land(i, j, x, y);
          fb.log("EXCEPTION(" + IntToStr(i) + "," + IntToStr(j) + ")! px " + IntToStr(gx) + ", py " + IntToStr(gy));
          fb.log("x " + FormatGeneral(x, in.numbers) + ", y " + FormatGeneral(y, in.numbers));
          fb.log("i " + IntToStr(i) + ", j " + IntToStr(j));
          onStoreFailure();
          continue;
        }
        if (src[j] == kVoid) continue;
        sum[t[j]] += src[j];
        ++count[t[j]];
      }
      fb.stagePosition(i + 1);
    }
  }
  int16_t* cells = grid.values().data();
  for (std::size_t k = 0; k < sum.size(); ++k)
    if (count[k] > 0) cells[k] = static_cast<int16_t>(Round(double(sum[k]) / count[k]));
}

// The key is used directly as a position in the grid's values, which requires a grid of exactly
// rows + 1 posts per column.
void GridPosts::fetch(std::span<const int64_t> keys, std::span<int16_t> out) {
  const int16_t* v = grid_.values().data();
  for (std::size_t k = 0; k < keys.size(); ++k) out[k] = keys[k] < 0 ? kVoid : v[keys[k]];
}

struct TilePosts::Cache {
  // Held by reference, so the Paths object must outlive the TilePosts.
  const Paths& paths;
  AreaBox box;
  int rows;  // 1200 h: the last post index of a column
  int threads;
  // By tile index i * h + j: the tile, or null when missing or not read.
  std::vector<std::shared_ptr<TSrtmGrid>> tiles;
  // Set even when the file is missing, so following batches that need the tile do not search for
  // it again.
  std::vector<bool> read;
};

TilePosts::TilePosts(const Paths& paths, const AreaBox& box, int threads)
    : cache_(new Cache{paths, box, 1200 * box.heightTiles(), Threads(threads), {}, {}}) {
  const std::size_t n = std::size_t(box.widthTiles()) * box.heightTiles();
  cache_->tiles.resize(n);
  cache_->read.resize(n, false);
}
TilePosts::~TilePosts() = default;

void TilePosts::fetch(std::span<const int64_t> keys, std::span<int16_t> out) {
  Cache& c = *cache_;
  const int w = c.box.widthTiles(), h = c.box.heightTiles();
  const int64_t stride = c.rows + 1;
  // A shared edge post is taken from the eastern and the northern tile, as
  // placing the tiles from the south and the west leaves it.
  auto tileOf = [&](int64_t key, int& dc, int& dr) {
    const int col = int(key / stride), row = int(key % stride);
    // With two tiles across, column 1200 gives tile 1, offset 0, while the last column 2400 is
    // held back to tile 1, offset 1200. Rows run southwards: row 1200 stays in tile 0 at offset
    // 1200, row 1201 goes to tile 1 at offset 1.
    const int i = std::min(col / 1200, w - 1), j = row == 0 ? 0 : std::min((row - 1) / 1200, h - 1);
    dc = col - 1200 * i;
    dr = row - 1200 * j;
    return i * h + j;
  };
  // The tiles this batch needs are read; the others are dropped.
  std::vector<bool> needed(c.tiles.size(), false);
  for (int64_t key : keys) {
    if (key < 0) continue;
    int dc, dr;
    needed[tileOf(key, dc, dr)] = true;
  }
  for (std::size_t t = 0; t < c.tiles.size(); ++t) {
    // Tiles the batch does not touch are released, so memory follows the span of a batch.
    if (!needed[t]) {
      c.tiles[t].reset();
      c.read[t] = false;
      continue;
    }
    if (c.read[t]) continue;
    const int lon = c.box.west + int(t) / h, lat = c.box.north - int(t) % h;
    if (const auto file = FindTileFile(c.paths, FlatTilePath(c.paths, lon, lat))) {
      c.tiles[t] = std::make_shared<TSrtmGrid>(kHgtSize, kHgtSize, 0);
      PlaceTileRows(*file, *c.tiles[t], 0, 0, kHgtSize, kHgtSize);
    }
    c.read[t] = true;
  }
  const int chunks = std::max(1, std::min(c.threads, int(keys.size() / 4096) + 1));
  // Tiles are loaded above on the calling thread, so the lookups here just read them, and each
  // slice writes its own part of out.
  ForEachIndexInSlices(chunks, 0, chunks, [&](int part) {
    const std::size_t a = keys.size() * part / chunks, b = keys.size() * (part + 1) / chunks;
    for (std::size_t k = a; k < b; ++k) {
      if (keys[k] < 0) {
        out[k] = kVoid;
        continue;
      }
      int dc, dr;
      const auto& tile = c.tiles[tileOf(keys[k], dc, dr)];
      out[k] = tile ? Cleaned((*tile)[dc][dr]) : 0;
    }
  });
}

void ProjectNearest(const ScatterInput& in, int width, int height, PostSource& posts, TSrtmGrid& grid, Feedback& fb) {
  const SphereCentre centre = CentreOf(in);
  const double west = in.west, ppd = in.postsPerDegree;
  const int threads = Threads(in.threads);
  const int batch = std::max(16, 16 * threads);
  std::vector<int64_t> keys(std::size_t(batch) * std::max(height, 0));
  std::vector<int16_t> values(keys.size());
  fb.stage(width);
  for (int x0 = 0; x0 < width; x0 += batch) {
    const int x1 = std::min(width, x0 + batch);
    ForEachIndexInSlices(threads, x0, x1, [&](int gx) {
      int64_t* out = &keys[std::size_t(gx - x0) * height];
      for (int gy = 0; gy < height; ++gy) {
        double lon = in.minX + gx * kCellSize;
        double lat = in.rowsFromSouth ? in.originY + gy * kCellSize : in.originY - gy * kCellSize;
        out[gy] = -1;
        if (!LambertAzimuthalInverse(centre, lon, lat)) continue;
        // The post whose cell (half a post on each side) holds the point.
        const double fc = std::floor((lon - west) * ppd + 0.5);
        // At 1200 posts a degree an offset of 1.0004 degrees gives 1200.98 and post 1200, while
        // 1.0005 gives 1201.1 and post 1201.
        const double fr = std::floor((in.rowsFromSouth ? lat - in.originLat : in.originLat - lat) * ppd + 0.5);
        // The upper limits are inclusive, as the posts run from 0 to columns and 0 to rows.
        // Comparing as double keeps far values from the integer conversion.
        if (fc < 0 || fc > in.columns || fr < 0 || fr > in.rows) continue;
        out[gy] = int64_t(fc) * (in.rows + 1) + int64_t(fr);
      }
    });
    const std::size_t n = std::size_t(x1 - x0) * height;
    posts.fetch(std::span<const int64_t>(keys.data(), n), std::span<int16_t>(values.data(), n));
    for (int gx = x0; gx < x1; ++gx) std::copy_n(&values[std::size_t(gx - x0) * height], height, grid[gx]);
    fb.stagePosition(x1);
  }
}

}  // namespace tessaret
