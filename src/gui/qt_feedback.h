// Feedback in the window: the status line and the two progress bars are
// repainted at once after every change (long work runs on the window's
// thread without returning to the event loop), log lines go to the memo,
// messages and questions are modal message boxes, open dialogs are file
// dialogs.
#pragma once

#include <QElapsedTimer>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/feedback.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QWidget;

namespace tessaret {

// The widgets the feedback draws on; any of them may be null.
struct FeedbackWidgets {
  QWidget* parent = nullptr;  // owner of the message boxes and dialogs
  QLabel* status = nullptr;
  QProgressBar* stage = nullptr;    // ProgressBar
  QProgressBar* overall = nullptr;  // ProgressBar2
  QPlainTextEdit* memo = nullptr;
};

class QtFeedback : public Feedback {
 public:
  explicit QtFeedback(FeedbackWidgets widgets);

  void status(const std::string& text) override;
  // Per-item texts: shown, at most every 50 ms, and not kept in shown().
  void detail(const std::string& text) override;
  void log(const std::string& line) override;
  void stage(int64_t max) override;
  void stagePosition(int64_t position) override;
  void overall(int64_t max) override;
  void overallPosition(int64_t position) override;
  void overallStep() override;
  void message(const std::string& text, const std::string& caption) override;
  Answer confirm(const std::string& question, QuestionKind kind) override;
  std::optional<std::string> chooseFile(const FileDialog& dialog) override;
  void pumpEvents() override;
  std::vector<std::string> logHistory() const override { return log_.lines(); }

  // --answer=yes|no: questions are answered so, and messages are shown in
  // the memo, the status line and on standard error, without a box.
  void setAnswer(std::optional<bool> answer) { answer_ = answer; }
  // --verbose: log lines are printed on standard error too, as the
  // terminal program prints them.
  void setLogEcho(bool echo) { echo_ = echo; }
  // After a run that did not finish: the status line shows what stopped it
  // (the last message), not the stage that was under way.
  void showOutcome(int exitStatus);
  // Settings that stand for open dialogs ("hitiles-dir" -> DIR).
  void setDialogAnswer(const std::string& setting, const std::string& value);
  // Turns the dialogs' Windows-style start folders into native ones.
  void setFolderResolver(std::function<std::string(const std::string&)> resolve) { resolve_ = std::move(resolve); }

  const LogBook& logBook() const { return log_; }
  const std::vector<std::string>& messages() const { return messages_; }

  // What the status line and the bars showed, in order: each status with
  // the bars' positions in per mille at that moment (for the tests and for
  // a look back after a run).
  struct Shown {
    std::string status;
    int stagePerMille, overallPerMille;
  };
  const std::vector<Shown>& shown() const { return shown_; }

 private:
  struct Bar {
    int64_t max = 100, position = 0;
    int drawnMax = -1, drawnFill = -1;  // what the widget shows
    int perMille() const;
  };
  void draw(QProgressBar* widget, Bar& bar);
  void showStatus(const std::string& text);

  FeedbackWidgets w_;
  LogBook log_;
  Bar stage_, overall_;
  std::vector<std::string> messages_;
  std::vector<Shown> shown_;
  std::optional<bool> answer_;
  bool echo_ = false;
  std::vector<std::pair<std::string, std::string>> dialogAnswers_;
  std::function<std::string(const std::string&)> resolve_;
  QElapsedTimer clock_;
  int64_t lastDetailMs_ = -1;
};

// Whether a message reports an error ("ERROR: …", "Error! …", "Invalid
// Falcon dir! …"), shown with the error icon rather than the information one.
bool IsErrorMessage(const std::string& text);

// "L2 file|*.L2|All|*.*" as a file dialog filter: "L2 file (*.L2);;All (*.*)".
std::string QtFilter(const std::string& filter);

}  // namespace tessaret
