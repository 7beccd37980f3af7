#include "core/background_close.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace tessaret {

namespace {

// Below this the close costs less than making the process.
constexpr int64_t kWorthFrom = int64_t(32) << 20;

int64_t BytesHeld(const std::vector<HeldFile>& files) {
  int64_t bytes = 0;
  for (const HeldFile& f : files) {
    struct stat st {};
    // A file with a name left (a backup) frees nothing at its close.
    if (f.fd() >= 0 && ::fstat(f.fd(), &st) == 0 && st.st_nlink == 0) bytes += int64_t(st.st_blocks) * 512;
  }
  return bytes;
}

void CloseAllBut(const std::vector<int>& keep, int highest) {
  // `keep` is sorted; the gaps between its descriptors are closed.
  int from = 0;
  for (const int fd : keep) {
    for (int i = from; i < fd; ++i) ::close(i);
    from = fd + 1;
  }
  if (::close_range(unsigned(from), ~0U, 0) != 0)
    for (int i = from; i <= highest; ++i) ::close(i);
}

// The grandchild: only calls that are safe after fork() in a process with
// threads. It tells that it holds nothing else, then waits until the
// parent has let go, and ends, which closes the files.
[[noreturn]] void HoldUntilLetGo(const std::vector<int>& keep, int highest, int ready, int go) {
  CloseAllBut(keep, highest);
  const char byte = 1;
  while (::write(ready, &byte, 1) < 0 && errno == EINTR) {
  }
  ::close(ready);
  char c;
  while (::read(go, &c, 1) < 0 && errno == EINTR) {
  }
  ::_exit(0);
}

bool WaitForByte(int fd) {
  char c;
  ssize_t n;
  while ((n = ::read(fd, &c, 1)) < 0 && errno == EINTR) {
  }
  return n == 1;
}

}  // namespace

void CloseInBackground(std::vector<HeldFile> files) {
  if (BytesHeld(files) < kWorthFrom) return;  // closed here as `files` goes
  int ready[2], go[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return;
  if (::pipe2(go, O_CLOEXEC) != 0) {
    ::close(ready[0]);
    ::close(ready[1]);
    return;
  }
  std::vector<int> keep = {ready[1], go[0]};
  for (const HeldFile& f : files) keep.push_back(f.fd());
  std::sort(keep.begin(), keep.end());
  const long openMax = ::sysconf(_SC_OPEN_MAX);
  const int highest = int(std::clamp(openMax, 1024L, 65536L)) - 1;

  const pid_t child = ::fork();
  if (child == 0) {
    if (::fork() == 0) HoldUntilLetGo(keep, highest, ready[1], go[0]);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(go[0]);
  if (child > 0) {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    // Until the grandchild has said it holds nothing else of ours (a lock,
    // say), our files stay ours; if it ended without a word they are
    // closed here.
    if (WaitForByte(ready[0])) files.clear();
  }
  ::close(ready[0]);
  ::close(go[1]);  // the grandchild may end now
}

}  // namespace tessaret
