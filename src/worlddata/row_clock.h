// The clock readings of the progress texts: the time of day split into
// hours, minutes, seconds and milliseconds, and their field-by-field
// differences as the texts show them.
#pragma once

#include <chrono>
#include <ctime>
#include <string>

namespace tessaret {

struct ClockFields {
  int h = 0, m = 0, s = 0, ms = 0;
  static ClockFields Now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return {tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms)};
  }
};

// "h:m:s.ms" of end - start, field by field.
inline std::string FieldDifference(const ClockFields& end, const ClockFields& start) {
  return std::to_string(end.h - start.h) + ":" + std::to_string(end.m - start.m) + ":" +
         std::to_string(end.s - start.s) + "." + std::to_string(end.ms - start.ms);
}

}  // namespace tessaret
