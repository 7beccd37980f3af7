/*
 * Keeps the last rendered picture in frame_ and moves the view while a panel is held. A pressed
 * panel sets a flag in held_; the timer's tick passes the flags to NavigationTick, which works on
 * the session's view and mesh, and a reported change leads to render. render builds a new frame
 * only after meshLoaded has marked the view initialized, and paintEvent just copies that frame to
 * the screen. An error while reading the boxes or drawing leaves the old frame in place.
 */
#include "gui/viewer_widget.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

#include "core/errors.h"
#include "viewer/view_render.h"

namespace tessaret {

namespace {

// A panel that reports when the mouse button goes down and up on it.
class HoldPanel : public QLabel {
 public:
  // The flag belongs to the caller and is held by reference, so it must outlive the mouse events
  // of the panel.
  HoldPanel(const QString& text, const QString& name, bool& flag, QWidget* parent) : QLabel(text, parent), flag_(flag) {
    setObjectName(name);
    setAlignment(Qt::AlignCenter);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setFixedSize(44, 24);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override { flag_ = true; }
  // Qt sends the release to the widget that was pressed, even if the pointer has left it by then,
  // so the flag does not stay set.
  void mouseReleaseEvent(QMouseEvent*) override { flag_ = false; }

 private:
  bool& flag_;
};

QGroupBox* PanelGroup(const QString& title, std::initializer_list<std::tuple<const char*, const char*, bool*>> panels,
                      QWidget* parent) {
  auto* box = new QGroupBox(title, parent);
  auto* grid = new QGridLayout(box);
  // Cells are row and column, chosen by position in the list: callers must pass up, down, left,
  // right in this order, and no more than four.
  const std::pair<int, int> places[] = {{0, 1}, {2, 1}, {1, 0}, {1, 2}};  // up, down, left, right
  int k = 0;
  for (const auto& [text, name, flag] : panels) {
    grid->addWidget(new HoldPanel(text, name, *flag, box), places[k].first, places[k].second);
    ++k;
  }
  return box;
}

}  // namespace

ViewerWidget::ViewerWidget(Session& session, std::function<void()> syncControls, std::function<int()> step,
                           QWidget* parent)
    : QWidget(parent), session_(session), sync_(std::move(syncControls)), step_(std::move(step)) {
  setObjectName("DXDraw");
  setFixedSize(945, 1105);
  frame_ = QImage(945, 1105, QImage::Format_RGB888);
  frame_.fill(Qt::black);
  timer_.setInterval(10);
  // Ticks are skipped while the window is not active, so held panels and the frame count stand
  // still then.
  QObject::connect(&timer_, &QTimer::timeout, this, [this] {
    if (window()->isActiveWindow()) tick();
  });
  second_.start();
}

bool ViewerWidget::showError(const std::exception& e) {
  held_ = {};  // a panel held while its step cannot be read would repeat the error every tick
  QMessageBox::warning(this, QString::fromStdString(session_.view.caption.empty() ? "Viewer" : session_.view.caption),
                       QString::fromStdString(ErrorReport(e)));
  return false;
}

// Draws nothing itself; the new mesh appears with the next render().
void ViewerWidget::meshLoaded() {
  session_.view.initialized = true;
  session_.view.offsetX = session_.view.offsetY = 0;
  session_.view.timerEnabled = true;
  timer_.start();
}

void ViewerWidget::render() {
  if (session_.view.initialized) {
    try {
      // The boxes are read first because the drawing below uses the view state they fill.
      if (sync_) sync_();
      // Loaded at the first drawing and kept from then on. If loading throws, palette_ stays empty
      // and the next render tries again.
      if (!palette_) palette_ = LoadPaletteOrDefault(
          session_.paths.PalettePath.empty() ? std::filesystem::path() : session_.paths.native(session_.paths.PalettePath));
      const RgbImage image = RenderCurrentView(session_.mesh, session_.view, *palette_, fps_);
      // The QImage only wraps the buffer of image, which dies with this block, hence the copy. The
      // line length is given because the rows are unpadded: 945 pixels take 2835 bytes, where
      // QImage would assume 2836.
      frame_ = QImage(image.rgb.data(), image.width, image.height, 3 * image.width, QImage::Format_RGB888).copy();
    } catch (const std::exception& e) {
      showError(e);
    }
  }
  if (session_.view.timerEnabled && !timer_.isActive()) timer_.start();
  repaint();  // the flip: shown now, also in the middle of an operation
}

void ViewerWidget::tick() {
  ++frames_;
  if (second_.elapsed() >= 1000) {
    fps_ = frames_;
    frames_ = 0;
    second_.restart();
  }
  // Called on every tick, though the number changes about once a second.
  if (onFrameRate) onFrameRate(fps_);
  // While a projection thread owns the mesh, the panels wait.
  if (!held_.any() || (session_.meshWorker && session_.meshWorker->running())) return;
  int step = session_.view.step;
  try {
    if (step_) step = step_();
  } catch (const std::exception& e) {
    showError(e);
    return;
  }
  // Stored only after a successful read, so a bad entry leaves the previous step in the view.
  session_.view.step = step;
  if (NavigationTick(held_, step, session_.view, session_.mesh)) render();
}

std::string OffGridText(const ViewState& view, const MeshState& mesh, int width, int height) {
  if (!view.initialized || view.useByteBuffer) return {};  // the byte view writes its own position
  const int64_t m = view.magnification;
  const auto misses = [m](int offset, int pixels, int posts) {
    // Pixel p shows post (p - offset) * m, in 64 bits so that the product cannot overflow. With
    // 945 pixels and m = 2, offset 1000 puts the last pixel at (944 - 1000) * 2 = -112, before the
    // grid; offset -600 puts the first at 1200, past a grid of 1024 posts.
    const int64_t first = -int64_t{offset} * m, last = (int64_t{pixels} - 1 - offset) * m;
    return last < 0 || first >= posts;
  };
  // Missing the grid along one axis is enough to leave the view empty.
  if (!misses(view.offsetX, width, mesh.GridWidth) && !misses(view.offsetY, height, mesh.GridHeight)) return {};
  return "View at " + std::to_string(view.offsetX) + ", " + std::to_string(view.offsetY) + ": off the grid of " +
         std::to_string(mesh.GridWidth) + " x " + std::to_string(mesh.GridHeight) +
         " posts; scroll back with the Navigation panels";
}

void ViewerWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, frame_);
  // The text is painted over the widget and not into frame_, so frame() returns the plain drawing.
  const std::string offGrid = OffGridText(session_.view, session_.mesh, frame_.width(), frame_.height());
  if (offGrid.empty()) return;
  p.setPen(Qt::white);
  p.drawText(QRect(8, 8, width() - 16, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::fromStdString(offGrid));
}

QWidget* NavigationPanels(ViewerWidget& viewer, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  // The panels keep pointers into the viewer's own flags, so the viewer must outlive their use.
  // showError clears the flags in place, which keeps the pointers valid.
  Navigation& n = viewer.held();
  layout->addWidget(PanelGroup("Navigation",
                               {{"Up", "PNL_up", &n.up},
                                {"Down", "PNL_Down", &n.down},
                                {"Left", "PNL_left", &n.left},
                                {"Right", "PNL_right", &n.right}},
                               row));
  layout->addWidget(PanelGroup("Theater Center",
                               {{"Up", "Panel2", &n.centreUp},
                                {"Down", "Panel3", &n.centreDown},
                                {"Left", "Panel1", &n.centreLeft},
                                {"Right", "Panel4", &n.centreRight}},
                               row));
  layout->addStretch();
  return row;
}

}  // namespace tessaret
