// Numbers and text as the program writes and reads them.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessaret {

// The decimal separator of the user's notation.
struct NumberFormat {
  char decimal = '.';
  // From the environment's LC_ALL / LC_NUMERIC / LANG, without touching the
  // process-wide locale.
  static NumberFormat FromUserLocale();
};

// Round to nearest, halves to even.
inline int64_t Round(double v) { return static_cast<int64_t>(std::nearbyint(v)); }
inline int64_t Round(long double v) { return static_cast<int64_t>(std::nearbyintl(v)); }
// Truncation toward zero (Trunc of the original).
inline int64_t Trunc(double v) { return static_cast<int64_t>(v); }

// Store into a 16-bit field: keep the low 16 bits.
inline int16_t Wrap16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
inline uint8_t Low8(int64_t v) { return static_cast<uint8_t>(v); }

// Metres to feet as the program converts them: division by 0.3048, rounded.
inline int64_t MetresToFeet(double metres) { return Round(metres / 0.3048); }

// General number format: up to 15 significant digits, shortest form, fixed
// notation unless the exponent is >= 15 or the value is below 1E-4, exponent
// written "1E20" / "1.5E-7", decimal separator of `fmt`.
std::string FormatGeneral(double v, NumberFormat fmt = {});
// Fixed notation with `digits` decimals.
std::string FormatFixed(double v, int digits, NumberFormat fmt = {});

std::string IntToStr(int64_t v);

// Conversions of user text; raise ConversionError with the runtime's texts
// "'x' is not a valid integer value" / "'x' is not a valid floating point value".
int32_t StrToInt(std::string_view text);
int64_t StrToInt64(std::string_view text);
double StrToFloat(std::string_view text, NumberFormat fmt = {});
// Accepts either separator ("34,8" and "34.8"): for inputs typed in the
// user's notation where the defaults may come in either.
double StrToFloatEither(std::string_view text);

}  // namespace tessaret
