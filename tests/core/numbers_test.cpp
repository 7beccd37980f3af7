/*
 * Pins rounding, 16-bit wrapping and the conversions between numbers and text to exact results,
 * mostly through tables of inputs and expected outputs. The decimal separator travels in a
 * NumberFormat, and text that does not convert raises ConversionError.
 */
#include "core/numbers.h"

#include <gtest/gtest.h>

#include "core/errors.h"

namespace tessaret {
namespace {

TEST(Numbers, RoundHalvesToEven) {
  // Only exact halves go to the even neighbour, so 1.5 and 2.5 both give 2; 2.5001 is past the
  // half and gives 3.
  const struct {
    double in;
    int64_t out;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {-7.6, -8}};
  for (const auto& c : cases) EXPECT_EQ(Round(c.in), c.out) << c.in;
}

TEST(Numbers, FeetConversionAndWrap) {
  EXPECT_EQ(MetresToFeet(9144), 30000);
  // 9145 / 0.3048 is about 30003.28, which rounds to 30003.
  EXPECT_EQ(MetresToFeet(9145), 30003);
  EXPECT_EQ(MetresToFeet(-32768), -107507);
  // Wrapping adds or takes away multiples of 65536: -107507 + 131072 = 23565.
  EXPECT_EQ(Wrap16(-107507), 23565);
  EXPECT_EQ(Wrap16(40000), -25536);
  EXPECT_EQ(Wrap16(-1), -1);
}

TEST(Numbers, GeneralFormat) {
  // At most 15 significant digits are kept. Exponents appear below 0.0001 and for numbers with
  // more than 15 digits before the separator.
  const struct {
    double in;
    const char* out;
  } cases[] = {
      {0, "0"},
      {1, "1"},
      {-2.5, "-2.5"},
      {328.084f, "328.084014892578"},
      {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},
      {1e20, "1E20"},
      {1.5e-7, "1.5E-7"},
      {0.00001, "1E-5"},
      {0.00009, "9E-5"},
      {0.0001, "0.0001"},
      {123456789012345.0, "123456789012345"},
      {1234567890123456.0, "1.23456789012346E15"},
      {250.0, "250"},
      {6370997.0, "6370997"},
      {-1e-9, "-1E-9"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatGeneral(c.in), c.out) << c.in;
  EXPECT_EQ(FormatGeneral(34.8, NumberFormat{','}), "34,8");
  EXPECT_EQ(FormatGeneral(1.5e-7, NumberFormat{','}), "1,5E-7");
}

TEST(Numbers, IntegerConversion) {
  EXPECT_EQ(StrToInt("42"), 42);
  EXPECT_EQ(StrToInt("-17"), -17);
  EXPECT_EQ(StrToInt("  8"), 8);
  EXPECT_EQ(StrToInt("$1F"), 31);
  // Blanks are accepted in front but not behind, and a value beyond 32 bits is refused.
  for (const char* bad : {"12a", "", "4.5", "99999999999", "--1", "8 "}) {
    try {
      StrToInt(bad);
      ADD_FAILURE() << bad;
    } catch (const ConversionError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("'") + bad + "' is not a valid integer value");
    }
  }
}

TEST(Numbers, FloatConversionInTheUsersNotation) {
  EXPECT_DOUBLE_EQ(StrToFloat("34.8"), 34.8);
  EXPECT_DOUBLE_EQ(StrToFloat("34,8", NumberFormat{','}), 34.8);
  EXPECT_DOUBLE_EQ(StrToFloat("-7,77", NumberFormat{','}), -7.77);
  EXPECT_DOUBLE_EQ(StrToFloat("1E20"), 1e20);
  EXPECT_DOUBLE_EQ(StrToFloatEither("0,925"), 0.925);
  EXPECT_DOUBLE_EQ(StrToFloatEither("0.925"), 0.925);
  // StrToFloat takes only the separator of its format; StrToFloatEither takes both.
  EXPECT_THROW(StrToFloat("34,8"), ConversionError);
  EXPECT_THROW(StrToFloat("34.8", NumberFormat{','}), ConversionError);
  EXPECT_THROW(StrToFloat("abc"), ConversionError);
  EXPECT_THROW(StrToFloat(""), ConversionError);
}

}  // namespace
}  // namespace tessaret
