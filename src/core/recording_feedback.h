// A Feedback that keeps every call in order and answers questions and
// dialogs from a script. Used by the tests and by batch runs.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/feedback.h"

namespace tessaret {

class RecordingFeedback : public Feedback {
 public:
  struct Event {
    enum Kind { Status, Log, Stage, StagePosition, Overall, OverallPosition, OverallStep, Message, Confirm, ChooseFile, Pump };
    Kind kind;
    std::string text;  // status/log/message text, question, dialog title
    int64_t value = 0;
  };

  void status(const std::string& text) override { add({Event::Status, text}); }
  void log(const std::string& line) override {
    log_.push_back(line);
    add({Event::Log, line});
  }
  void stage(int64_t max) override { add({Event::Stage, {}, max}); }
  void stagePosition(int64_t p) override { add({Event::StagePosition, {}, p}); }
  void overall(int64_t max) override { add({Event::Overall, {}, max}); }
  void overallPosition(int64_t p) override { add({Event::OverallPosition, {}, p}); }
  void overallStep() override { add({Event::OverallStep}); }
  void message(const std::string& text, const std::string& caption) override {
    messages_.push_back(text);
    add({Event::Message, text});
  }
  Answer confirm(const std::string& question, QuestionKind kind) override;
  std::optional<std::string> chooseFile(const FileDialog& dialog) override;
  void pumpEvents() override { ++pumps_; }
  std::vector<std::string> logHistory() const override { return log_; }

  // Scripted answers, used in order; when they run out: No / Cancel, no file.
  void answerWith(Answer a) { answers_.push_back(a); }
  void chooseWith(std::optional<std::string> file) { files_.push_back(std::move(file)); }

  const std::vector<Event>& events() const { return events_; }
  const std::vector<std::string>& logLines() const { return log_; }
  const std::vector<std::string>& messages() const { return messages_; }
  std::vector<std::string> statuses() const;
  int64_t overallSteps() const;
  long pumps() const { return pumps_; }
  // Lines of the log from the first one equal to `from` (inclusive) on.
  std::vector<std::string> logFrom(const std::string& from) const;

 private:
  void add(Event e) { events_.push_back(std::move(e)); }
  std::vector<Event> events_;
  std::vector<std::string> log_, messages_;
  std::deque<Answer> answers_;
  std::deque<std::optional<std::string>> files_;
  long pumps_ = 0;
};

}  // namespace tessaret
