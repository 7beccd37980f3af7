// The population density text grid (three header lines, then rows of
// integers) as a binary grid of int32 values, row after row, no header.
#pragma once

#include <filesystem>

#include "core/feedback.h"

namespace tessaret {

// Writes every value of `input` after its first three lines as int32 into
// `output` (replaced whole at the end), the no-data values 9999999 and
// -999999 as 0, and logs each value written. ConversionError for a field
// that is not an integer. Returns the number of values.
int64_t ConvertPopulationDensity(const std::filesystem::path& input, const std::filesystem::path& output,
                                 Feedback& fb);

}  // namespace tessaret
