// Starting external programs and waiting for them.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessaret {

class Feedback;

// Exit code reported while a process runs.
constexpr uint32_t STILL_ACTIVE = 259;
// Exit code of a Process that was never started.
constexpr uint32_t NOT_STARTED = 0xFFFFFFFFu;

struct ProcessSpec {
  std::filesystem::path program;   // native path of the program
  std::vector<std::string> args;   // arguments after the program
  std::filesystem::path workingDir;  // empty: the current folder
  // A ".exe" (any case) starts through Wine: the Wine program `wine` when
  // given, else the one found on PATH; without Wine it is started directly.
  // `winePrefix` becomes WINEPREFIX for it when set.
  std::optional<std::filesystem::path> wine;
  std::optional<std::filesystem::path> winePrefix;
  std::filesystem::path input;  // standard input read from this file; empty: /dev/null
};

// The first executable file `name` in the folders of `pathList` (":"-separated).
std::optional<std::filesystem::path> FindProgramOnPath(const std::string& name, const std::string& pathList);
// The Wine program on $PATH ("wine", else "wine64"), if any.
std::optional<std::filesystem::path> FindWine();

// Splits a parameter string the way a Windows program splits its command
// line: blanks separate arguments; double quotes group ("" inside quotes is
// one quote); 2n backslashes before a quote give n backslashes, 2n+1 give n
// and a literal quote; other backslashes are literal.
std::vector<std::string> SplitCommandLine(const std::string& parameters);

// A started program. Never through a shell; standard input from /dev/null,
// output not shown ("hidden"). It leads a process group of its own, so that
// a Ctrl-C at our terminal reaches us alone and we decide what becomes of it.
class Process {
 public:
  Process() = default;
  Process(Process&&) noexcept;
  Process& operator=(Process&&) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();  // a process still running is left to run on

  // False (and no process) when the program or the working folder is missing
  // or the program cannot be run.
  bool start(const ProcessSpec& launch);
  bool started() const { return pid_ > 0; }
  // Why the last start() failed ("… does not exist", the system's reason).
  const std::string& startFailure() const { return startFailure_; }
  pid_t pid() const { return pid_; }
  // STILL_ACTIVE while it runs; then its exit status (signal: 128 + signal);
  // NOT_STARTED without a process.
  uint32_t exitCode();
  // Waits up to `milliseconds` for the process to end; true when it has.
  bool waitFor(int milliseconds);
  // Ends the process (and the processes it started in its group) at once
  // and collects its exit status.
  void kill();
  // Asks the process group to end (SIGTERM), waits up to `grace` for the
  // program to end, then ends it at once; returns its exit status.
  uint32_t stop(std::chrono::milliseconds grace);

 private:
  std::string startFailure_;
  pid_t pid_ = -1;
  int pidfd_ = -1;  // becomes readable when the process ends
  std::optional<uint32_t> exit_;
  void reset();
};

// Polls the exit state until it is no longer STILL_ACTIVE, pumping feedback
// events between polls. With `sleep100ms` it pauses 100 ms between polls;
// without, it pauses at most 10 ms, returning as soon as the process ends.
// `stop`, when given and true, ends the wait early (STILL_ACTIVE returned),
// as the original stops waiting when the application terminates.
uint32_t WaitForProcess(Process& p, Feedback& fb, bool sleep100ms, const std::function<bool()>& stop = {});

// While one of these lives, SIGINT and SIGTERM do not end the program but
// request its termination, which waits for outside programs see through
// `requested()`. The request is the process's own (signals are), so it is
// kept in one flag for the whole process; it is cleared when the first
// (outermost) scope begins and stays readable after the last one ends.
class TerminationSignals {
 public:
  TerminationSignals();
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;
  // True once SIGINT or SIGTERM arrived since the outermost scope began.
  static bool requested();
  // The signal that arrived (SIGINT or SIGTERM), 0 for none.
  static int signal();
};

// Waits `duration` with SIGINT and SIGTERM noted instead of ending the
// process; false, at once, when one arrives (or had arrived in the
// enclosing scope). A pause the user stops ends the run like any other stop.
bool PauseUnlessTerminated(std::chrono::milliseconds duration);

}  // namespace tessaret
