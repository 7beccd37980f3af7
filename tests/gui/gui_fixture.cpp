/*
 * Gives the window tests one offscreen Qt application, a timer that answers modal boxes, a wait
 * that pumps events, and sessions on a demo installation. A modal box holds the calling code in a
 * nested event loop, so the closer works from a timer, which that loop still serves. DemoSession
 * creates the application, then the installation; each call of fresh opens a new session on that
 * same installation.
 */
#include "gui_fixture.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <cstdlib>

#include "core/recording_feedback.h"
#include "installer/installation.h"

namespace tessaret::testing {

QApplication& App() {
  // QApplication keeps references to argc and argv, so they must outlive this call.
  static int argc = 1;
  static char name[] = "test_gui";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // Qt picks its platform while the application is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

ModalCloser::ModalCloser(QMessageBox::StandardButton answer) : answer_(answer) {
  timer_.setInterval(20);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      texts_.push_back(box->text().toStdString());
      if (QAbstractButton* b = box->button(answer_)) b->click();
      else box->reject();
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      texts_.push_back(dialog->objectName().toStdString());
      auto* ok = dialog->findChild<QPushButton*>();
      if (ok) ok->click();
      else dialog->reject();
    }
  });
  timer_.start();
}

ModalCloser::~ModalCloser() { timer_.stop(); }

bool RunUntil(const std::function<bool()>& done, int seconds) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    // Checked only between rounds of events: a handler that runs long delays the time-out.
    if (clock.elapsed() > seconds * 1000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

DemoSession::DemoSession() {
  App();
  RecordingFeedback fb;
  demo = MakeDemoInstallation({dir / "demo", 7, 512}, fb);
}

Session& DemoSession::fresh(std::vector<std::string> switches) {
  // Replaces the previous session, so references from an earlier call are no longer valid.
  session = std::make_unique<Session>();
  Session& s = *session;
  s.options.noWait = true;
  s.settings.winePrefix = demo.prefix.string();
  s.settings.exeDir = demo.exeDir.string();
  switches.insert(switches.begin(), (demo.exeDir / "tessaret-gui").string());
  s.options.arguments = switches;
  OpenInstallation(s, true);
  return s;
}

void SaveScreenshot(const QImage& image, const std::string& name) {
  const char* dir = std::getenv("TESSARET_SCREENSHOTS");
  if (!dir || !*dir) return;
  std::filesystem::create_directories(dir);
  image.save(QString::fromStdString((std::filesystem::path(dir) / name).string()));
}

}  // namespace tessaret::testing
