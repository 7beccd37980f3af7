// The program-wide pseudo-random generator: a 32-bit linear congruential
// sequence whose seed is 0 at program start.
#pragma once

#include <cstdint>

namespace tessaret {

class Random {
 public:
  // seed := seed * 134775813 + 1 (mod 2^32); returns (seed * n) div 2^32.
  uint32_t draw(uint32_t n) {
    seed_ = seed_ * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(seed_) * n) >> 32);
  }
  // a + draw(b - a).
  int32_t range(int32_t a, int32_t b) { return a + static_cast<int32_t>(draw(static_cast<uint32_t>(b - a))); }
  // Seed from the high-resolution clock's low 32 bits.
  void reseedFromClock();

  uint32_t seed() const { return seed_; }
  void setSeed(uint32_t s) { seed_ = s; }

 private:
  uint32_t seed_ = 0;
};

}  // namespace tessaret
