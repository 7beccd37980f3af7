// Real installer processes on a demo installation, started side by side.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "demo/demo_installation.h"
#include "fixtures/temp_dir.h"

extern char** environ;

namespace tessaret::testing {

// Starts `tessaret ARGS --wine-prefix=... --exe-dir=...` on `demo`, its
// standard error into `errFile`. `path`, when given, replaces $PATH (a
// folder without Wine makes the stand-in ".exe" scripts run themselves).
inline pid_t StartInstaller(const DemoInstallation& demo, std::vector<std::string> args,
                            const std::filesystem::path& errFile, const std::string& path = {}) {
  args.insert(args.begin(), BuiltProgram("tessaret").string());
  args.push_back("--wine-prefix=" + demo.prefix.string());
  args.push_back("--exe-dir=" + demo.exeDir.string());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (path.empty() || std::strncmp(*e, "PATH=", 5) != 0) env.emplace_back(*e);
  if (!path.empty()) env.push_back("PATH=" + path);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The exit status of a started process (128 + signal when one ended it).
inline int ExitStatusOf(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Waits up to `limit` for `done` to hold; false when it never did.
template <class Done>
bool WaitUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace tessaret::testing
