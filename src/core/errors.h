// The three kinds of failure that operations raise.
#pragma once

#include <stdexcept>
#include <string>

namespace tessaret {

// A failed file access: what was tried, on which file, and why.
class FileError : public std::runtime_error {
 public:
  FileError(std::string action, std::string path, std::string reason);
  const std::string& action() const { return action_; }
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string action_, path_, reason_;
};

// A text that is not a number: "'12a' is not a valid integer value".
class ConversionError : public std::runtime_error {
 public:
  explicit ConversionError(const std::string& message) : std::runtime_error(message) {}
};

// Ends an operation without a message; the program has shown its own.
class SilentAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "operation aborted"; }
};

// A clear refusal of bad input that is not a file access failure (wrong
// sizes, missing settings, a busy worker). Shown like any other error.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// The text of the generic error report for an exception escaping an operation.
std::string ErrorReport(const std::exception& e);

}  // namespace tessaret
