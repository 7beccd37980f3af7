/*
 * Drives the installer window on a demo installation and checks what it shows, how its stages
 * follow one another and how a run ends. The tests of a run build a MainWindow on a session from
 * the fixture and call start(); where work must follow, RunUntil turns the event loop until the
 * job is done or the window is hidden. Results are then read from the child widgets by object
 * name, from the feedback record and from exitStatus(). A ModalCloser has to live before the call
 * that may open a box, since a modal box would otherwise wait for a user.
 */
#include "gui/main_window.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include "gui_fixture.h"
#include "installer/startup.h"

namespace tessaret {
namespace {

using testing::DemoSession;
using testing::ModalCloser;
using testing::RunUntil;

// A label that is not found gives a text such as "<no Status>", so a renamed widget fails the
// comparison by name instead of through a null pointer.
std::string TextOf(const QWidget& window, const char* name) {
  const auto* label = window.findChild<QLabel*>(name);
  return label ? label->text().toStdString() : "<no " + std::string(name) + ">";
}

// The empty rectangle for a missing widget equals none of the expected ones, which all have a
// size.
QRect GeometryOf(const QWidget& window, const char* name) {
  const auto* w = window.findChild<QWidget*>(name);
  return w ? w->geometry() : QRect();
}

// GoogleTest builds the fixture anew for each test, so a test may delete files of its installation
// without touching the others.
struct InstallerWindow : ::testing::Test {
  DemoSession demo;
};

TEST_F(InstallerWindow, AfterStartUpShowsTheFrameAndArmsTheStartTimer) {
  Session& s = demo.fresh();
  s.options.noWait = false;  // the 2 s start timer
  MainWindow window(s, WindowMode::Installer);
  window.show();
  window.start();
  EXPECT_EQ(window.windowTitle().toStdString(), kAppTitle);
  EXPECT_EQ(window.size(), QSize(640, 500));
  const QImage shot = window.grab().toImage();
  EXPECT_EQ(shot.size(), QSize(640, 500));
  testing::SaveScreenshot(shot, "installer-window.png");

  EXPECT_EQ(TextOf(window, "Label2"), "v1.20");
  EXPECT_EQ(TextOf(window, "Label16"),
            "The SRTM data was edited and projected for use for Falcon 4.0 to deliver a terrain that is accurate to "
            "250m.");
  EXPECT_EQ(TextOf(window, "Label18"),
            "We hope that you will like this amazing new terrain even more than we do and wish you happy flying!");
  EXPECT_EQ(TextOf(window, "Status"), s.paths.F4Dir) << "start-up shows the game folder";
  EXPECT_EQ(GeometryOf(window, "Status"), QRect(16, 398, 537, 16));
  EXPECT_EQ(GeometryOf(window, "ProgressBar"), QRect(16, 416, 607, 17));
  EXPECT_EQ(GeometryOf(window, "ProgressBar2"), QRect(16, 440, 607, 17));
  EXPECT_EQ(GeometryOf(window, "Image"), QRect(0, 0, 640, 81));
  EXPECT_EQ(window.findChild<QProgressBar*>("ProgressBar")->value(), 0);
  // A child of a hidden window also counts as not visible, so this check means something only
  // after window.show().
  for (const char* hidden : {"BTN_update_L0", "BTN_Undo", "BTN_close", "Memo", "IMG_QUESTION"})
    EXPECT_FALSE(window.findChild<QWidget*>(hidden)->isVisible()) << hidden;
  EXPECT_EQ(window.findChild<QPushButton*>("BTN_update_L0")->text().toStdString(), "&Apply");
  EXPECT_FALSE(window.findChild<QPushButton*>("BTN_update_L0")->isEnabled());

  // The banner and the background are pictures, not a plain fill.
  EXPECT_NE(shot.pixel(5, 5), shot.pixel(5, 75));
  EXPECT_NE(shot.pixel(600, 100), shot.pixel(600, 300));

  EXPECT_TRUE(window.autoTimer().isActive());
  EXPECT_EQ(window.autoTimer().interval(), 2000);
  // No events are run between start() and this point, so the timer has not fired and the job has
  // not begun.
  window.autoTimer().stop();
  EXPECT_EQ(window.feedback().logBook().lines().front(), "SRTMPath: " + s.paths.ExeDir);
}

TEST_F(InstallerWindow, ApplyFollowsTheStagesAndClosesTheWindow) {
  Session& s = demo.fresh({"-texfix"});
  MainWindow window(s, WindowMode::Installer);
  window.show();
  ModalCloser closer;
  window.start();
  ASSERT_TRUE(RunUntil([&] { return window.jobDone(); }, 120));
  EXPECT_EQ(window.exitStatus(), kExitFinished);
  EXPECT_FALSE(window.isVisible()) << "FinishApply closes the window";
  EXPECT_TRUE(closer.texts().empty());

  // Filled in step: the same index gives a status and the overall bar's value when it was shown.
  std::vector<std::string> statuses;
  std::vector<int> overall;
  for (const auto& shown : window.feedback().shown()) {
    statuses.push_back(shown.status);
    overall.push_back(shown.overallPerMille);
  }
  // Gives the index of the first showing, so a status that is repeated counts from where its stage
  // began.
  const auto at = [&](const std::string& text) {
    const auto it = std::find(statuses.begin(), statuses.end(), text);
    EXPECT_NE(it, statuses.end()) << text;
    return it - statuses.begin();
  };
  const auto loading = at("Loading SRTM terrain..."), repair = at("Loading terrain types..."),
             level0 = at("Writing L0 elevations and normals..."), resample = at("Resampling to 500m grid..."),
             level5 = at("Writing L5 elevations and normals..."), done = at("SRTM Terrain has been installed.");
  EXPECT_LT(loading, repair);
  EXPECT_LT(repair, level0);
  EXPECT_LT(level0, resample);
  EXPECT_LT(resample, level5);
  EXPECT_LT(level5, done);
  EXPECT_GT(overall[level0], overall[loading]) << "the overall bar steps between the stages";
  EXPECT_GT(overall[level5], overall[level0]);
  // Closing only hides the window, which is a local here, so its widgets can still be read.
  EXPECT_EQ(TextOf(window, "Status"), "SRTM Terrain has been installed.");
  EXPECT_EQ(window.findChild<QProgressBar*>("ProgressBar2")->value(), 0) << "FinishApply resets the overall bar";
  EXPECT_EQ(window.findChild<QPlainTextEdit*>("Memo")->toPlainText().count("Writing"), 0)
      << "statuses are not log lines";
}

TEST_F(InstallerWindow, MissingTheaterFileShowsItsMessagesAndTheWindowStays) {
  std::filesystem::remove(demo.demo.terrainDir / "THEATER.O3");
  Session& s = demo.fresh();
  MainWindow window(s, WindowMode::Installer);
  window.show();
  ModalCloser closer;
  window.start();
  ASSERT_TRUE(RunUntil([&] { return window.jobDone(); }, 60));
  EXPECT_EQ(window.exitStatus(), kExitEarlyReturn);
  EXPECT_TRUE(window.isVisible());
  ASSERT_EQ(closer.texts().size(), 2u);
  EXPECT_EQ(closer.texts()[0], "Error! File missing: " + (demo.demo.terrainDir / "THEATER.O3").string());
  // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the message free.
  EXPECT_EQ(closer.texts()[1].rfind("ERROR: Theater files could not be opened. Handles might still be open!", 0), 0u)
      << closer.texts()[1];
  // The status line tells what stopped the run, not the stage it was in.
  EXPECT_EQ(TextOf(window, "Status").rfind("ERROR: Theater files could not be opened.", 0), 0u) << TextOf(window, "Status");
  window.close();
  EXPECT_FALSE(window.isVisible()) << "the run has ended: the window may be closed";
}

TEST_F(InstallerWindow, MissingGameFolderEndsWithoutApply) {
  Session& s = demo.fresh();
  // Removed after fresh() has opened the session, so it is the window's start that meets the
  // missing folder.
  std::filesystem::remove_all(demo.demo.gameDir);
  MainWindow window(s, WindowMode::Installer);
  window.show();
  ModalCloser closer;
  window.start();
  // Waits for the window to hide, not for jobDone(), which stays false when Apply is never
  // reached.
  ASSERT_TRUE(RunUntil([&] { return !window.isVisible(); }, 10));
  EXPECT_EQ(window.exitStatus(), kExitTerminated);
  EXPECT_FALSE(window.jobDone());
  ASSERT_EQ(closer.texts().size(), 1u);
  EXPECT_EQ(closer.texts()[0].rfind("Invalid Falcon dir! ", 0), 0u) << closer.texts()[0];
}

TEST_F(InstallerWindow, QuestionMarkShowsTheInformationDialog) {
  Session& s = demo.fresh();
  MainWindow window(s, WindowMode::Installer);
  ModalCloser closer;
  // Needs neither show() nor start(); the dialog has been opened, noted and closed by the time the
  // call returns.
  window.questionClicked();
  ASSERT_EQ(closer.texts().size(), 1u);
  EXPECT_EQ(closer.texts()[0], "TFRM_EXE_INFO");
  EXPECT_EQ(window.infoDialog()->okButton()->text().toStdString(), "&OK");
  EXPECT_FALSE(window.infoDialog()->isVisible());
}

}  // namespace
}  // namespace tessaret
