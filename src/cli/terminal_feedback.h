// Feedback on a terminal: status line and the two progress bars drawn on
// standard error when it is a terminal, redrawn in place below the lines
// printed meanwhile; otherwise each stage's caption once and its progress on
// one line, "0...10...20...30...40...50...60...70...80...90...100 - done.",
// which lines for the same file wait for.
#pragma once

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "app/settings.h"
#include "core/feedback.h"

namespace tessaret {

struct TerminalOptions {
  bool quiet = false;    // neither status nor progress
  bool verbose = false;  // --verbose: per-item status texts too (and, in the installer, the log)
  std::FILE* logTo = nullptr;  // where log lines are printed as they come; none: not printed
  std::optional<bool> bars;    // draw bars (true) or print lines (false); unset: bars on a terminal
  std::optional<bool> answer;  // --answer=yes|no
  bool interactive = true;     // may ask at the terminal when stdin is one
  bool timings = false;        // print how long each status stage took at the end
};

// "about 1:05 left" for a stage that has run `elapsedSeconds` and done the
// fraction `done`, the rate so far taken to hold; empty in its first 3 s
// and before 1 % or after the end, when no rate can be told.
std::string TimeLeftText(double elapsedSeconds, double done);

// The terminal's options for the front-end settings; log lines go to `logTo`
// (none: not printed).
TerminalOptions TerminalOptionsFor(const FrontEndSettings& settings, std::FILE* logTo);

class TerminalFeedback : public Feedback {
 public:
  TerminalFeedback(TerminalOptions options, std::FILE* out = stderr);
  ~TerminalFeedback() override;

  void status(const std::string& text) override;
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
  void pumpEvents() override {}
  std::vector<std::string> logHistory() const override { return log_.lines(); }

  // Settings that stand for open dialogs ("hitiles-dir" -> DIR).
  void setDialogAnswer(const std::string& setting, const std::string& value);

  const LogBook& logBook() const { return log_; }
  // Ends the drawing: the last status and bars stay; an open progress line
  // is ended. With `completed`, the run has done all its work, so the bars
  // show full and an open progress line runs to "100 - done.".
  void finish(bool completed = false);

 private:
  struct Bar {
    int64_t max = 100;
    int64_t position = 0;
    int percent() const;
  };
  void redraw(bool force);
  void clearDrawn();
  void caption(const std::string& text);
  void lineProgress(int upTo);
  void endProgressLine();
  std::string barText(const Bar& b, const std::string& label) const;
  std::string timeLeft() const;
  void printLine(std::FILE* to, const std::string& text);
  bool sharesOutput(std::FILE* to) const;
  void printHeld();

  TerminalOptions options_;
  std::FILE* out_;
  bool tty_;
  LogBook log_;
  std::string status_;  // the caption
  std::string detail_;  // the last per-item text, drawn with --verbose
  Bar stage_, overall_;
  std::chrono::steady_clock::time_point stageStart_{};
  bool drawn_ = false;
  std::chrono::steady_clock::time_point lastDraw_{};
  // Line mode: the progress of the current caption. Ticks only go up, over
  // all the stages run under one caption; after "100 - done." the caption
  // prints no more progress.
  bool captionShown_ = false;  // a caption was printed and its progress may follow
  int ticksPrinted_ = -1;      // highest tick printed (0, 10, … 100), -1 none
  bool lineOpen_ = false;      // ticks stand on the current line, without its end
  // Lines for the same file that came while a progress line was open; they
  // follow the line's end, so that the line stays whole.
  std::vector<std::pair<std::FILE*, std::string>> held_;
  std::vector<std::pair<std::string, std::string>> dialogAnswers_;
  // Status texts with the time they were shown, for --timings.
  std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> stages_;
  bool finished_ = false;
  void printTimings();
};

}  // namespace tessaret
