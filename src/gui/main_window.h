// TFRM_SRTM, the program's window. As the installer: the fixed 640 x 500
// frame with banner, texts, status line and the two progress bars, whose
// start timer runs the installer's job after 2 s and which closes when the
// job has finished. As the workbench (--workbench): the page control with
// the tabs generated from the operation table, the log and the viewer.
#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>

#include "gui/exe_info_dialog.h"
#include "gui/operation_tabs.h"
#include "gui/qt_feedback.h"
#include "gui/viewer_widget.h"
#include "app/installer_run.h"
#include "platform/process.h"
#include "state/session.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tessaret {

enum class WindowMode { Installer, Workbench };

class MainWindow : public QWidget {
 public:
  MainWindow(Session& session, WindowMode mode, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Start-up of the installer or of the workbench; the installer then arms
  // the start timer (2000 ms, none with --no-wait) for the job and check of
  // `inv`. SIGINT or SIGTERM during the start pause closes the window with
  // status 3. With --answer the window closes at the end of every run, so
  // that a script gets the run's status.
  void start(const InstallerInvocation& inv = {});
  // The installer's exit status: the run's, or 3 when the window was
  // closed before the job ran or start-up requested termination.
  int exitStatus() const { return exitStatus_; }
  bool jobDone() const { return jobDone_; }

  QtFeedback& feedback() { return *fb_; }
  QTimer& autoTimer() { return autoTimer_; }
  OperationTabs* tabs() const { return tabs_.get(); }
  ViewerWidget* viewer() const { return viewer_; }
  ExeInfoDialog* infoDialog() const { return info_; }
  // IMG_QUESTIONClick: the information dialog, modally.
  void questionClicked();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildInstallerFrame();
  void buildWorkbench();
  void autoTimerTimer();
  void endRun(int status);
  void pollTermination();
  void syncViewControls();
  void showSizes();

  Session& session_;
  WindowMode mode_;
  std::unique_ptr<QtFeedback> fb_;
  std::unique_ptr<OperationTabs> tabs_;
  ViewerWidget* viewer_ = nullptr;
  ExeInfoDialog* info_ = nullptr;
  QLabel* image_ = nullptr;   // Image, the banner
  QLabel* status_ = nullptr;  // Status
  QProgressBar* stage_ = nullptr;
  QProgressBar* overall_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  QLabel* width_ = nullptr;   // LBL_width
  QLabel* height_ = nullptr;  // LBL_height
  QPushButton* apply_ = nullptr;
  QPushButton* undo_ = nullptr;
  QPushButton* close_ = nullptr;
  QTimer autoTimer_;
  QTimer terminationPoll_;  // during the start pause
  std::optional<TerminationSignals> pauseSignals_;
  InstallerInvocation inv_;
  bool running_ = false;
  bool jobDone_ = false;
  int exitStatus_ = kExitTerminated;
};

}  // namespace tessaret
