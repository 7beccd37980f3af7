/*
 * Reseeds the generator from the steady clock, keeping the low 32 bits.
 */
#include "core/random.h"

#include <chrono>

namespace tessaret {

void Random::reseedFromClock() {
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  seed_ = static_cast<uint32_t>(ticks);
}

}  // namespace tessaret
