// Starting external programs and waiting for them.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessaret {

class Feedback;

// Exit code reported while a process runs.
constexpr uint32_t STILL_ACTIVE = 259;

struct ProcessSpec {
  std::filesystem::path program;   // native path of the program
  std::vector<std::string> args;   // arguments after the program
  std::filesystem::path workingDir;
  // A ".exe" starts through Wine (found on PATH or at `wine`) when Wine is
  // installed; `winePrefix` becomes WINEPREFIX for it when set.
  std::optional<std::filesystem::path> wine;
  std::optional<std::filesystem::path> winePrefix;
};

// The Wine program on PATH, if any.
std::optional<std::filesystem::path> FindWine();

// A started program. Never through a shell; standard input from /dev/null,
// output not shown ("hidden").
class Process {
 public:
  Process() = default;
  Process(Process&&) noexcept;
  Process& operator=(Process&&) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();  // a process still running is left to run on

  // False (and no process) when the program cannot be started.
  bool start(const ProcessSpec& spec);
  bool started() const { return pid_ > 0; }
  // STILL_ACTIVE while it runs; then its exit status (signal: 128 + signal).
  uint32_t exitCode();
  void kill();

 private:
  pid_t pid_ = -1;
  std::optional<uint32_t> exit_;
};

// Polls the exit state until it is no longer STILL_ACTIVE, pumping feedback
// events between polls, sleeping 100 ms between polls when `sleep100ms`.
uint32_t WaitForProcess(Process& p, Feedback& fb, bool sleep100ms);

}  // namespace tessaret
