/*
 * Starts outside programs with posix_spawn, follows them until they end, and turns SIGINT and
 * SIGTERM into a flag that waits can check. Process::start settles the program, Wine, arguments
 * and environment, spawns the child and keeps its pid and, where the system offers one, a pidfd.
 * exitCode collects the status without blocking and stores it in exit_; waitFor, stop and
 * WaitForProcess all build on it. Once exit_ is set the pid is no longer ours to signal, which is
 * why kill and stop look at it first. The termination scopes at the end share one flag and one
 * nesting count.
 */
#include "platform/process.h"

#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "core/feedback.h"
#include "platform/ascii_case.h"

extern char** environ;

namespace tessaret {

namespace fs = std::filesystem;

namespace {

// The file type is checked too, because access() also grants X_OK for a folder that may be
// entered.
bool IsExecutableFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

bool EndsWithExe(const fs::path& p) {
  const std::string name = p.filename().string();
  return name.size() > 4 && EqualsNoCase(name.substr(name.size() - 4), ".exe");
}

// The environment of the child: ours, with WINEPREFIX set when given.
std::vector<std::string> ChildEnvironment(const std::optional<fs::path>& winePrefix) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    // Our own setting is left out so that the child sees just one WINEPREFIX; 11 is the length of
    // "WINEPREFIX=".
    if (winePrefix && std::strncmp(*e, "WINEPREFIX=", 11) == 0) continue;
    env.emplace_back(*e);
  }
  if (winePrefix) env.push_back("WINEPREFIX=" + winePrefix->string());
  return env;
}

// The pointers lead into `strings`, which must stay alive and unchanged until the spawn call is
// done. The closing null is the end mark that argv and envp need.
std::vector<char*> CPointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Spawn attributes and file actions, released on every path out.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
};

// A program ended by SIGKILL gives 128 + 9 = 137. Exit statuses stop at 255, so no result can be
// mistaken for STILL_ACTIVE (259) or NOT_STARTED.
uint32_t StatusToCode(int status) {
  if (WIFEXITED(status)) return static_cast<uint32_t>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return 128u + static_cast<uint32_t>(WTERMSIG(status));
  return 1;
}

// Gives -1 when the system has no pidfd; waitFor then sleeps instead of polling.
int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  const long fd = ::syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
  return static_cast<int>(fd);
#else
  return -1;
#endif
}

}  // namespace

std::optional<fs::path> FindProgramOnPath(const std::string& name, const std::string& pathList) {
  std::size_t start = 0;
  // "<=" lets an empty last entry count: "/bin:" tries "/bin" and then the current folder, which
  // is what an empty entry stands for.
  while (start <= pathList.size()) {
    std::size_t end = pathList.find(':', start);
    if (end == std::string::npos) end = pathList.size();
    const std::string dir = pathList.substr(start, end - start);
    const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
    if (IsExecutableFile(candidate)) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<fs::path> FindWine() {
  const char* path = std::getenv("PATH");
  const std::string list = path ? path : "/usr/local/bin:/usr/bin:/bin";
  if (auto wine = FindProgramOnPath("wine", list)) return wine;
  return FindProgramOnPath("wine64", list);
}

std::vector<std::string> SplitCommandLine(const std::string& parameters) {
  std::vector<std::string> args;
  std::string cur;
  bool inArg = false, quoted = false;
  for (std::size_t i = 0; i < parameters.size();) {
    const char c = parameters[i];
    if (!quoted && (c == ' ' || c == '\t')) {
      if (inArg) args.push_back(std::move(cur));
      cur.clear();
      inArg = false;
      ++i;
      continue;
    }
    // Set for a quote as well, so that "" on its own yields an empty argument instead of none.
    inArg = true;
    if (c == '\\') {
      std::size_t n = 0;
      while (i < parameters.size() && parameters[i] == '\\') ++n, ++i;
      if (i < parameters.size() && parameters[i] == '"') {
        // Three backslashes and a quote give one backslash and a literal quote. With two, one
        // backslash is added and the quote is left for the next round, where it opens or closes a
        // group.
        cur.append(n / 2, '\\');
        if (n % 2) {
          cur += '"';
          ++i;
        }
      } else {
        cur.append(n, '\\');
      }
    } else if (c == '"') {
      if (quoted && i + 1 < parameters.size() && parameters[i + 1] == '"') {
        cur += '"';  // "" inside quotes: a literal quote, still quoted
        i += 2;
      } else {
        quoted = !quoted;
        ++i;
      }
    } else {
      cur += c;
      ++i;
    }
  }
  if (inArg) args.push_back(std::move(cur));
  return args;
}

Process::Process(Process&& o) noexcept
    : pid_(o.pid_), pidfd_(o.pidfd_), exit_(o.exit_), startFailure_(std::move(o.startFailure_)) {
  // The source must give up its descriptor, or both destructors would close the same number.
  o.pid_ = -1;
  o.pidfd_ = -1;
  o.exit_.reset();
}

Process& Process::operator=(Process&& o) noexcept {
  if (this != &o) {
    reset();
    pid_ = o.pid_;
    pidfd_ = o.pidfd_;
    exit_ = o.exit_;
    startFailure_ = std::move(o.startFailure_);
    o.pid_ = -1;
    o.pidfd_ = -1;
    o.exit_.reset();
  }
  return *this;
}

Process::~Process() { reset(); }

// Lets go of the process without signalling or waiting for it. startFailure_ is left alone;
// start() clears it.
void Process::reset() {
  if (pidfd_ >= 0) ::close(pidfd_);
  pidfd_ = -1;
  pid_ = -1;
  exit_.reset();
}

bool Process::start(const ProcessSpec& launch) {
  reset();
  startFailure_.clear();
  auto fail = [&](std::string why) {
    startFailure_ = std::move(why);
    return false;
  };
  std::error_code ec;
  // Made absolute because the child changes to its working folder before the program is run, and a
  // relative path would then be looked up from there.
  const fs::path program = fs::absolute(launch.program, ec);
  if (ec) return fail(launch.program.string() + ": " + ec.message());
  if (!launch.workingDir.empty() && !fs::is_directory(launch.workingDir, ec))
    return fail("its working folder " + launch.workingDir.string() + " is no folder");

  // A Windows program goes through Wine when there is one.
  std::optional<fs::path> wine;
  if (EndsWithExe(program)) wine = launch.wine ? launch.wine : FindWine();
  // Under Wine the program is only a file to be read, so it needs no execute permission; started
  // directly it does.
  if (wine ? !fs::is_regular_file(program, ec) : !IsExecutableFile(program))
    return fail(program.string() + (!fs::exists(program, ec)             ? " does not exist"
                                    : EndsWithExe(program) && !wine ? " needs Wine, which was not found"
                                                                    : " is no program that can be run"));

  std::vector<std::string> argv;
  std::optional<fs::path> prefix;
  if (wine) {
    argv.push_back(wine->string());
    prefix = launch.winePrefix;
  }
  argv.push_back(program.string());
  argv.insert(argv.end(), launch.args.begin(), launch.args.end());
  auto env = ChildEnvironment(prefix);

  SpawnSetup setup;
  const std::string input = launch.input.empty() ? std::string("/dev/null") : launch.input.string();
  // File actions run in the order added: the input is opened before the change of folder, so a
  // relative input path counts from our current folder. Output must be opened before error output
  // is made a copy of it.
  posix_spawn_file_actions_addopen(&setup.actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, 1, 2);
  if (!launch.workingDir.empty()) posix_spawn_file_actions_addchdir_np(&setup.actions, launch.workingDir.c_str());
  // The child starts with default signal handling, whatever we ignore.
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigdefault(&setup.attr, &all);
  // A group of its own (see Process), with its own children in it.
  posix_spawnattr_setpgroup(&setup.attr, 0);
  // Without these flags the two attributes set above would be ignored.
  posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  auto argp = CPointers(argv);
  auto envp = CPointers(env);
  pid_t pid = -1;
  // A Wine given by bare name ("wine") is looked up on PATH.
  const bool search = argv[0].find('/') == std::string::npos;
  const int rc = search ? posix_spawnp(&pid, argp[0], &setup.actions, &setup.attr, argp.data(), envp.data())
                        : posix_spawn(&pid, argp[0], &setup.actions, &setup.attr, argp.data(), envp.data());
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (rc != 0) return fail(argv[0] + ": " + std::strerror(rc));
  // As group leader the child's pid is also its group's number, which lets kill and stop address
  // the whole group as -pid_.
  pid_ = pid;
  pidfd_ = OpenPidFd(pid);
  return true;
}

uint32_t Process::exitCode() {
  // The status can be collected only once; afterwards the system may give the pid to another
  // process, so later calls answer from here.
  if (exit_) return *exit_;
  if (pid_ <= 0) return NOT_STARTED;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid_, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return STILL_ACTIVE;
  exit_ = r == pid_ ? StatusToCode(status) : 1u;  // error: the child is gone
  return *exit_;
}

bool Process::waitFor(int milliseconds) {
  if (exitCode() != STILL_ACTIVE) return true;
  if (pidfd_ >= 0) {
    pollfd pfd{pidfd_, POLLIN, 0};
    ::poll(&pfd, 1, milliseconds);
  } else {
    ::usleep(static_cast<useconds_t>(milliseconds) * 1000);
  }
  // The result of poll is not needed: whether it timed out, was interrupted by a signal or saw the
  // end, asking again settles it.
  return exitCode() != STILL_ACTIVE;
}

void Process::kill() {
  if (pid_ <= 0 || exit_) return;
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);  // in case it left its group
  int status = 0;
  pid_t r;
  do {
    // Blocks until the child is gone. Until this call collects it, the pid stays reserved, so the
    // signals above cannot hit a stranger.
    r = ::waitpid(pid_, &status, 0);
  } while (r < 0 && errno == EINTR);
  exit_ = r == pid_ ? StatusToCode(status) : 128u + SIGKILL;
}

uint32_t Process::stop(std::chrono::milliseconds grace) {
  if (pid_ <= 0) return NOT_STARTED;
  if (exitCode() != STILL_ACTIVE) return *exit_;
  ::kill(-pid_, SIGTERM);
  const auto end = std::chrono::steady_clock::now() + grace;
  // Waits in steps of 50 ms against a fixed end time, so a wait cut short by a signal does not
  // shorten the grace. The whole group was asked to end, but only the program itself is waited
  // for.
  while (std::chrono::steady_clock::now() < end)
    if (waitFor(50)) return *exit_;
  kill();
  return *exit_;
}

uint32_t WaitForProcess(Process& p, Feedback& fb, bool sleep100ms, const std::function<bool()>& stop) {
  for (;;) {
    fb.pumpEvents();
    // Asked before `stop`, so a program that has already ended reports its real code even when the
    // wait is being called off.
    const uint32_t code = p.exitCode();
    if (code != STILL_ACTIVE) return code;
    if (stop && stop()) return code;
    p.waitFor(sleep100ms ? 100 : 10);
  }
}

namespace {

// Signals are the process's own: one flag and one nesting count for it.
volatile std::sig_atomic_t gTerminationSignal = 0;
std::atomic<int> gTerminationScopes{0};
struct sigaction gOldInt, gOldTerm;

// Only stores the number, since very little else is permitted inside a signal handler.
extern "C" void NoteTerminationSignal(int sig) { gTerminationSignal = sig; }

}  // namespace

TerminationSignals::TerminationSignals() {
  if (gTerminationScopes++ > 0) return;
  // Cleared before the handlers are installed; the other way round, a signal arriving in between
  // would be lost.
  gTerminationSignal = 0;
  struct sigaction sa {};
  sa.sa_handler = NoteTerminationSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a wait in poll() wakes up at once
  ::sigaction(SIGINT, &sa, &gOldInt);
  ::sigaction(SIGTERM, &sa, &gOldTerm);
}

TerminationSignals::~TerminationSignals() {
  // Only the last scope to end puts the former handlers back. The flag is not touched, so the
  // request can still be read.
  if (--gTerminationScopes > 0) return;
  ::sigaction(SIGINT, &gOldInt, nullptr);
  ::sigaction(SIGTERM, &gOldTerm, nullptr);
}

bool TerminationSignals::requested() { return gTerminationSignal != 0; }
int TerminationSignals::signal() { return gTerminationSignal; }

bool PauseUnlessTerminated(std::chrono::milliseconds duration) {
  // Inside an enclosing scope this one only raises the count, so a request already noted there
  // ends the pause before any sleep.
  const TerminationSignals signals;
  const auto end = std::chrono::steady_clock::now() + duration;
  while (!TerminationSignals::requested()) {
    const auto left = end - std::chrono::steady_clock::now();
    if (left <= std::chrono::milliseconds(0)) return true;
    // sleep_for may sleep on through a signal, so the pause is cut into slices and the flag
    // checked between them: 50 ms becomes about 20, 20 and 10.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(20)));
  }
  return false;
}

}  // namespace tessaret
