#include "support/byte_order.h"

#include <bit>

namespace tessaret {

namespace {
uint32_t Byte(int32_t v) { return static_cast<uint32_t>(v) & 0xFFu; }
int16_t Word(uint32_t high, uint32_t low) { return static_cast<int16_t>(static_cast<uint16_t>(high << 8 | low)); }
}  // namespace

int16_t MakeBigEndianDll(int32_t first, int32_t second) { return Word(Byte(first), Byte(second)); }

void SplitBigEndian(int16_t v, uint8_t& first, uint8_t& second) {
  const auto u = static_cast<uint16_t>(v);
  first = static_cast<uint8_t>(u >> 8);
  second = static_cast<uint8_t>(u & 0xFFu);
}

int16_t MakeLittleEndian(int32_t low, int32_t high) { return Word(Byte(high), Byte(low)); }

float MakeFloat(int32_t b0, int32_t b1, int32_t b2, int32_t b3) {
  // The bit pattern read as a little-endian word; std::bit_cast keeps it
  // independent of the host's byte order.
  const uint32_t bits = Byte(b0) | Byte(b1) << 8 | Byte(b2) << 16 | Byte(b3) << 24;
  return std::bit_cast<float>(bits);
}

int16_t test(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

}  // namespace tessaret
