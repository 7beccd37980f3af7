// One line of an exported objective list in comma-separated form, as the
// objective list tools read it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "integration/objective_relocation.h"

namespace tessaret {

// Fields are separated by ", "; the blank after each comma is skipped. Field
// 2 is the type name (an airbase when it starts with "ai" in any case),
// fields 5, 6 and 7 the class field and the x and y positions in kilometres;
// an eighth field must follow. ConversionError for too few fields, a field
// that is not a decimal integer or one that a 16-bit field cannot hold.
ObjectiveRecord ParseObjectiveLine(std::string_view line);

// The ConversionError of ParseObjectiveLine with the file, the line number
// (1 for the first line) and the line itself.
[[noreturn]] void ThrowLineError(const std::string& file, std::size_t lineNumber, std::string_view line,
                                 const std::string& reason);

}  // namespace tessaret
