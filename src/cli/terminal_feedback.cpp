/*
 * Shows a run's captions, progress, log lines and questions in one of two modes, fixed when the
 * object is built. On a terminal, a status line and two bars are erased and redrawn around other
 * output; otherwise, captions are printed once and progress grows as ticks on one line. Callers
 * update the state first, and the drawing methods read it, so a skipped redraw loses nothing.
 * Whatever prints in between must first take the bars down or end the open tick line. finish()
 * closes the display once, from the caller or the destructor.
 */
#include "cli/terminal_feedback.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace tessaret {

namespace {

// Falls back to 80 columns when the stream is no terminal or reports fewer than 20. The lower
// limit also keeps the unsigned subtraction of 8 in barText() from wrapping round.
std::size_t TerminalWidth(std::FILE* out) {
  winsize ws{};
  if (::ioctl(::fileno(out), TIOCGWINSZ, &ws) == 0 && ws.ws_col >= 20) return ws.ws_col;
  return 80;
}

// Both streams end in one pipe or file (as with 2>&1).
bool SameFile(std::FILE* a, std::FILE* b) {
  struct stat sa {}, sb {};
  return ::fstat(::fileno(a), &sa) == 0 && ::fstat(::fileno(b), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

TerminalOptions TerminalOptionsFor(const FrontEndSettings& settings, std::FILE* logTo) {
  TerminalOptions o;
  o.quiet = settings.quiet;
  o.verbose = settings.verbose;
  o.timings = settings.timings;
  o.answer = settings.answer;
  o.logTo = logTo;
  return o;
}

TerminalFeedback::TerminalFeedback(TerminalOptions options, std::FILE* out)
    : options_(options), out_(out), tty_(options.bars.value_or(::isatty(::fileno(out)) != 0)) {}

// Covers exits that skipped finish(), such as an exception: the bars stay as they are and are not
// filled. After an explicit finish() this does nothing.
TerminalFeedback::~TerminalFeedback() { finish(); }

// Rounds down and stays within 0 to 100: 2 of 3 gives 66, and 5 of 3 gives 100. A bar with no
// extent counts as full as soon as its position is above 0.
int TerminalFeedback::Bar::percent() const {
  if (max <= 0) return position > 0 ? 100 : 0;
  return static_cast<int>(std::clamp<int64_t>(position * 100 / max, 0, 100));
}

void TerminalFeedback::finish(bool completed) {
  if (finished_) return;
  finished_ = true;
  if (completed) {
    // Stages often reset their bar when done; the end shows the work done.
    stage_.position = std::max<int64_t>(stage_.max, 1);
    // The floor of 1 is for a bar whose max is 0: percent() gives 100 there only for a position
    // above 0.
    overall_.position = std::max<int64_t>(overall_.max, 1);
    // A caption that has shown no tick yet gets none now, so stages without progress do not end in
    // "100 - done.".
    if (!tty_ && !options_.quiet && ticksPrinted_ >= 0) lineProgress(100);
  }
  // The last status and bars stay on the screen.
  if (drawn_ || (completed && tty_ && !options_.quiet && !status_.empty())) redraw(true);
  // The cursor still stands at the end of the lower bar. Clearing the flag afterwards keeps later
  // lines from erasing the bars left on the screen.
  if (drawn_) std::fprintf(out_, "\n");
  drawn_ = false;
  endProgressLine();
  if (options_.timings) printTimings();
  std::fflush(out_);
}

// A stage lasts until the next one starts, and the last until now. Starts at 0, 2 and 5 s with the
// end at 9 s give 2, 3 and 4 s, and 9 s in all.
void TerminalFeedback::printTimings() {
  if (stages_.empty()) return;
  const auto end = std::chrono::steady_clock::now();
  std::fprintf(out_, "Time per stage:\n");
  for (std::size_t i = 0; i < stages_.size(); ++i) {
    const auto until = i + 1 < stages_.size() ? stages_[i + 1].second : end;
    const double s = std::chrono::duration<double>(until - stages_[i].second).count();
    std::fprintf(out_, "  %8.3f s  %s\n", s, stages_[i].first.c_str());
  }
  const double total = std::chrono::duration<double>(end - stages_.front().second).count();
  std::fprintf(out_, "  %8.3f s  in all\n", total);
}

// Whether lines for `to` show where the status and progress show: the same
// stream, the same terminal, or one pipe or file for both (as with 2>&1).
bool TerminalFeedback::sharesOutput(std::FILE* to) const {
  return to == out_ || (tty_ && ::isatty(::fileno(to))) || SameFile(to, out_);
}

// A line of its own on `to`. On the terminal the bars are taken down first
// and drawn again below it; in line mode it waits for an open progress line
// to end.
void TerminalFeedback::printLine(std::FILE* to, const std::string& text) {
  const bool shared = sharesOutput(to);
  if (shared && lineOpen_) {
    held_.emplace_back(to, text);
    return;
  }
  // Remembered here because clearDrawn() resets the flag.
  const bool wasDrawn = drawn_;
  if (shared) clearDrawn();
  std::fprintf(to, "%s\n", text.c_str());
  std::fflush(to);
  if (shared && wasDrawn) redraw(true);
}

// Each line is flushed by itself, since neighbours may belong to different streams that end in the
// same file and would otherwise change order.
void TerminalFeedback::printHeld() {
  for (const auto& [to, text] : held_) {
    std::fprintf(to, "%s\n", text.c_str());
    std::fflush(to);
  }
  held_.clear();
}

void TerminalFeedback::caption(const std::string& text) {
  status_ = text;
  detail_.clear();
  if (options_.quiet) return;
  if (tty_) return redraw(true);
  // Ends the previous caption's tick line and lets its held lines out before the new caption
  // appears; the tick count then starts afresh.
  endProgressLine();
  std::fprintf(out_, "%s\n", text.c_str());
  std::fflush(out_);
  captionShown_ = true;
  ticksPrinted_ = -1;
}

// Start times are recorded in quiet mode as well, and finish() prints them there too.
void TerminalFeedback::status(const std::string& text) {
  if (options_.timings) stages_.emplace_back(text, std::chrono::steady_clock::now());
  caption(text);
}

void TerminalFeedback::detail(const std::string& text) {
  // Per-item texts are shown only on request: in the status line, or as
  // lines after their caption's progress.
  if (!options_.verbose || options_.quiet) return;
  detail_ = text;
  if (tty_) return redraw(false);
  printLine(out_, text);
}

void TerminalFeedback::log(const std::string& line) {
  // The book keeps every line, printed or not, because the log file and logHistory() are filled
  // from it.
  log_.add(line);
  if (options_.logTo) printLine(options_.logTo, line);
}

void TerminalFeedback::stage(int64_t max) {
  stage_.max = max;
  stage_.position = 0;
  // Restarts the clock for the time left. The ticks of line mode are not reset, so a second stage
  // under the same caption prints nothing until it passes the highest tick shown.
  stageStart_ = std::chrono::steady_clock::now();
  redraw(false);
}

void TerminalFeedback::stagePosition(int64_t position) {
  stage_.position = position;
  if (options_.quiet) return;
  if (tty_) return redraw(false);
  // Rounds down to a full ten: 47 % asks for tick 40, and 3 % for tick 0. A position of 0 does not
  // open a line by itself.
  if (position > 0 || ticksPrinted_ >= 0) lineProgress(stage_.percent() / 10 * 10);
}

void TerminalFeedback::overall(int64_t max) {
  overall_.max = max;
  redraw(false);
}
void TerminalFeedback::overallPosition(int64_t position) {
  overall_.position = position;
  redraw(false);
}
void TerminalFeedback::overallStep() {
  ++overall_.position;
  // Forced past the 50 ms limit, so a completed step shows at once, unlike the plain position
  // updates.
  redraw(true);
}

// Line mode: prints the ticks 0, 10, … up to `upTo` that the caption has not
// shown yet, so a line broken by a message goes on as "...60"; "100 - done."
// ends the line and the caption's progress.
void TerminalFeedback::lineProgress(int upTo) {
  // From -1 with `upTo` 30 this prints "0...10...20...30". A lower or equal target prints nothing,
  // which covers a stage that resets its position.
  if (!captionShown_ || ticksPrinted_ >= upTo) return;
  lineOpen_ = true;
  while (ticksPrinted_ < upTo) {
    ticksPrinted_ = ticksPrinted_ < 0 ? 0 : ticksPrinted_ + 10;
    if (ticksPrinted_ == 0) std::fprintf(out_, "0");
    else std::fprintf(out_, "...%d", ticksPrinted_);
  }
  if (ticksPrinted_ == 100) {
    std::fprintf(out_, " - done.\n");
    lineOpen_ = false;
    captionShown_ = false;
  }
  std::fflush(out_);
  if (!lineOpen_) printHeld();
}

void TerminalFeedback::endProgressLine() {
  if (!lineOpen_) return;
  std::fprintf(out_, "\n");
  // Only the line is closed; ticksPrinted_ stays, so the progress can go on from there on a new
  // line.
  lineOpen_ = false;
  printHeld();
}

// "[#####.....] 50%  label", within the terminal's width.
std::string TerminalFeedback::barText(const Bar& b, const std::string& label) const {
  const std::size_t columns = TerminalWidth(out_);
  // Brackets and " 100%" take 7 columns, and one stays free: at 30 columns, 22 cells make a text
  // of 29. At 50 % a bar of 50 cells has 25 filled.
  const std::size_t width = std::min<std::size_t>(50, columns - 8);
  const int pct = b.percent();
  const std::size_t filled = static_cast<std::size_t>(pct) * width / 100;
  std::string text(width + 2, '.');
  text.front() = '[';
  text.back() = ']';
  text.replace(1, filled, filled, '#');
  text += ' ' + std::to_string(pct) + '%';
  if (!label.empty()) text += "  " + label;
  if (text.size() >= columns) text.resize(columns - 1);
  return text;
}

std::string TimeLeftText(double elapsedSeconds, double done) {
  if (elapsedSeconds < 3 || done <= 0.01 || done >= 1) return {};
  // Takes the rate so far for the rest: 21 s for a quarter leaves 21 * 0.75 / 0.25 = 63 s, shown
  // as "about 1:03 left".
  const long left = std::lround(elapsedSeconds * (1 - done) / done);
  char text[48];
  std::snprintf(text, sizeof text, "about %ld:%02ld left", left / 60, left % 60);
  return text;
}

std::string TerminalFeedback::timeLeft() const {
  // A stage without extent counts as 0 done and one past its max as 1; both give no estimate.
  const double done = stage_.max > 0 ? double(std::clamp<int64_t>(stage_.position, 0, stage_.max)) / stage_.max : 0;
  return TimeLeftText(std::chrono::duration<double>(std::chrono::steady_clock::now() - stageStart_).count(), done);
}

void TerminalFeedback::clearDrawn() {
  if (!drawn_) return;
  // Clears the current line, then moves up and clears twice, ending at the start of the status
  // line. This must match redraw(), which prints three lines and no newline after the last.
  std::fprintf(out_, "\r\033[K\033[1A\033[K\033[1A\033[K");
  drawn_ = false;
}

void TerminalFeedback::redraw(bool force) {
  // Nothing to show before the first caption.
  if (!tty_ || options_.quiet || status_.empty()) return;
  const auto now = std::chrono::steady_clock::now();
  // Unforced redraws are limited to one in 50 ms, so frequent position updates do not flood the
  // terminal.
  if (!force && drawn_ && now - lastDraw_ < std::chrono::milliseconds(50)) return;
  lastDraw_ = now;
  clearDrawn();
  // A line longer than the terminal would wrap and spoil the redraw.
  const std::size_t width = TerminalWidth(out_);
  std::string status = detail_.empty() ? status_ : status_ + ": " + detail_;
  // Leaves one column free: at width 80, 76 characters and "..." make 79.
  if (status.size() >= width) status = status.substr(0, width - 4) + "...";
  const std::string left = timeLeft();
  std::fprintf(out_, "%s\n%s\n%s", status.c_str(), barText(stage_, left.empty() ? "stage" : "stage, " + left).c_str(),
               barText(overall_, "all").c_str());
  std::fflush(out_);
  drawn_ = true;
}

void TerminalFeedback::message(const std::string& text, const std::string& caption) {
  // Messages are printed in quiet mode too; only the redraw afterwards depends on it.
  clearDrawn();
  endProgressLine();
  // A box without a caption shows its text alone.
  if (caption.empty())
    std::fprintf(out_, "%s\n", text.c_str());
  else
    std::fprintf(out_, "%s: %s\n", caption.c_str(), text.c_str());
  std::fflush(out_);
  redraw(true);
}

Answer TerminalFeedback::confirm(const std::string& question, QuestionKind kind) {
  const Answer yes = kind == QuestionKind::YesNo ? Answer::Yes : Answer::Ok;
  const Answer no = kind == QuestionKind::YesNo ? Answer::No : Answer::Cancel;
  clearDrawn();
  endProgressLine();
  const char* choices = kind == QuestionKind::YesNo ? "[y/N]" : "[o(k)/C(ancel)]";
  std::fprintf(out_, "%s %s ", question.c_str(), choices);
  // No is the default: an empty reply, end of input or another first letter keeps it. A preset
  // answer goes before the terminal and is printed, so the output shows how the question was
  // settled.
  Answer result = no;
  if (options_.answer) {
    result = *options_.answer ? yes : no;
    std::fprintf(out_, "%s (--answer)\n", *options_.answer ? "yes" : "no");
  } else if (options_.interactive && ::isatty(STDIN_FILENO)) {
    std::string reply;
    std::getline(std::cin, reply);
    if (!reply.empty() && (reply[0] == 'y' || reply[0] == 'Y' || reply[0] == 'o' || reply[0] == 'O')) result = yes;
  } else {
    std::fprintf(out_, "no (no terminal to ask)\n");
  }
  std::fflush(out_);
  redraw(true);
  return result;
}

void TerminalFeedback::setDialogAnswer(const std::string& setting, const std::string& value) {
  dialogAnswers_.emplace_back(setting, value);
}

std::optional<std::string> TerminalFeedback::chooseFile(const FileDialog& dialog) {
  // Preset answers are returned without printing or asking. Otherwise an empty reply, or no
  // terminal to ask at, means that nothing was chosen.
  for (const auto& [setting, value] : dialogAnswers_)
    if (setting == dialog.setting) return value;
  clearDrawn();
  endProgressLine();
  if (options_.interactive && ::isatty(STDIN_FILENO)) {
    std::fprintf(out_, "%s (or give --%s=...): ", dialog.title.c_str(), dialog.setting.c_str());
    std::fflush(out_);
    std::string reply;
    std::getline(std::cin, reply);
    redraw(true);
    if (!reply.empty()) return reply;
    return std::nullopt;
  }
  std::fprintf(out_, "%s: none chosen (give --%s=...)\n", dialog.title.c_str(), dialog.setting.c_str());
  redraw(true);
  return std::nullopt;
}

}  // namespace tessaret
