#include "installer/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/commit_journal.h"
#include "installer/backup_review.h"
#include "installer/external_tools.h"
#include "installer/installed_record.h"
#include "state/session.h"
#include "integration/integrate.h"

namespace tessaret {

namespace fs = std::filesystem;

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(100);
constexpr std::size_t kHolderBytes = 256;  // "<pid> <program>\n" is far shorter
constexpr long kMaxPid = 4194304;          // the kernel's largest pid_max

// Our own program name, as the kernel keeps it.
std::string OwnProgramName() {
  std::ifstream comm("/proc/self/comm");
  std::string name;
  std::getline(comm, name);
  return name.empty() ? "tessaret" : name;
}

// "<pid> <program>\n" into the lock file, replacing what an earlier holder
// wrote. Best effort: the lock itself is what counts.
void WriteHolder(int fd) {
  const std::string line = std::to_string(::getpid()) + " " + OwnProgramName() + "\n";
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t n = ::pwrite(fd, line.data(), line.size(), 0);
  }
}

bool NoTheaterToProtect(int error) {
  return error == ENOENT || error == ENOTDIR || error == EACCES || error == EPERM || error == EROFS;
}

// The lock file opened for writing (to note the holder), else for reading
// only (a folder we cannot write, where an earlier run left the file); -1
// with errno of the first attempt when neither works.
int OpenLockFile(const fs::path& file, bool& writable) {
  writable = true;
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS)) return fd;
  const int first = errno;
  writable = false;
  fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) errno = first;
  return fd;
}

// What is wrong with the entry at the lock's name for a lock file of ours
// (one ordinary file with a single name); empty when nothing is.
std::string NotALockFile(const fs::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) return {};
  if (!S_ISREG(st.st_mode)) return "it is " + FileKindText(st.st_mode) + ", not a file";
  if (st.st_nlink != 1)
    return "it is a file with " + std::to_string(st.st_nlink) + " names (hard links), so writing to it would change " +
           "a file elsewhere";
  return {};
}

// Replaces what lies at the lock's name and is no lock file of ours by
// nothing, so that a fresh lock file is made: a link or a second name goes
// without touching what it leads to. A folder is refused, with advice.
void ClearLockName(const fs::path& file, Feedback& fb) {
  const std::string why = NotALockFile(file);
  if (why.empty()) return;
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    throw FileError("use", file.string(), why + "; move it out of the terrain folder and run again");
  if (::unlink(file.c_str()) != 0 && errno != ENOENT)
    throw FileError("replace", file.string(), why + ", and it cannot be removed: " + std::strerror(errno));
  fb.log(file.string() + " was no lock file of this program (" + why + "); it has been removed and a fresh lock "
         "file is made in its place.");
}

// Whether `fd` is the file that bears the name `file` now.
bool SameFile(int fd, const fs::path& file) {
  struct stat a {}, b {};
  return ::fstat(fd, &a) == 0 && ::lstat(file.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool TryLock(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EWOULDBLOCK) return false;
    if (errno != EINTR) return false;
  }
}

}  // namespace

std::string RunLockHolder::describe() const {
  const std::string name = program.empty() ? "another run" : program;
  return pid > 0 ? name + " (pid " + std::to_string(pid) + ")" : name + " (pid not known yet)";
}

RunLockHolder ReadRunLockHolder(const fs::path& lockFile) {
  // Anyone may have written the file: read a bounded prefix, take a pid in
  // the kernel's range and a name of printable characters only, as both are
  // shown at the terminal.
  RunLockHolder holder;
  std::ifstream in(lockFile, std::ios::binary);
  std::string head(kHolderBytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  const std::string line = head.substr(0, head.find('\n'));
  const std::size_t space = line.find(' ');
  const std::string pidText = line.substr(0, space);
  long pid = 0;
  const auto [end, ec] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
  if (ec == std::errc() && end == pidText.data() + pidText.size() && pid > 0 && pid <= kMaxPid)
    holder.pid = static_cast<pid_t>(pid);
  if (space != std::string::npos)
    for (char c : line.substr(space + 1))
      if (c >= 0x20 && c < 0x7F) holder.program += c;
  return holder;
}

RunLock RunLock::Take(const fs::path& terrainDir, LockWait wait, Feedback& fb) {
  const fs::path file = terrainDir / kRunLockFile;
  std::string waitingFor;
  for (;;) {
    ClearLockName(file, fb);
    bool writable = true;
    const int fd = OpenLockFile(file, writable);
    if (fd < 0) {
      const int error = errno;
      if (!NoTheaterToProtect(error)) throw FileError("open", file.string(), std::strerror(error));
      fb.log("No run lock taken: " + file.string() + " cannot be created (" + std::strerror(error) +
             "), so no run can change the theater there");
      return RunLock();
    }
    RunLock candidate(fd, fs::path());
    // What was opened must still be a lock file of ours (a name planted
    // between the check and the open is looked at again).
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_nlink > 1) continue;
    if (TryLock(fd)) {
      // The holder before us removes the file as it lets go: a lock on a
      // file that no longer bears the name is no lock; take the new file.
      if (!SameFile(fd, file)) continue;
      if (writable) WriteHolder(fd);
      // Only a holder removes the file.
      candidate.file_ = writable ? file : fs::path();
      return candidate;
    }
    if (errno != EWOULDBLOCK) throw FileError("lock", file.string(), std::strerror(errno));
    const RunLockHolder holder = ReadRunLockHolder(file);
    if (wait == LockWait::Refuse)
      throw TheaterBusy("The theater in " + terrainDir.string() + " is in use by " + holder.describe() +
                        ". Nothing was done; run again when it has finished, or without --no-wait to wait for it.");
    if (holder.describe() != waitingFor) {
      waitingFor = holder.describe();
      const std::string text = "Waiting for " + waitingFor + ", which is working on the theater in " +
                               terrainDir.string() + "...";
      fb.log(text);
      fb.status(text);
    }
    fb.pumpEvents();
    std::this_thread::sleep_for(kPollInterval);
  }
}

RunLock RunLock::TakeForTheater(const Paths& paths, LockWait wait, Feedback& fb) {
  return Take(paths.native(paths.TerrainDir), wait, fb);
}

RunLock TakeTheaterLock(const Session& session, Feedback& fb) {
  return RunLock::TakeForTheater(session.paths, session.options.noWait ? LockWait::Refuse : LockWait::Wait, fb);
}

RunLock TakeTheaterForLevels(const Session& session, Feedback& fb) {
  RunLock lock = TakeTheaterLock(session, fb);
  const Paths& paths = session.paths;
  struct stat journal {};
  const bool changeCutShort =
      !paths.TerrainDir.empty() && ::lstat((paths.native(paths.TerrainDir) / kCommitJournalName).c_str(), &journal) == 0;
  RecoverInterruptedCommit(paths, fb);
  // The level files are now those of the run that was cut short, or those
  // from before it: they are what the installer put there.
  if (changeCutShort) try {
      RecordInstalledFiles(paths);
    } catch (const FileError& e) {
      RemoveInstalledRecord(paths.native(paths.TerrainDir));
      fb.log(ErrorReport(e) + "; no record of the installed level files is kept");
    }
  PutBackSetAsideTextures(paths, fb);
  return lock;
}

RunLock::RunLock(RunLock&& other) noexcept : fd_(other.fd_), file_(std::move(other.file_)) { other.fd_ = -1; }

RunLock& RunLock::operator=(RunLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = other.fd_;
    file_ = std::move(other.file_);
    other.fd_ = -1;
  }
  return *this;
}

RunLock::~RunLock() { release(); }

void RunLock::release() {
  if (fd_ < 0) return;
  // The file goes while we still hold it, so the theater keeps no trace of
  // the run; a waiter that had it open sees that and opens the new one.
  if (!file_.empty() && SameFile(fd_, file_)) ::unlink(file_.c_str());
  ::close(fd_);  // closing the last descriptor releases the flock
  fd_ = -1;
}

}  // namespace tessaret
