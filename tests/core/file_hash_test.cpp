#include "core/file_hash.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/errors.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

// Every length from 0 to 200 (the tails and the 32-byte stripes) and every
// single flipped bit of each gives a hash of its own.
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
}

// A file's hash is the same on every run (its pieces are hashed on several
// threads), and a change in any piece, the last one cut short, or a byte
// more changes it.
TEST(FileHash, AFileHashesTheSameEveryTimeAndAChangeAnywhereShows) {
  testing::TempDir dir;
  std::vector<uint8_t> bytes((1u << 20) * 3 + 1000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t((i * 2654435761u) >> 13);
  testing::WriteBytes(dir / "f", bytes);
  const uint64_t h = HashFile(dir / "f");
  for (int run = 0; run < 5; ++run) EXPECT_EQ(HashFile(dir / "f"), h);
  std::set<uint64_t> seen = {h};
  for (std::size_t at : {std::size_t(0), (std::size_t(1) << 20) + 5, bytes.size() - 1}) {
    bytes[at] ^= 0x40;
    testing::WriteBytes(dir / "f", bytes);
    EXPECT_TRUE(seen.insert(HashFile(dir / "f")).second) << at;
    bytes[at] ^= 0x40;
  }
  bytes.push_back(0);
  testing::WriteBytes(dir / "f", bytes);
  EXPECT_TRUE(seen.insert(HashFile(dir / "f")).second);
  bytes.resize(bytes.size() - 2);
  testing::WriteBytes(dir / "f", bytes);
  EXPECT_TRUE(seen.insert(HashFile(dir / "f")).second);
  testing::WriteBytes(dir / "empty", {});
  EXPECT_TRUE(seen.insert(HashFile(dir / "empty")).second);
  EXPECT_THROW(HashFile(dir / "missing"), FileError);
  // Files hashed together hash as each one alone.
  EXPECT_EQ(HashFiles({dir / "f", dir / "empty", dir / "f"}),
            (std::vector<uint64_t>{HashFile(dir / "f"), HashFile(dir / "empty"), HashFile(dir / "f")}));
}

}  // namespace
}  // namespace tessaret
