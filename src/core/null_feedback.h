// A Feedback that shows nothing and answers No: for benchmarks and batch
// work whose progress nobody watches.
#pragma once

#include "core/feedback.h"

namespace tessaret {

class NullFeedback : public Feedback {
 public:
  void status(const std::string&) override {}
  void log(const std::string&) override {}
  void stage(int64_t) override {}
  void stagePosition(int64_t) override {}
  void overall(int64_t) override {}
  void overallPosition(int64_t) override {}
  void overallStep() override {}
  void message(const std::string&, const std::string&) override {}
  Answer confirm(const std::string&, QuestionKind) override { return Answer::No; }
  std::optional<std::string> chooseFile(const FileDialog&) override { return std::nullopt; }
  void pumpEvents() override {}
};

}  // namespace tessaret
