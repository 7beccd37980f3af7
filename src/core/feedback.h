// The channels through which an operation shows what it does: the status
// line, the log, the stage bar (ProgressBar), the overall bar (ProgressBar2),
// message boxes, questions and open dialogs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaret {

enum class QuestionKind { YesNo, OkCancel };
enum class Answer { Yes, No, Ok, Cancel };

// An open dialog. `setting` names the command-line parameter that stands for
// the dialog in the terminal front ends (e.g. "hitiles-dir").
struct FileDialog {
  std::string title;
  std::string filter;      // e.g. "HGT files|*.hgt"
  std::string initialDir;  // Windows-style or native
  std::string setting;
  bool folder = false;     // choose a folder instead of a file
};

class Feedback {
 public:
  virtual ~Feedback() = default;

  virtual void status(const std::string& text) = 0;
  // A status of one item of the current stage ("segment 12,0", a file
  // count): shown in the status line like any status, but front ends that
  // print lines instead of drawing show it only when asked for detail.
  virtual void detail(const std::string& text) { status(text); }
  virtual void log(const std::string& line) = 0;
  // Stage bar: maximum, then positions. A position past the maximum shows full.
  virtual void stage(int64_t max) = 0;
  virtual void stagePosition(int64_t position) = 0;
  // Overall bar: maximum, position, and the usual step by one.
  virtual void overall(int64_t max) = 0;
  virtual void overallPosition(int64_t position) = 0;
  virtual void overallStep() = 0;

  virtual void message(const std::string& text, const std::string& caption) = 0;
  virtual Answer confirm(const std::string& question, QuestionKind kind) = 0;
  virtual std::optional<std::string> chooseFile(const FileDialog& dialog) = 0;
  // Lets the front end process pending events (repaint, input).
  virtual void pumpEvents() = 0;
  // The log lines so far, for saving the log ("output.txt"); empty where the
  // front end keeps none.
  virtual std::vector<std::string> logHistory() const { return {}; }
};

// Log lines kept in order; every front end keeps one so that the log can be
// saved ("output.txt", --log=FILE).
class LogBook {
 public:
  void add(const std::string& line) { lines_.push_back(line); }
  const std::vector<std::string>& lines() const { return lines_; }
  void clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};

}  // namespace tessaret
