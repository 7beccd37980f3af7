// Outside programs (zip and picture readers) used as independent checks.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/process.h"

namespace tessaret::testing {

inline bool HaveProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  return FindProgramOnPath(name, path ? path : "").has_value();
}

// Standard output of a command line of the test's own.
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

}  // namespace tessaret::testing
