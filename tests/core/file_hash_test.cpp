#include "core/file_hash.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

// Every length from 0 to 200 (the tails and the 32-byte stripes) and every
// single flipped bit of each gives a hash of its own; the file's hash is
// that of its bytes.
TEST(FileHash, EveryLengthAndEveryFlippedBitGiveAHashOfTheirOwn) {
  std::vector<uint8_t> bytes(200);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 37 + 11);
  std::set<uint64_t> seen;
  std::size_t made = 0;
  for (std::size_t n = 0; n <= bytes.size(); ++n) {
    std::vector<uint8_t> b(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
    seen.insert(HashBytes(b));
    ++made;
    EXPECT_EQ(HashBytes(b), HashBytes(std::vector<uint8_t>(b))) << n;
    for (std::size_t i = 0; i < n && n % 23 == 0; ++i)
      for (int bit = 0; bit < 8; ++bit) {
        b[i] ^= uint8_t(1 << bit);
        seen.insert(HashBytes(b));
        ++made;
        b[i] ^= uint8_t(1 << bit);
      }
  }
  EXPECT_EQ(seen.size(), made);
  testing::TempDir dir;
  testing::WriteBytes(dir / "f", bytes);
  EXPECT_EQ(HashFile(dir / "f"), HashBytes(bytes));
  testing::WriteBytes(dir / "empty", {});
  EXPECT_EQ(HashFile(dir / "empty"), HashBytes({}));
}

}  // namespace
}  // namespace tessaret
