/*
 * Answers questions and file dialogs from scripted queues and filters the recorded events for
 * callers; each request is recorded before its answer is taken.
 */
#include "core/recording_feedback.h"

#include <algorithm>

namespace tessaret {

Answer RecordingFeedback::confirm(const std::string& question, QuestionKind kind) {
  add({Event::Confirm, question});
  // With the script used up the answer is a refusal in the form that fits the question.
  if (answers_.empty()) return kind == QuestionKind::YesNo ? Answer::No : Answer::Cancel;
  Answer a = answers_.front();
  answers_.pop_front();
  return a;
}

std::optional<std::string> RecordingFeedback::chooseFile(const FileDialog& dialog) {
  add({Event::ChooseFile, dialog.title});
  if (files_.empty()) return std::nullopt;
  auto f = files_.front();
  files_.pop_front();
  return f;
}

std::vector<std::string> RecordingFeedback::statuses() const {
  std::vector<std::string> out;
  for (const auto& e : events_)
    if (e.kind == Event::Status) out.push_back(e.text);
  return out;
}

int64_t RecordingFeedback::overallSteps() const {
  return std::count_if(events_.begin(), events_.end(), [](const Event& e) { return e.kind == Event::OverallStep; });
}

std::vector<std::string> RecordingFeedback::logFrom(const std::string& from) const {
  auto it = std::find(log_.begin(), log_.end(), from);
  // When no line equals from, it is log_.end() and the result is empty.
  return {it, log_.end()};
}

}  // namespace tessaret
