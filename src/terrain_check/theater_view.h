// An installed theater as the checks see it: the six levels read through
// their offset files into grid order, with what each post's record can tell.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/grids.h"
#include "core/paths.h"
#include "integration/integrate.h"

namespace tessaret {

// A square grid indexed g[x][y] like Grid, whose storage is not filled
// when made: the reader writes every value, on all cores, so that the
// memory is first touched there in parallel.
template <class T>
class ViewGrid {
 public:
  void allocate(int n) {
    n_ = n;
    data_ = std::make_unique_for_overwrite<T[]>(std::size_t(n) * std::size_t(n));
  }
  int width() const { return n_; }
  int height() const { return n_; }
  bool inside(long long x, long long y) const { return x >= 0 && y >= 0 && x < n_ && y < n_; }
  T* operator[](std::size_t x) { return data_.get() + x * std::size_t(n_); }
  const T* operator[](std::size_t x) const { return data_.get() + x * std::size_t(n_); }
  // Gives the storage back once no check reads it any more.
  void release() {
    n_ = 0;
    data_.reset();
  }

 private:
  int n_ = 0;
  std::unique_ptr<T[]> data_;
};

// What a post of a level view holds.
enum class PostState : uint8_t {
  Written,    // the record of this position: the Apply's values for it
  Shared,     // its records are named again by a later offset entry, whose values they hold
  LeftAlone,  // in a flat segment that -ignoresharedsegments may have left as it was
};

struct LevelView {
  int level = 0;
  int n = 0;         // posts per side
  int segments = 0;  // segments per side
  std::string levelPath, offsetPath;  // as shown in messages
  ViewGrid<int16_t> elevation;  // grid order
  ViewGrid<uint8_t> band, azimuth, slope;
  ViewGrid<PostState> state;
  int64_t sharedEntries = 0;     // offset entries whose records a later entry names again
  int64_t leftAloneSegments = 0;  // flat segments not tested (with -ignoresharedsegments)
};

struct LevelView;

// The elevations of a level's grid as far as the files tell them: the
// level's own written posts, else the finer level's post at twice the
// coordinates (the halving), where that is known. Read from the levels
// themselves, so it holds nothing of its own.
class KnownGrid {
 public:
  // `finer`: the known grid of the level above, null for level 0.
  void view(const LevelView* level, const KnownGrid* finer) {
    level_ = level;
    finer_ = finer;
  }
  inline bool known(int x, int y) const;
  inline int16_t value(int x, int y) const;  // 0 where not known

 private:
  // The posts the level itself does not hold: those of the finer level.
  bool knownAbove(int x, int y) const { return finer_ && finer_->known(2 * x, 2 * y); }
  int16_t valueAbove(int x, int y) const { return finer_ ? finer_->value(2 * x, 2 * y) : int16_t(0); }

  const LevelView* level_ = nullptr;
  const KnownGrid* finer_ = nullptr;
};

inline bool KnownGrid::known(int x, int y) const {
  return level_->state[x][y] == PostState::Written || knownAbove(x, y);
}
inline int16_t KnownGrid::value(int x, int y) const {
  return level_->state[x][y] == PostState::Written ? level_->elevation[x][y] : valueAbove(x, y);
}

struct TheaterView {
  int n0 = 0;
  std::array<LevelView, kLevelCount> levels;
  std::array<KnownGrid, kLevelCount> known;  // known[k] reads levels[0 … k]
  TTextureGrid textures;  // level-2 texture ids, grid order

  TheaterView() { linkKnown(); }
  TheaterView(TheaterView&& o) noexcept { *this = std::move(o); }
  TheaterView& operator=(TheaterView&& o) noexcept {
    n0 = o.n0;
    levels = std::move(o.levels);
    textures = std::move(o.textures);
    linkKnown();
    return *this;
  }

 private:
  void linkKnown() {
    for (int k = 0; k < kLevelCount; ++k) known[k].view(&levels[k], k ? &known[k - 1] : nullptr);
  }
};

// Reads the twelve files below TerrainDir. N0 comes from the level-0 offset
// file (16 x the square root of its entry count, a multiple of 512); every
// other offset file must have the entries of its level, and every entry
// must name whole records inside its level file: FileError otherwise, naming
// the file and the value. With `skipFlatSegments` the flat segments count as
// left alone. Spread over `threads` threads (0: every core).
// `afterLevel(view, k)`, when given, runs as soon as level k is read.
TheaterView ReadTheaterView(const Paths& paths, bool skipFlatSegments, int threads = 0,
                            const std::function<void(TheaterView&, int)>& afterLevel = {});

// "L0" … "L5".
inline std::string LevelName(int level) { return std::string{'L', char('0' + level)}; }

// Level and position of a post in words: "L2 post 12,900 (file row 123, column 12, segment 7,0)".
std::string DescribePost(const TheaterView& view, int level, int x, int y);

}  // namespace tessaret
