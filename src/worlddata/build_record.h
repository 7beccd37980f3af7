// The record of a step's results: the inputs they were made from (hashes of
// files, values they depend on) and the hashes of the results themselves,
// so that a result is reused only while both are unchanged. Kept as an ini
// text beside the results, readable by a person:
//   [fix]
//   in.tile=5f0c2b9e41d7a003
//   in.lake.26=12
//   out.tile=9a61e0c3b2d4f5e7
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessaret {

// The 64-bit hash of the bytes (HashBytes), as 16 hex digits.
std::string ContentHash(const void* data, std::size_t size);
// The hash of a file's bytes (HashFile), as 16 hex digits; FileError when it
// cannot be read.
std::string FileHash(const std::filesystem::path& path);

using StepInputs = std::map<std::string, std::string>;
using StepOutputs = std::map<std::string, std::filesystem::path>;  // name -> file

class BuildRecord {
 public:
  // A missing file gives an empty record; FileError for an unreadable one.
  static BuildRecord Load(const std::filesystem::path& path);

  // Why the step must be redone, or nullopt when its record holds exactly
  // these inputs and every output is there with the hash it was made with.
  std::optional<std::string> whyRedo(const std::string& step, const StepInputs& inputs,
                                     const StepOutputs& outputs) const;
  // Records the step as done from `inputs`, with the hashes of `outputs`.
  void markDone(const std::string& step, const StepInputs& inputs, const StepOutputs& outputs);
  // Extra facts of a step that later steps or the summary read ("lakes").
  void setNote(const std::string& step, const std::string& key, const std::string& value);
  std::string note(const std::string& step, const std::string& key) const;
  // The recorded hash of an output, empty when none.
  std::string outputHash(const std::string& step, const std::string& name) const;
  void forget(const std::string& step);

  // Writes the record whole (a new file renamed into place).
  void save(const std::filesystem::path& path) const;
  std::string text() const;

 private:
  struct Step {
    std::map<std::string, std::string> in, out, note;
  };
  std::vector<std::pair<std::string, Step>> steps_;  // in the order first recorded
  const Step* find(const std::string& step) const;
  Step& get(const std::string& step);
};

}  // namespace tessaret
