// One run at a time on a theater: an installer run (Apply or Unapply) or a
// workbench command that writes the theater holds an exclusive lock on a
// file in the theater's terrain folder for as long as it works there. The
// lock is an flock, so a run that is killed releases it with its last file
// descriptor; the holder's pid and program name are written into the file
// so that a second run can say whom it waits for. The holder removes the
// file as it lets go, so no trace of the run stays in the game's folder.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/feedback.h"
#include "core/paths.h"

namespace tessaret {

// The lock file, in TerrainDir.
inline constexpr const char* kRunLockFile = "tessaret.lock";

// Who holds the lock, as its lock file says.
struct RunLockHolder {
  pid_t pid = 0;        // 0: not known (the holder has not written it yet)
  std::string program;  // "tessaret", "tessaret-workbench"
  std::string describe() const;  // "tessaret (pid 1234)"
};

// Another run holds the theater and the caller would not wait.
class TheaterBusy : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class LockWait { Wait, Refuse };

class RunLock {
 public:
  // Takes the lock of the theater whose terrain folder is `terrainDir`
  // (native). While another run holds it: with LockWait::Wait the status
  // line and the log say whom we wait for and we wait (feedback events
  // pumped); with LockWait::Refuse TheaterBusy is thrown at once, naming
  // the other run. A terrain folder that does not exist, or that cannot be
  // written and holds no lock file yet, has no theater that any run could
  // change: the run goes on without a lock, and the log says so.
  // FileError when the lock file cannot be opened for another reason.
  static RunLock Take(const std::filesystem::path& terrainDir, LockWait wait, Feedback& fb);
  // The same for the terrain folder of `paths` (TerrainDir).
  static RunLock TakeForTheater(const Paths& paths, LockWait wait, Feedback& fb);

  RunLock() = default;
  RunLock(RunLock&& other) noexcept;
  RunLock& operator=(RunLock&& other) noexcept;
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;
  ~RunLock();  // releases the lock

  bool held() const { return fd_ >= 0; }

 private:
  RunLock(int fd, std::filesystem::path file) : fd_(fd), file_(std::move(file)) {}
  void release();
  int fd_ = -1;
  std::filesystem::path file_;  // removed on release; empty when we could not write the folder
};

struct Session;
// The lock of the session's theater, waiting for it unless --no-wait was given.
RunLock TakeTheaterLock(const Session& session, Feedback& fb);
// The lock, then, with the theater to ourselves, the completion of a change
// of the level files that a killed run left half done: what every run that
// reads or writes the levels does first.
RunLock TakeTheaterForLevels(const Session& session, Feedback& fb);

// What the lock file at `lockFile` says about its holder.
RunLockHolder ReadRunLockHolder(const std::filesystem::path& lockFile);

}  // namespace tessaret
