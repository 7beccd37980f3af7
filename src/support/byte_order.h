// Byte order and float assembly of the support library: 16-bit samples of
// big-endian tiles, little-endian pairs, and floats from their four bytes.
// Arguments given as 32-bit values count only with their low eight bits.
#pragma once

#include <cstdint>

namespace tessaret {

// first x 256 + second, as a signed 16-bit value (first = high byte).
int16_t MakeBigEndianDll(int32_t first, int32_t second);

// Splits v into its big-endian bytes: first = high byte, second = low byte.
void SplitBigEndian(int16_t v, uint8_t& first, uint8_t& second);

// low + high x 256, as a signed 16-bit value (low byte first).
int16_t MakeLittleEndian(int32_t low, int32_t high);

// The 32-bit float whose little-endian memory bytes are b0 b1 b2 b3.
float MakeFloat(int32_t b0, int32_t b1, int32_t b2, int32_t b3);

// Round-trip check of a call: v kept to its low 16 bits.
int16_t test(int32_t v);

}  // namespace tessaret
