/*
 * Tests the assembly of 16-bit integers and 32-bit floats from single bytes in both byte orders,
 * the splitting of an integer into bytes and the cut to 16 bits. Bytes arrive as wider integers,
 * so the cases also show that higher bits are ignored.
 */
#include "support/byte_order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace tessaret {
namespace {

TEST(ByteOrder, TwoBytesToSigned16) {
  struct Case {
    int32_t first, second;
    int16_t bigEndian, littleEndian;
  };
  // For 12 and 10 the results are 12 x 256 + 10 = 3082 and 10 x 256 + 12 = 2572. A negative
  // argument counts by its low byte: -30 and -63 are 0xE2 and 0xC1, together 0xE2C1 or -7487.
  const Case cases[] = {
      {12, 10, 3082, 2572},
      {0, 0, 0, 0},
      {255, 255, -1, -1},
      {0x80, 0x00, -32768, 128},
      {0x7F, 0xFF, 32767, -129},
      // Only the low eight bits of each argument count.
      {0x17F, 0x102, 0x7F02, 0x027F},
      {-30, -63, -7487, -15902},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeBigEndianDll(c.first, c.second), c.bigEndian) << c.first << ", " << c.second;
    EXPECT_EQ(MakeLittleEndian(c.first, c.second), c.littleEndian) << c.first << ", " << c.second;
  }
}

TEST(ByteOrder, SplitIsTheInverseOfMakeBigEndianForEveryValue) {
  uint8_t first = 0, second = 0;
  SplitBigEndian(589, first, second);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 77);
  SplitBigEndian(-32768, first, second);
  EXPECT_EQ(first, 0x80);
  EXPECT_EQ(second, 0);
  // The counter is an int because an int16_t could never exceed 32767 and the loop would not end.
  for (int v = -32768; v <= 32767; ++v) {
    SplitBigEndian(static_cast<int16_t>(v), first, second);
    ASSERT_EQ(MakeBigEndianDll(first, second), v);
  }
}

TEST(ByteOrder, MakeFloatReadsLittleEndianBytes) {
  EXPECT_EQ(MakeFloat(0, 0, 128, 63), 1.0f);
  EXPECT_EQ(MakeFloat(0, 0, 0, 0xC0), -2.0f);
  EXPECT_EQ(MakeFloat(0x100, 0x100, 0x180, 0x13F), 1.0f);  // low bits only
  EXPECT_TRUE(std::isnan(MakeFloat(0, 0, 192, 127)));

  const unsigned char bytes[4] = {111, 103, 114, 97};
  float expected;
  std::memcpy(&expected, bytes, 4);  // the host is little-endian wherever this test runs
  EXPECT_EQ(MakeFloat(111, 103, 114, 97), expected);
  EXPECT_FLOAT_EQ(MakeFloat(111, 103, 114, 97), 2.79472828e20f);
}

TEST(ByteOrder, TestKeepsTheLow16Bits) {
  EXPECT_EQ(test(52), 52);
  EXPECT_EQ(test(-52), -52);
  // 70000 - 65536 = 4464.
  EXPECT_EQ(test(70000), 4464);
  EXPECT_EQ(test(0x8000), -32768);
}

}  // namespace
}  // namespace tessaret
