// xyz exports through every member: the five line and area members, the
// populated-place points and the aeronautical points. A failed conversion
// must leave the previous output as it was.
#include "core/null_feedback.h"
#include "dcw/xyz_export.h"
#include "fuzz_input.h"

using namespace tessaret;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  const auto dir = fuzz::FreshFolder();
  fuzz::WriteFile(dir / "in.xyz", bytes);
  const std::vector<uint8_t> previous = {'o', 'l', 'd'};
  NullFeedback fb;
  auto once = [&] {
    auto given = std::make_shared<bool>(false);
    return [given, &dir]() -> std::optional<std::filesystem::path> {
      if (*given) return std::nullopt;
      *given = true;
      return dir / "in.xyz";
    };
  };
  auto check = [&](auto convert) {
    fuzz::WriteFile(dir / "out.db", previous);
    bool ok = false;
    fuzz::Expect([&] {
      convert();
      ok = true;
    });
    if (!ok && fuzz::ReadFile(dir / "out.db") != previous) __builtin_trap();
  };
  for (const auto& m : XyzLineMembers()) check([&] { ConvertXyzLines(m, dir / "out.db", once(), fb); });
  check([&] { ConvertXyzPlacePoints(dir / "out.db", once(), fb); });
  fuzz::Expect([&] { ConvertXyzAeronautical(dir / "in.xyz", fb); });
  return 0;
}
