#include "core/background_close.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/large_blocks.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

using testing::TempDir;

// A file of `bytes` allocated bytes under an exclusive lock, held open.
HeldFile LockedFile(const std::filesystem::path& path, off_t bytes) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::fallocate(fd, 0, 0, bytes), 0);
  EXPECT_EQ(::flock(fd, LOCK_EX), 0);
  return HeldFile(fd);
}

bool LockIsFree(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (fd >= 0) ::close(fd);
  return free;
}

bool IsOpenHere(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(BackgroundClose, LargeFilesAreLetGoHereAndClosedByAnotherProcessSoonAfter) {
  TempDir dir;
  std::vector<HeldFile> files;
  files.push_back(LockedFile(dir / "a", 40 << 20));
  files.push_back(LockedFile(dir / "b", 1 << 20));
  const int fdA = files[0].fd(), fdB = files[1].fd();
  CloseInBackground(std::move(files));
  EXPECT_FALSE(IsOpenHere(fdA));
  EXPECT_FALSE(IsOpenHere(fdB));
  // The other process ends once it has closed them, which releases the locks.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(LockIsFree(dir / "a") && LockIsFree(dir / "b")) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(LockIsFree(dir / "a"));
  EXPECT_TRUE(LockIsFree(dir / "b"));
}

TEST(BackgroundClose, SmallFilesAreClosedBeforeItReturns) {
  TempDir dir;
  std::vector<HeldFile> files;
  files.push_back(LockedFile(dir / "a", 4096));
  CloseInBackground(std::move(files));
  EXPECT_TRUE(LockIsFree(dir / "a"));
}

TEST(LargeBlocks, LargeBlocksStartOnAHugePageAndSmallOnesComeFromTheHeap) {
  for (const std::size_t bytes : {std::size_t(100), std::size_t(3) << 20, (std::size_t(5) << 20) + 7}) {
    SCOPED_TRACE(bytes);
    const LargeBlock block(bytes);
    std::fill(block.data(), block.data() + bytes, 0xA5);
    EXPECT_EQ(block.data()[bytes - 1], 0xA5);
    if (bytes >= (std::size_t(2) << 20)) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data()) % (2 << 20), 0u);
    }
  }
  std::vector<int, LargeBlockAllocator<int>> values(3'000'000, 7);
  values.push_back(8);
  EXPECT_EQ(values.front(), 7);
  EXPECT_EQ(values.back(), 8);
  EXPECT_THROW(LargeBlockAllocator<int>().allocate(std::size_t(-1) / 2), std::bad_array_new_length);
}

}  // namespace
}  // namespace tessaret
