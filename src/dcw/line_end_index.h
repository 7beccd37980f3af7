// Lines looked up by their end points: the first unused line (in line
// order) that starts or ends at a point, and the first unused closed line
// at a point. Points compare exactly on both coordinates. Lines are only
// ever marked used, never unused again, so each point's lists are walked
// once: a whole chaining is linear in the number of lines.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

#include "dcw/db_files.h"

namespace tessaret {

struct LineEnds {
  DbPoint first, last;
  bool hasPoints = false;
};

class LineEndIndex {
 public:
  explicit LineEndIndex(const std::vector<LineEnds>& ends) {
    slots_.reserve(ends.size() * 2);
    for (int k = 0; k < int(ends.size()); ++k) {
      const LineEnds& e = ends[std::size_t(k)];
      if (!e.hasPoints) continue;
      const bool closed = e.first == e.last;
      if (auto key = Key(e.first)) {
        Slot& s = slots_[*key];
        s.touching.push_back(k);
        if (closed) s.loops.push_back(k);
      }
      if (!closed)
        if (auto key = Key(e.last)) slots_[*key].touching.push_back(k);
    }
  }

  // The first line with an end at `p` for which used(k) is false, or -1.
  template <class Used>
  int firstTouching(DbPoint p, Used used) {
    Slot* s = find(p);
    return s ? next(s->touching, s->touchingAt, used) : -1;
  }
  // The first closed line at `p` for which used(k) is false, or -1.
  template <class Used>
  int firstLoop(DbPoint p, Used used) {
    Slot* s = find(p);
    return s ? next(s->loops, s->loopsAt, used) : -1;
  }

 private:
  struct Slot {
    std::vector<int> touching, loops;  // line numbers, ascending
    std::size_t touchingAt = 0, loopsAt = 0;
  };
  // Nothing for a point that equals no point (NaN); -0 is 0.
  static std::optional<uint64_t> Key(DbPoint p) {
    if (p.x != p.x || p.y != p.y) return std::nullopt;
    const float x = p.x == 0 ? 0.0f : p.x, y = p.y == 0 ? 0.0f : p.y;
    uint32_t bx, by;
    std::memcpy(&bx, &x, 4);
    std::memcpy(&by, &y, 4);
    return (uint64_t(bx) << 32) | by;
  }
  Slot* find(DbPoint p) {
    const auto key = Key(p);
    if (!key) return nullptr;
    auto it = slots_.find(*key);
    return it == slots_.end() ? nullptr : &it->second;
  }
  template <class Used>
  static int next(const std::vector<int>& list, std::size_t& at, Used used) {
    while (at < list.size() && used(list[at])) ++at;
    return at < list.size() ? list[at] : -1;
  }
  std::unordered_map<uint64_t, Slot> slots_;
};

}  // namespace tessaret
