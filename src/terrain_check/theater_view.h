// An installed theater as the checks see it: the six levels read through
// their offset files into grid order, with what each post's record can tell.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/grids.h"
#include "core/paths.h"
#include "integration/integrate.h"
#include "terrain_files/level_files.h"

namespace tessaret {

// Storage for the grids of a view, not filled: pages of its own, in huge
// pages where the system gives them, so that filling it takes few page
// faults and freeing it gives the memory back at once.
class ViewStorage {
 public:
  ViewStorage() = default;
  explicit ViewStorage(std::size_t bytes);
  ViewStorage(ViewStorage&& o) noexcept { swap(o); }
  ViewStorage& operator=(ViewStorage&& o) noexcept {
    ViewStorage(std::move(o)).swap(*this);
    return *this;
  }
  ~ViewStorage();
  void* get() const { return data_; }

 private:
  void swap(ViewStorage& o) noexcept {
    std::swap(data_, o.data_);
    std::swap(bytes_, o.bytes_);
  }
  void* data_ = nullptr;
  std::size_t bytes_ = 0;
};

// A square grid indexed g[x][y] like Grid, whose storage is not filled
// when made: the reader writes every value, on all cores, so that the
// memory is first touched there in parallel.
template <class T>
class ViewGrid {
 public:
  ViewGrid() = default;
  ViewGrid(ViewGrid&& o) noexcept { *this = std::move(o); }
  ViewGrid& operator=(ViewGrid&& o) noexcept {
    n_ = std::exchange(o.n_, 0);
    storage_ = std::move(o.storage_);
    data_ = std::exchange(o.data_, nullptr);
    return *this;
  }
  void allocate(int n) {
    n_ = n;
    storage_ = ViewStorage(sizeof(T) * std::size_t(n) * std::size_t(n));
    data_ = static_cast<T*>(storage_.get());
  }
  int width() const { return n_; }
  int height() const { return n_; }
  bool inside(long long x, long long y) const { return x >= 0 && y >= 0 && x < n_ && y < n_; }
  T* operator[](std::size_t x) { return data_ + x * std::size_t(n_); }
  const T* operator[](std::size_t x) const { return data_ + x * std::size_t(n_); }
  // Gives the storage back once no check reads it any more.
  void release() {
    n_ = 0;
    storage_ = ViewStorage();
    data_ = nullptr;
  }

 private:
  int n_ = 0;
  ViewStorage storage_;
  T* data_ = nullptr;
};

// What a post of a level view holds.
enum class PostState : uint8_t {
  Written,    // the record of this position: the Apply's values for it
  Shared,     // its records are named again by a later offset entry, whose values they hold
  LeftAlone,  // in a flat segment, of its own, that -ignoresharedsegments may have left as it was
};

// The state of each post of a level: one a segment, as its offset entry
// gives it, and one a post only where stored segments overlap without
// being the same, so that a record's owner is found post by post.
class PostStates {
 public:
  class Column {
   public:
    Column(const PostStates& s, int x) : s_(s), x_(x) {}
    PostState operator[](int y) const { return s_.at(x_, y); }

   private:
    const PostStates& s_;
    int x_;
  };

  void resize(int n, int segments) {
    n_ = n;
    segments_ = segments;
    bySegment_.assign(std::size_t(segments) * std::size_t(segments), PostState::Written);
    byPost_.release();
  }
  void setSegment(int64_t entry, PostState s) { bySegment_[std::size_t(entry)] = s; }
  // Gives every post a state of its own; until set, each has its segment's.
  void holdPerPost();
  bool perPost() const { return byPost_.width() != 0; }
  void setPost(int x, int y, PostState s) { byPost_[x][y] = s; }
  PostState at(int x, int y) const {
    if (perPost()) return byPost_[x][y];
    return bySegment_[unsigned(n_ - 1 - y) / kSegmentSide * std::size_t(segments_) + unsigned(x) / kSegmentSide];
  }
  Column operator[](int x) const { return {*this, x}; }

 private:
  int n_ = 0, segments_ = 0;
  std::vector<PostState> bySegment_;
  ViewGrid<PostState> byPost_;
};

struct LevelView {
  int level = 0;
  int n = 0;         // posts per side
  int segments = 0;  // segments per side
  std::string levelPath, offsetPath;  // as shown in messages
  ViewGrid<int16_t> elevation;  // grid order
  ViewGrid<uint8_t> band, azimuth, slope;
  PostStates state;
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
