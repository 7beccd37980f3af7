/*
 * Turns the reports of a long run into widget updates and modal boxes. A call that sets a maximum
 * or a position changes a Bar and hands it to draw, which scales it to the widget and repaints
 * only if the picture differs. status also records its text with both bars' per mille, so the bars
 * have to be set before the status that belongs to them. A preset answer replaces the boxes of
 * message and confirm, while chooseFile looks only at its own list of prepared answers.
 */
#include "gui/qt_feedback.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <algorithm>
#include <climits>
#include <cstdio>

namespace tessaret {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

std::string QtFilter(const std::string& filter) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= filter.size()) {
    const std::size_t bar = filter.find('|', start);
    parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  std::string out;
  // Parts pair up as label and patterns, and an unpaired last part is dropped: "A|*.x;*.y|"
  // becomes "A (*.x *.y)".
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string patterns = parts[i + 1];
    std::replace(patterns.begin(), patterns.end(), ';', ' ');
    out += (out.empty() ? "" : ";;") + parts[i] + " (" + patterns + ")";
  }
  return out;
}

QtFeedback::QtFeedback(FeedbackWidgets widgets) : w_(widgets) { clock_.start(); }

int QtFeedback::Bar::perMille() const {
  // Without a maximum the bar counts as full once the position is above 0. Otherwise 3 of 14 gives
  // 3000 / 14 = 214.
  if (max <= 0) return position > 0 ? 1000 : 0;
  return static_cast<int>(std::clamp<int64_t>(position, 0, max) * 1000 / max);
}

void QtFeedback::draw(QProgressBar* widget, Bar& bar) {
  if (!widget) return;
  // The widget holds ints: large maxima (file sizes) are shifted down.
  int shift = 0;
  while ((std::max<int64_t>(bar.max, 0) >> shift) > INT_MAX) ++shift;
  const int max = static_cast<int>(std::max<int64_t>(bar.max, 0) >> shift);
  // The position is shifted as far as the maximum to keep the ratio: a maximum of 5,000,000,000
  // needs shift 2 and becomes 1,250,000,000, and position 2,500,000,000 becomes 625,000,000.
  const int value = static_cast<int>(std::clamp<int64_t>(bar.position >> shift, 0, max));
  // Repainted when the filled part changes by a pixel: a stage sets its
  // position tens of thousands of times.
  const int fill = max > 0 ? static_cast<int>(int64_t{value} * std::max(1, widget->width()) / max) : 0;
  // With 200 pixels and a maximum of 10,000 the fill changes every 50 positions. The drawn values
  // start at -1, so the first call always paints.
  if (max == bar.drawnMax && fill == bar.drawnFill) return;
  bar.drawnMax = max;
  bar.drawnFill = fill;
  // The range goes first, as QProgressBar ignores a value outside its present range.
  widget->setRange(0, max);
  widget->setValue(value);
  widget->repaint();
}

void QtFeedback::showStatus(const std::string& text) {
  if (!w_.status) return;
  w_.status->setText(Q(text));
  w_.status->repaint();
}

void QtFeedback::status(const std::string& text) {
  shown_.push_back({text, stage_.perMille(), overall_.perMille()});
  showStatus(text);
}

void QtFeedback::detail(const std::string& text) {
  const int64_t now = clock_.elapsed();
  // A text that comes too soon is dropped, not kept for later, so the last one of a burst may not
  // appear.
  if (lastDetailMs_ >= 0 && now - lastDetailMs_ < 50) return;
  lastDetailMs_ = now;
  showStatus(text);
}

void QtFeedback::log(const std::string& line) {
  log_.add(line);
  if (echo_) std::fprintf(stderr, "%s\n", line.c_str());
  if (w_.memo) w_.memo->appendPlainText(Q(line));
}

void QtFeedback::stage(int64_t max) {
  stage_.max = max;
  draw(w_.stage, stage_);
}
void QtFeedback::stagePosition(int64_t position) {
  stage_.position = position;
  draw(w_.stage, stage_);
}
void QtFeedback::overall(int64_t max) {
  overall_.max = max;
  draw(w_.overall, overall_);
}
void QtFeedback::overallPosition(int64_t position) {
  overall_.position = position;
  draw(w_.overall, overall_);
}
void QtFeedback::overallStep() {
  // The count may pass the maximum; draw and perMille clamp it.
  ++overall_.position;
  draw(w_.overall, overall_);
}

void QtFeedback::message(const std::string& text, const std::string& caption) {
  messages_.push_back(text);
  if (answer_) {
    if (w_.memo) w_.memo->appendPlainText(Q(text));
    showStatus(text);
    std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
    return;
  }
  QMessageBox box(IsErrorMessage(text) ? QMessageBox::Critical : QMessageBox::Information, Q(caption), Q(text),
                  QMessageBox::Ok, w_.parent);
  box.exec();
}

void QtFeedback::showOutcome(int exitStatus) {
  const std::string last = messages_.empty() ? std::string() : messages_.back();
  // Without a line break the whole text is taken. An empty first line, or no message at all, falls
  // back to the exit status.
  const std::string firstLine = last.substr(0, last.find('\n'));
  showStatus(firstLine.empty() ? "The run ended with exit status " + std::to_string(exitStatus) + "." : firstLine);
}

bool IsErrorMessage(const std::string& text) {
  // The match is case-sensitive, so "ERROR: ..." is found by the second list, which searches the
  // whole text.
  for (const char* start : {"Error", "FATAL", "Invalid", "Couldn't", "Could not", "Requested steps that failed"})
    if (text.rfind(start, 0) == 0) return true;
  for (const char* inside : {"ERROR", " could not ", " cannot "})
    if (text.find(inside) != std::string::npos) return true;
  return false;
}

Answer QtFeedback::confirm(const std::string& question, QuestionKind kind) {
  const bool yesNo = kind == QuestionKind::YesNo;
  if (answer_) return *answer_ ? (yesNo ? Answer::Yes : Answer::Ok) : (yesNo ? Answer::No : Answer::Cancel);
  const auto buttons = yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok | QMessageBox::Cancel;
  QMessageBox box(QMessageBox::Question, QApplication::applicationName(), Q(question), buttons, w_.parent);
  const int pressed = box.exec();
  // Any result but the agreeing button counts as a refusal.
  if (yesNo) return pressed == QMessageBox::Yes ? Answer::Yes : Answer::No;
  return pressed == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
}

void QtFeedback::setDialogAnswer(const std::string& setting, const std::string& value) {
  dialogAnswers_.emplace_back(setting, value);
}

std::optional<std::string> QtFeedback::chooseFile(const FileDialog& dialog) {
  // The first matching entry wins and is returned unresolved, even if its value is empty; a dialog
  // without a setting name is never answered from the list.
  for (const auto& [setting, value] : dialogAnswers_)
    if (!dialog.setting.empty() && setting == dialog.setting) return value;
  const QString start = Q(resolve_ && !dialog.initialDir.empty() ? resolve_(dialog.initialDir) : dialog.initialDir);
  const QString chosen =
      dialog.folder ? QFileDialog::getExistingDirectory(w_.parent, Q(dialog.title), start)
                    : QFileDialog::getOpenFileName(w_.parent, Q(dialog.title), start, Q(QtFilter(dialog.filter)));
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.toStdString();
}

// Clicks and timers are handled inside this call, so a caller must expect shared state to change
// before it returns.
void QtFeedback::pumpEvents() { QCoreApplication::processEvents(); }

}  // namespace tessaret
