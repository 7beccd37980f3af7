/*
 * Builds the program's window in one of two shapes and drives the installer's run from timers. In
 * installer mode start() does the start-up and arms autoTimer_, whose timeout runs the job and
 * passes the status to endRun, which decides whether the window closes; during the pause before
 * it, terminationPoll_ watches for a stop signal. In workbench mode the operation tabs, the log
 * and the viewer work on the same session, and the viewer reads its settings from the tabs' boxes.
 * exitStatus_ is set before each close() made here, because the caller reads it once the event
 * loop has ended.
 */
#include "gui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/errors.h"
#include "gui/pictures.h"
#include "installer/startup.h"
#include "viewer/grid_editing.h"
#include "workbench/operation_table.h"

namespace tessaret {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Sized in pixels, not points, so the text keeps to the fixed pixel geometry of the labels at any
// screen resolution.
QFont Din() {
  QFont f("DIN");
  f.setPixelSize(12);
  return f;
}

// A picture that reacts to a click.
class ClickImage : public QLabel {
 public:
  ClickImage(std::function<void()> clicked, QWidget* parent) : QLabel(parent), clicked_(std::move(clicked)) {}

 protected:
  void mousePressEvent(QMouseEvent*) override { clicked_(); }

 private:
  std::function<void()> clicked_;
};

// One text of the installer frame; y and height are window pixels, while the left edge (16) and
// the width (602) are the same for each.
struct LabelText {
  const char* name;
  int y, height;
  const char* text;
};

// The five descriptive labels, top to bottom.
constexpr LabelText kLabels[] = {
    {"Label14", 131, 58,
     "In February 2000 the Space Shuttle carried a radar with two antennas, sixty metres apart, around the Earth "
     "for eleven days and measured the height of the land between 60 degrees north and 56 degrees south."},
    {"Label15", 193, 46,
     "The Shuttle Radar Topography Mission turned these echoes into elevation posts three arc seconds apart, "
     "about 90 metres, for almost every hill and valley of the theater."},
    {"Label13", 243, 49,
     "Its voids were filled, its coasts and lakes levelled, and its posts were brought onto the flat grid of "
     "the theater's terrain levels."},
    {"Label16", 296, 62,
     "The SRTM data was edited and projected for use for Falcon 4.0 to deliver a terrain that is accurate to 250m."},
    {"Label18", 362, 32,
     "We hope that you will like this amazing new terrain even more than we do and wish you happy flying!"},
};

QProgressBar* Bar(const char* name, QWidget* parent) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(name);
  bar->setTextVisible(false);
  bar->setRange(0, 100);
  bar->setValue(0);
  return bar;
}

// The buttons share the row at y 470 and differ in x: 372, 460 and 548 with a width of 74 leave
// gaps of 14 pixels. They start hidden.
QPushButton* HiddenButton(const char* name, const char* caption, int x, bool enabled, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setGeometry(x, 470, 74, 25);
  b->setFont(Din());
  b->setEnabled(enabled);
  b->hide();
  return b;
}

}  // namespace

MainWindow::MainWindow(Session& session, WindowMode mode, QWidget* parent)
    : QWidget(parent), session_(session), mode_(mode) {
  setObjectName("TFRM_SRTM");
  setWindowTitle(kAppTitle);
  setWindowIcon(QIcon(QPixmap::fromImage(IconPicture())));
  info_ = new ExeInfoDialog(this);
  // One timeout means one run of the job. The 2000 ms are a starting value that start() replaces
  // with the pause worked out for the session.
  autoTimer_.setSingleShot(true);
  autoTimer_.setInterval(2000);
  connect(&autoTimer_, &QTimer::timeout, this, [this] { autoTimerTimer(); });
  connect(&terminationPoll_, &QTimer::timeout, this, [this] { pollTermination(); });
  if (mode == WindowMode::Installer)
    buildInstallerFrame();
  else
    buildWorkbench();
}

MainWindow::~MainWindow() {
  // The session outlives the window: it must not keep calling into the widgets.
  session_.viewer = std::make_shared<ViewerHooks>();
}

// Places everything by absolute pixels. Siblings created later lie on top, so the background must
// come before the labels and the memo after them.
void MainWindow::buildInstallerFrame() {
  // With CustomizeWindowHint the title bar gets just the buttons named here: minimize and close,
  // no maximize.
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFixedSize(640, 500);
  image_ = new QLabel(this);
  image_->setObjectName("Image");
  image_->setGeometry(0, 0, 640, 81);
  image_->setPixmap(QPixmap::fromImage(BannerPicture()));
  auto* background = new QLabel(this);
  background->setObjectName("background");
  background->setGeometry(0, 80, 640, 425);
  background->setScaledContents(true);
  background->setPixmap(QPixmap::fromImage(BackgroundPicture()));
  for (const LabelText& l : kLabels) {
    auto* label = new QLabel(l.text, this);
    label->setObjectName(l.name);
    label->setGeometry(16, l.y, 602, l.height);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Lets the background picture show through behind the text.
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setFont(Din());
  }
  status_ = new QLabel(this);
  status_->setObjectName("Status");
  status_->setGeometry(16, 398, 537, 16);
  status_->setFont(Din());
  status_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  auto* version = new QLabel("v1.20", this);
  version->setObjectName("Label2");
  version->setGeometry(560, 398, 61, 16);
  version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  version->setFont(Din());
  stage_ = Bar("ProgressBar", this);
  stage_->setGeometry(16, 416, 607, 17);
  overall_ = Bar("ProgressBar2", this);
  overall_->setGeometry(16, 440, 607, 17);
  auto* bevel = new QFrame(this);
  bevel->setObjectName("Bevel2");
  bevel->setGeometry(0, 464, 640, 9);
  bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  apply_ = HiddenButton("BTN_update_L0", "&Apply", 372, false, this);
  undo_ = HiddenButton("BTN_Undo", "&Unapply", 460, false, this);
  close_ = HiddenButton("BTN_close", "&Close", 548, true, this);
  connect(close_, &QPushButton::clicked, this, &QWidget::close);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("Memo");
  // Covers the banner and the descriptive texts when shown, but ends at y 385, above the status
  // line at 398 and the two bars.
  memo_->setGeometry(0, 0, 641, 385);
  memo_->setReadOnly(true);
  memo_->hide();
  auto* question = new ClickImage([this] { questionClicked(); }, this);
  question->setObjectName("IMG_QUESTION");
  question->setGeometry(616, 58, 16, 16);
  question->setPixmap(QPixmap::fromImage(QuestionPicture()));
  question->hide();
  // Made after the widgets it is given, since it receives their pointers as they are at this
  // moment.
  fb_ = std::make_unique<QtFeedback>(FeedbackWidgets{this, status_, stage_, overall_, memo_});
  // Centres the frame in the free part of the screen: with 1920 x 1080 free from (0, 0) the
  // centres are (959, 539) and (319, 249), so the window goes to (640, 290).
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

// Builds in the order of dependence: the memo, status line and bars, the feedback that uses them,
// the tabs that use the feedback, then the viewer whose callbacks read the tabs. The left column
// has stretch 0 and the right one 1, so extra width goes to the viewer.
void MainWindow::buildWorkbench() {
  auto* columns = new QHBoxLayout(this);
  auto* left = new QVBoxLayout();
  columns->addLayout(left, 0);
  image_ = new QLabel(this);
  image_->setObjectName("Image");
  image_->setFixedSize(640, 81);
  image_->setPixmap(QPixmap::fromImage(BannerPicture()));
  auto* header = new QHBoxLayout();
  header->addWidget(image_);
  // The developer's window shows the question mark that the installer hides.
  auto* question = new ClickImage([this] { questionClicked(); }, this);
  question->setObjectName("IMG_QUESTION");
  question->setFixedSize(16, 16);
  question->setPixmap(QPixmap::fromImage(QuestionPicture()));
  header->addWidget(question, 0, Qt::AlignTop);
  left->addLayout(header);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("Memo");
  memo_->setReadOnly(true);
  status_ = new QLabel(this);
  status_->setObjectName("Status");
  status_->setFont(Din());
  stage_ = Bar("ProgressBar", this);
  overall_ = Bar("ProgressBar2", this);
  fb_ = std::make_unique<QtFeedback>(FeedbackWidgets{this, status_, stage_, overall_, memo_});

  tabs_ = std::make_unique<OperationTabs>(AllOperations(), session_, *fb_, this);
  tabs_->widget()->setMinimumWidth(640);
  left->addWidget(tabs_->widget(), 3);
  auto* sizes = new QHBoxLayout();
  width_ = new QLabel(this);
  width_->setObjectName("LBL_width");
  height_ = new QLabel(this);
  height_->setObjectName("LBL_height");
  width_->setMinimumWidth(120);
  height_->setMinimumWidth(120);
  sizes->addWidget(width_);
  sizes->addWidget(height_);
  sizes->addStretch();
  left->addLayout(sizes);
  left->addWidget(memo_, 2);
  left->addWidget(status_);
  left->addWidget(stage_);
  left->addWidget(overall_);

  auto* right = new QVBoxLayout();
  columns->addLayout(right, 1);
  // Both callbacks look into tabs_ when they are called, so the tabs must exist before the viewer
  // and hold the step box under the name LED_step.
  viewer_ = new ViewerWidget(
      session_, [this] { syncViewControls(); }, [this] { return StrToInt(tabs_->value("LED_step")); }, this);
  viewer_->onFrameRate = [this](int fps) { setWindowTitle(QString::number(fps)); };
  right->addWidget(NavigationPanels(*viewer_, this));
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("ViewerScroll");
  scroll->setWidget(viewer_);
  right->addWidget(scroll, 1);
  // Gives the session's operations a way to the viewer and the banner. The callback holds `this`,
  // which is why the destructor puts plain hooks back. A picture that cannot be loaded leaves the
  // banner as it is.
  session_.viewer = std::make_shared<WindowViewer>(*viewer_, [this](const std::filesystem::path& p) {
    QPixmap picture(Q(p.string()));
    if (!picture.isNull()) image_->setPixmap(picture.scaled(image_->size(), Qt::KeepAspectRatio));
  });
  // Runs after each operation, which may have loaded a mesh of another size. Once the view is
  // initialized its button is switched off, so that it cannot be started a second time from here.
  tabs_->afterRun = [this](const Operation& op) {
    showSizes();
    if (op.handler == "BTN_InitializeClick" && session_.view.initialized) tabs_->button(op.command)->setEnabled(false);
  };
  showSizes();
  resize(1500, 950);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect free = screen->availableGeometry();
    // Limits the size to the free screen: on 1366 x 728 the window becomes 1366 x 728 instead of
    // 1500 x 950.
    resize(std::min(1500, free.width()), std::min(950, free.height()));
  }
}

// Copies the boxes into the session's view state, called by the viewer when it needs them. A
// control the tabs do not have leaves its setting unchanged.
void MainWindow::syncViewControls() {
  ViewState& v = session_.view;
  const auto flag = [&](const char* name, bool& into) {
    if (tabs_->control(name)) into = tabs_->value(name) == "true";
  };
  if (tabs_->control("ED_mag")) v.magnification = StrToInt(tabs_->value("ED_mag"));
  flag("CB_overlay", v.overlay);
  flag("CB_128", v.size128);
  flag("ChbUseByteBuffer", v.useByteBuffer);
  showSizes();
}

// The two labels are made in the workbench alone and stay null in the installer.
void MainWindow::showSizes() {
  if (width_) width_->setText(Q(WidthLabel(session_.mesh)));
  if (height_) height_->setText(Q(HeightLabel(session_.mesh)));
}

void MainWindow::questionClicked() { info_->exec(); }

void MainWindow::start(const InstallerInvocation& inv) {
  // Kept as a member because the job runs from the timer, after start() has returned.
  inv_ = inv;
  if (mode_ == WindowMode::Workbench) {
    WorkbenchStartup(session_, *fb_);
    return;
  }
  // A stop during start-up or the pause is noted, and closes the window.
  pauseSignals_.emplace();
  if (const std::optional<int> ended = StartInstaller(session_, *fb_)) {
    // The termination request ends the program before the job can run.
    pauseSignals_.reset();
    exitStatus_ = *ended;
    // Closing is put off until the event loop runs: start() is called before exec(), and a quit
    // requested before then would not end the loop.
    QTimer::singleShot(0, this, [this] { close(); });
    return;
  }
  // A signal is just noted when it arrives; this timer looks for it every 20 ms on the window's
  // own thread, where closing is allowed.
  terminationPoll_.start(20);
  // A pause of 0 ms still goes through the event loop, so the window is shown and start() has
  // returned before the job begins.
  autoTimer_.setInterval(static_cast<int>(StartPause(session_).count()));
  autoTimer_.start();
}

void MainWindow::pollTermination() {
  if (!TerminationSignals::requested()) return;
  // Stopped first, so that the job cannot begin once the stop has been seen.
  autoTimer_.stop();
  terminationPoll_.stop();
  pauseSignals_.reset();
  exitStatus_ = kExitTerminated;
  close();
}

void MainWindow::autoTimerTimer() {
  autoTimer_.stop();
  terminationPoll_.stop();
  // The signal handling of the pause ends here; from now on RunInstallerJobAndCheck is in charge.
  pauseSignals_.reset();
  // While this is set closeEvent refuses to close, also when messages of the job let window events
  // through.
  running_ = true;
  int status = kExitError;
  try {
    const InstallerResult result = RunInstallerJobAndCheck(session_, *fb_, inv_);
    status = result.status;
    if (!result.checkSummary.empty()) {
      std::string table;
      for (const std::string& line : result.checkSummary) table += line + "\n";
      fb_->message(table, kAppTitle);
    }
  } catch (const UsageError& e) {
    fb_->message(ErrorReport(e), kAppTitle);
    status = kExitUsage;
  }
  // Must be cleared before endRun, whose close() would otherwise be ignored by closeEvent.
  running_ = false;
  endRun(status);
}

void MainWindow::endRun(int status) {
  exitStatus_ = status;
  jobDone_ = true;
  // FinishApply closes the window (AutoMode); a run that stopped early
  // leaves it open with what stopped it in the status line, unless a script
  // answers for the user.
  if (status != kExitFinished) fb_->showOutcome(status);
  // Example: kExitUsage without --answer and with a job other than Unapply meets none of these
  // conditions, so the window stays open; exitStatus_ is already set and is returned when the user
  // closes it.
  const bool finished = status == kExitFinished || status == kExitStepFailed || status == kExitTerminated ||
                        inv_.job == InstallerJob::Unapply || inv_.settings.answer.has_value();
  if (finished) close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Not in the middle of the job: the theater files would be left half done.
  if (running_) return event->ignore();
  // A window closed during the pause has had no status set, so exitStatus_ keeps its starting
  // value kExitTerminated.
  event->accept();
}

}  // namespace tessaret
