// The Qt application of the window tests (offscreen), a closer for the
// modal boxes the window shows, and a demo installation to run on.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/demo_installation.h"
#include "fixtures/temp_dir.h"
#include "state/session.h"

namespace tessaret::testing {

// The one application of the test program, on Qt's offscreen platform.
QApplication& App();

// While it lives, closes every modal box as it appears (message boxes with
// `answer`, dialogs by their default button) and keeps their texts.
class ModalCloser {
 public:
  explicit ModalCloser(QMessageBox::StandardButton answer = QMessageBox::Ok);
  ~ModalCloser();
  const std::vector<std::string>& texts() const { return texts_; }

 private:
  QTimer timer_;
  std::vector<std::string> texts_;
  QMessageBox::StandardButton answer_;
};

// Runs events until `done` holds or `seconds` pass; false on time-out.
bool RunUntil(const std::function<bool()>& done, int seconds);

// A session on a 512-post demo installation, opened as the installer opens it.
struct DemoSession {
  DemoSession();
  Session& fresh(std::vector<std::string> switches = {});
  TempDir dir;
  DemoInstallation demo;
  std::unique_ptr<Session> session;
};

// Saves a picture for the report when TESSARET_SCREENSHOTS names a folder.
void SaveScreenshot(const QImage& image, const std::string& name);

}  // namespace tessaret::testing
