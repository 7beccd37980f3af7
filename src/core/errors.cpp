/*
 * Puts the message text of a FileError together as one sentence, and turns an exception that ends
 * an operation into a report line whose prefix follows its dynamic type.
 */
#include "core/errors.h"

namespace tessaret {

namespace {
std::string Sentence(const std::string& action, const std::string& path, const std::string& reason) {
  std::string s = "Cannot " + action + " file \"" + path + "\"";
  if (!reason.empty()) s += ": " + reason;
  return s + ".";
}
}  // namespace

// Sentence reads the three strings by reference while the base is built, which comes before the
// members, so moving them afterwards loses nothing.
FileError::FileError(std::string action, std::string path, std::string reason)
    : std::runtime_error(Sentence(action, path, reason)),
      action_(std::move(action)),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

std::string ErrorReport(const std::exception& e) {
  if (dynamic_cast<const FileError*>(&e)) return std::string("File error: ") + e.what();
  if (dynamic_cast<const ConversionError*>(&e)) return std::string("Conversion error: ") + e.what();
  if (dynamic_cast<const UsageError*>(&e)) return std::string("Error: ") + e.what();
  return std::string("Error: ") + e.what();
}

}  // namespace tessaret
