/*
 * Reads one comma-separated objective line into an ObjectiveRecord. ParseObjectiveLine splits the
 * line into views, checks their number and converts the fields it needs; the views point into the
 * caller's text, which must outlive them. ThrowLineError lets a caller that knows the file and
 * line add both to a failure.
 */
#include "objectives/objective_csv.h"

#include <vector>

#include "core/errors.h"
#include "core/numbers.h"
#include "platform/ascii_case.h"

namespace tessaret {

namespace {

constexpr std::size_t kFieldsNeeded = 8;

// Empty fields are kept, so positions stay fixed: "a,,b" gives three fields and an empty line
// gives one.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    fields.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

// Field k (1 for the first) without the blank that follows its comma.
std::string_view FieldText(const std::vector<std::string_view>& fields, int k) {
  const std::string_view f = fields[static_cast<std::size_t>(k - 1)];
  // The character after the comma is dropped unread, so the list has to separate its fields with
  // ", ".
  return k == 1 || f.empty() ? f : f.substr(1);
}

uint16_t Field16(const std::vector<std::string_view>& fields, int k) {
  const std::string_view text = FieldText(fields, k);
  const int32_t v = StrToInt(text);
  // Checked before the cast, which would turn 65536 into 0.
  if (v < 0 || v > 65535)
    throw ConversionError("'" + std::string(text) + "' in field " + IntToStr(k) + " is outside 0 to 65535");
  return static_cast<uint16_t>(v);
}

}  // namespace

ObjectiveRecord ParseObjectiveLine(std::string_view line) {
  const auto fields = SplitFields(line);
  // Must come first: FieldText indexes the fields without a check of its own.
  if (fields.size() < kFieldsNeeded)
    throw ConversionError("the line has " + IntToStr(static_cast<int64_t>(fields.size())) +
                          " fields; an objective line has at least " + IntToStr(kFieldsNeeded));
  ObjectiveRecord r;
  const std::string_view type = FieldText(fields, 2);
  r.type = type.size() >= 2 && AsciiLower(type[0]) == 'a' && AsciiLower(type[1]) == 'i' ? 1 : 0;
  r.classField = Field16(fields, 5);
  r.x = Field16(fields, 6);
  r.y = Field16(fields, 7);
  return r;
}

void ThrowLineError(const std::string& file, std::size_t lineNumber, std::string_view line,
                    const std::string& reason) {
  throw ConversionError(file + ", line " + IntToStr(static_cast<int64_t>(lineNumber)) + " \"" + std::string(line) +
                        "\": " + reason);
}

}  // namespace tessaret
