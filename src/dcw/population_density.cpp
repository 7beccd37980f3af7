/*
 * Flattens a text grid into int32 values, collected in memory and written only after every field
 * has parsed.
 */
#include "dcw/population_density.h"

#include "core/file_io.h"
#include "core/numbers.h"
#include "dcw/e00_text.h"

namespace tessaret {

int64_t ConvertPopulationDensity(const std::filesystem::path& input, const std::filesystem::path& output,
                                 Feedback& fb) {
  const auto lines = ReadLines(input);
  ByteWriter out;
  // With three lines or fewer nothing is read and an empty file is written.
  for (std::size_t i = 3; i < lines.size(); ++i) {
    for (const std::string& field : SplitTokens(lines[i], ' ')) {
      int32_t v = StrToInt(field);
      if (v == 9999999 || v == -999999) v = 0;
      out.i32(v);
      fb.log(IntToStr(v));
    }
  }
  WriteFileAtomic(output, out.bytes());
  // Four bytes per value.
  return int64_t(out.bytes().size() / 4);
}

}  // namespace tessaret
