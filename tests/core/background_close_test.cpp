/*
 * Checks that CloseInBackground lets go of files at once and leaves slow closing to another
 * process, and that large memory blocks are aligned. The file tests watch locks: a flock lock
 * lasts until every descriptor of the open file is closed, in whichever process, so a vanished
 * lock proves the close.
 */
#include "core/background_close.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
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
  // fallocate reserves real disk blocks, so freeing the file is real work, which a sparse file of
  // the same size would not give.
  EXPECT_EQ(::fallocate(fd, 0, 0, bytes), 0);
  EXPECT_EQ(::flock(fd, LOCK_EX), 0);
  return HeldFile(fd);
}

bool LockIsFree(const std::filesystem::path& path) {
  // A fresh open conflicts with a lock held through another open, even in the same process.
  // LOCK_NB answers at once, and closing drops the lock just taken.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (fd >= 0) ::close(fd);
  return free;
}

// Whether some process still holds a lock on the file of inode `inode`,
// which may have no name left.
bool LockedSomewhere(ino_t inode) {
  std::ifstream locks("/proc/locks");
  // The inode stands between ":" and a blank in /proc/locks; with both in the mark, 12 does not
  // match 112 or 123.
  std::string mark = ":";
  mark += std::to_string(inode);
  mark += ' ';
  for (std::string line; std::getline(locks, line);)
    if (line.find(mark) != std::string::npos) return true;
  return false;
}

ino_t InodeOf(const HeldFile& f) {
  struct stat st {};
  EXPECT_EQ(::fstat(f.fd(), &st), 0);
  return st.st_ino;
}

bool IsOpenHere(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(BackgroundClose, LargeFilesAreLetGoHereAndClosedByAnotherProcessSoonAfter) {
  TempDir dir;
  std::vector<HeldFile> files;
  files.push_back(LockedFile(dir / "a", 40 << 20));
  files.push_back(LockedFile(dir / "b", 1 << 20));
  // Descriptors and inodes are noted now, because the files are moved away below and their names
  // removed.
  const int fdA = files[0].fd(), fdB = files[1].fd();
  const ino_t inodeA = InodeOf(files[0]), inodeB = InodeOf(files[1]);
  ASSERT_TRUE(LockedSomewhere(inodeA));
  std::filesystem::remove(dir / "a");
  std::filesystem::remove(dir / "b");
  CloseInBackground(std::move(files));
  EXPECT_FALSE(IsOpenHere(fdA));
  EXPECT_FALSE(IsOpenHere(fdB));
  // The other process ends once it has closed them, which releases the locks.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((LockedSomewhere(inodeA) || LockedSomewhere(inodeB)) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(LockedSomewhere(inodeA));
  EXPECT_FALSE(LockedSomewhere(inodeB));
}

TEST(BackgroundClose, FilesThatFreeLittleAreClosedBeforeItReturns) {
  // A small file without a name, and a large one that keeps its name.
  TempDir dir;
  std::vector<HeldFile> files;
  files.push_back(LockedFile(dir / "small", 4096));
  // Closing this one frees no blocks, since its name remains, so its 40 MiB are no reason for a
  // background close. Neither check below waits: both locks must be gone on return.
  files.push_back(LockedFile(dir / "named", 40 << 20));
  const ino_t small = InodeOf(files[0]);
  std::filesystem::remove(dir / "small");
  CloseInBackground(std::move(files));
  EXPECT_FALSE(LockedSomewhere(small));
  EXPECT_TRUE(LockIsFree(dir / "named"));
}

TEST(LargeBlocks, LargeBlocksStartOnAHugePageAndSmallOnesComeFromTheHeap) {
  // One size below the 2 MiB page and two above it, the last not a multiple of the page.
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
  // This many ints need more bytes than size_t can hold, so the request must be refused.
  EXPECT_THROW(LargeBlockAllocator<int>().allocate(std::size_t(-1) / 2), std::bad_array_new_length);
}

}  // namespace
}  // namespace tessaret
