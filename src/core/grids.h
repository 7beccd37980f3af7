// Two-dimensional grids of theater posts, indexed G[x][y].
//
// Storage is one contiguous block, x-major: the column G[x] is `height()`
// consecutive values. x runs along the file columns of a level file, y
// against its file rows (file row r is y = N - 1 - r).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/large_blocks.h"

namespace tessaret {

// Raised by Grid::at for an index outside the grid; the operations that the
// original guarded with a per-store catch catch exactly this.
class GridRangeError : public std::out_of_range {
 public:
  GridRangeError(long long x, long long y)
      : std::out_of_range("grid index out of range: " + std::to_string(x) + ", " + std::to_string(y)),
        x_(x), y_(y) {}
  long long x() const { return x_; }
  long long y() const { return y_; }

 private:
  long long x_, y_;
};

// Leaves the values of a resized vector unset, for grids whose every value
// is written right after they are made: the fresh pages are then first
// touched by the threads that fill them, not zeroed by one thread first.
// Large grids get blocks of their own, backed by huge pages.
template <class T>
struct GridAllocator : LargeBlockAllocator<T> {
  template <class U>
  struct rebind {
    using other = GridAllocator<U>;
  };
  GridAllocator() = default;
  template <class U>
  GridAllocator(const GridAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

template <class T>
class Grid {
 public:
  using value_type = T;

  Grid() = default;
  Grid(int width, int height, T fill = T{}) { resize(width, height, fill); }

  // Replaces the content: width x height values, all `fill`.
  void resize(int width, int height, T fill = T{}) {
    if (width < 0 || height < 0) throw std::invalid_argument("negative grid size");
    width_ = width;
    height_ = height;
    data_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
  }
  // Replaces the content by width x height values that are not set: the
  // caller writes every one of them before any is read.
  void resizeForOverwrite(int width, int height) {
    if (width < 0 || height < 0) throw std::invalid_argument("negative grid size");
    width_ = width;
    height_ = height;
    data_.clear();
    data_.shrink_to_fit();
    data_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  }
  void clear() {
    width_ = height_ = 0;
    data_.clear();
    data_.shrink_to_fit();
  }

  int width() const { return width_; }    // extent of the first index (x)
  int height() const { return height_; }  // extent of the second index (y)
  bool empty() const { return data_.empty(); }
  bool inside(long long x, long long y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // Unchecked column access: g[x][y].
  T* operator[](std::size_t x) { return data_.data() + x * static_cast<std::size_t>(height_); }
  const T* operator[](std::size_t x) const { return data_.data() + x * static_cast<std::size_t>(height_); }

  // Checked access; throws GridRangeError.
  T& at(long long x, long long y) {
    if (!inside(x, y)) throw GridRangeError(x, y);
    return (*this)[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
  }
  const T& at(long long x, long long y) const {
    if (!inside(x, y)) throw GridRangeError(x, y);
    return (*this)[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
  }

  std::span<T> column(int x) { return {(*this)[x], static_cast<std::size_t>(height_)}; }
  std::span<const T> column(int x) const { return {(*this)[x], static_cast<std::size_t>(height_)}; }
  std::span<T> values() { return data_; }
  std::span<const T> values() const { return data_; }

  void fill(T v) { std::fill(data_.begin(), data_.end(), v); }
  bool operator==(const Grid& o) const = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<T, GridAllocator<T>> data_;
};

using TSrtmGrid = Grid<int16_t>;      // elevations, signed 16-bit
using TTextureGrid = Grid<uint32_t>;  // texture ids
using TNormalGrid = Grid<uint8_t>;    // normal bytes
using TCityGrid = Grid<uint16_t>;     // builder marks
using TTdfGrid = Grid<uint8_t>;       // vector marks

// File order F[r][c] (r = file row) to grid order G[c][N-1-r]. The file-order
// grid is held in the same container with the first index as row. Both
// conversions work on square and rectangular grids (N = extent of r).
template <class T>
Grid<T> ToGridOrder(const Grid<T>& f) {
  const int rows = f.width(), cols = f.height();
  Grid<T> g(cols, rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) g[c][rows - 1 - r] = f[r][c];
  return g;
}

template <class T>
Grid<T> ToFileOrder(const Grid<T>& g) {
  const int cols = g.width(), rows = g.height();
  Grid<T> f(rows, cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) f[r][c] = g[c][rows - 1 - r];
  return f;
}

// In-place form used for the square texture grid.
template <class T>
void ToGridOrderInPlace(Grid<T>& g) {
  g = ToGridOrder(g);
}

}  // namespace tessaret
