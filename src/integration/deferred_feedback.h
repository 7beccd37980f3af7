// Feedback kept for later: what work on a thread of its own tells, given to
// the run's feedback on the run's thread, in the order it came.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/feedback.h"

namespace tessaret {

// The feedback of work on a thread of its own (a level writer, a read
// ahead), kept to be given to the run's feedback later, on the run's
// thread, in the order it came. Such work asks nothing; a question here is
// a fault of the caller.
class DeferredFeedback : public Feedback {
 public:
  void status(const std::string& text) override { keepText(Kind::Status, text); }
  void detail(const std::string& text) override { keepText(Kind::Detail, text); }
  void log(const std::string& line) override { keepText(Kind::Log, line); }
  void stage(int64_t max) override { keep(Kind::Stage, max); }
  // A level writer gives a position for every segment: a run of them is
  // kept as one call over a list of numbers.
  void stagePosition(int64_t p) override {
    if (calls_.empty() || calls_.back().kind != Kind::StagePositions) keep(Kind::StagePositions, 0);
    ++calls_.back().number;
    positions_.push_back(p);
  }
  void overall(int64_t max) override { keep(Kind::Overall, max); }
  void overallPosition(int64_t p) override { keep(Kind::OverallPosition, p); }
  void overallStep() override { keep(Kind::OverallStep, 0); }
  void message(const std::string& text, const std::string& caption) override {
    keepText(Kind::Message, text);
    texts_.push_back(caption);
  }
  Answer confirm(const std::string&, QuestionKind) override {
    throw std::logic_error("work on a thread of its own cannot ask a question");
  }
  std::optional<std::string> chooseFile(const FileDialog&) override {
    throw std::logic_error("work on a thread of its own cannot show a file dialog");
  }
  void pumpEvents() override {}

  // Gives the calls kept so far to `fb`, in order, and forgets them.
  void replay(Feedback& fb);

 private:
  enum class Kind : uint8_t { Status, Detail, Log, Stage, StagePositions, Overall, OverallPosition, OverallStep, Message };
  // `number`: the call's value; for StagePositions how many of positions_.
  // The texts of the calls are kept in texts_, in order.
  struct Call {
    Kind kind;
    int64_t number;
  };
  void keep(Kind kind, int64_t number) { calls_.push_back({kind, number}); }
  void keepText(Kind kind, const std::string& text) {
    keep(kind, 0);
    texts_.push_back(text);
  }
  std::vector<Call> calls_;
  std::vector<std::string> texts_;
  std::vector<int64_t> positions_;
};

}  // namespace tessaret
