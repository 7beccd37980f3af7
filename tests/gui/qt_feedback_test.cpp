/*
 * Checks how QtFeedback turns progress, questions and messages into real Qt widgets, along with
 * two helper functions that translate file filters and recognise error texts. A preset answer
 * makes questions return at once and messages skip their box; without one, a question opens a
 * modal box that a ModalCloser has to answer. The widgets are passed by position: status label
 * second, stage bar third, overall bar fourth, memo fifth.
 */
#include "gui/qt_feedback.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <gtest/gtest.h>

#include "gui_fixture.h"

namespace tessaret {
namespace {

// The input alternates label and patterns, split by bars. Semicolons between patterns become
// spaces, and label-pattern pairs are joined with two semicolons.
TEST(QtFeedback, FiltersBecomeFileDialogFilters) {
  const std::pair<const char*, const char*> cases[] = {
      {"L2 file|*.L2", "L2 file (*.L2)"},
      {"HGT files|*.hgt|All files|*.*", "HGT files (*.hgt);;All files (*.*)"},
      {"Pictures|*.bmp;*.jpg", "Pictures (*.bmp *.jpg)"},
      {"", ""},
  };
  for (auto [in, out] : cases) EXPECT_EQ(QtFilter(in), out) << in;
}

TEST(QtFeedback, BarsFollowTheirStageAndShowAPositionPastTheMaximumFull) {
  testing::App();
  QLabel status;
  QProgressBar stage, overall;
  stage.resize(607, 17);
  overall.resize(607, 17);
  QtFeedback fb({nullptr, &status, &stage, &overall, nullptr});
  fb.stage(int64_t{6} << 32);  // a maximum past what the widget holds
  // QProgressBar counts in int, so these 64-bit values must be scaled. 3 of 6 has to land on
  // exactly half of the bar's own maximum.
  fb.stagePosition(int64_t{3} << 32);
  EXPECT_EQ(stage.value() * 2, stage.maximum());
  // 9 of 6 is held at the maximum.
  fb.stagePosition(int64_t{9} << 32);
  EXPECT_EQ(stage.value(), stage.maximum());
  fb.overall(12);
  fb.overallStep();
  fb.overallStep();
  fb.status("Loading SRTM terrain...");
  EXPECT_EQ(status.text().toStdString(), "Loading SRTM terrain...");
  EXPECT_EQ(overall.value(), 2);
  ASSERT_EQ(fb.shown().size(), 1u);
  // The entry keeps the bars as they stood after both steps: 2 of 12 is 166.67 per mille, cut to
  // 166.
  EXPECT_EQ(fb.shown()[0].overallPerMille, 166);
  EXPECT_EQ(fb.shown()[0].stagePerMille, 1000);
  fb.detail("segment 12,0");
  EXPECT_EQ(fb.shown().size(), 1u) << "per-item texts are shown, not kept";
}

TEST(QtFeedback, SettingsAnswerQuestionsAndDialogsWithoutABox) {
  testing::App();
  QtFeedback fb({});
  fb.setAnswer(true);
  // The same preset true becomes Yes or Ok according to the kind of question.
  EXPECT_EQ(fb.confirm("Install?", QuestionKind::YesNo), Answer::Yes);
  EXPECT_EQ(fb.confirm("Go on?", QuestionKind::OkCancel), Answer::Ok);
  fb.setAnswer(false);
  EXPECT_EQ(fb.confirm("Go on?", QuestionKind::OkCancel), Answer::Cancel);
  // Dialog answers are looked up by key, here the fourth member of the request.
  fb.setDialogAnswer("hitiles-dir", "/data/hitiles");
  EXPECT_EQ(fb.chooseFile({"Select the HiTiles folder", "", "", "hitiles-dir", true}), "/data/hitiles");

  // Without an answer, the question is a box with the kind's buttons.
  fb.setAnswer(std::nullopt);
  // Must exist before confirm(), which blocks until the box is closed.
  testing::ModalCloser no(QMessageBox::No);
  EXPECT_EQ(fb.confirm("Install?", QuestionKind::YesNo), Answer::No);
  ASSERT_EQ(no.texts().size(), 1u);
  EXPECT_EQ(no.texts()[0], "Install?");
}

// A script answers for the user: a message waits for no click and shows in
// the memo and the status line.
TEST(QtFeedback, WithAnAnswerMessagesShowWithoutABox) {
  testing::App();
  QLabel status;
  QPlainTextEdit memo;
  QtFeedback fb({nullptr, &status, nullptr, nullptr, &memo});
  fb.setAnswer(true);
  // Its empty text list below shows that no box opened.
  testing::ModalCloser closer;
  fb.message("Error! File missing: /games/THEATER.O3", "Kelm - Tessaret");
  EXPECT_TRUE(closer.texts().empty());
  EXPECT_EQ(status.text().toStdString(), "Error! File missing: /games/THEATER.O3");
  EXPECT_EQ(memo.toPlainText().toStdString(), "Error! File missing: /games/THEATER.O3");
  EXPECT_EQ(fb.messages().size(), 1u);
}

// The verdict comes from the wording alone. Capitals do not matter for "Error", and "missing" by
// itself, as in the last row, does not make an error.
TEST(QtFeedback, ErrorsGetTheErrorIcon) {
  const std::pair<const char*, bool> cases[] = {
      {"Error! File missing: /games/THEATER.O3", true},
      {"ERROR: Theater files could not be opened. Handles might still be open!", true},
      {"Invalid Falcon dir! /games: no such folder", true},
      {"Couldn't find path to Falcon 4.0. Please reinstall it.", true},
      {"Requested steps that failed: SeasonSwitcher2.exe ended with status 1.", true},
      {"Kel Terrain has been unapplied.", false},
      {"SRTM Terrain has been installed.", false},
      {"2 of 4 tiles were missing and filled with 0.", false},
  };
  for (auto [text, error] : cases) EXPECT_EQ(IsErrorMessage(text), error) << text;
}

}  // namespace
}  // namespace tessaret
