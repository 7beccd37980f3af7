// The drawing surface beside the developer tabs: the 945 x 1105 frame of
// the viewer, the eight navigation panels and the 10 ms frame timer.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/viewer_hooks.h"
#include "state/session.h"
#include "viewer/elevation_colour.h"
#include "viewer/navigation.h"

namespace tessaret {

class ViewerWidget : public QWidget {
 public:
  // `syncControls` reads the view's boxes (ED_mag, "overlay", "128", "Use
  // Byte Buffer") into the session's view state before a redraw; `step`
  // reads LED_step. Both may raise ConversionError.
  ViewerWidget(Session& session, std::function<void()> syncControls, std::function<int()> step,
               QWidget* parent = nullptr);

  // The viewer part of AfterMeshLoaded: surface initialised, offsets 0, timer on.
  void meshLoaded();
  // RenderView; only a flip while the surface is not initialised.
  void render();
  // DXTimerTimer: the frame rate to the caption, the held panels move the
  // view or the theater centre, and a redraw when anything moved.
  void tick();

  Navigation& held() { return held_; }
  const QImage& frame() const { return frame_; }
  int framesPerSecond() const { return fps_; }
  QTimer& timer() { return timer_; }
  // The window caption shows the frame rate.
  std::function<void(int)> onFrameRate;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  bool showError(const std::exception& e);
  Session& session_;
  std::function<void()> sync_;
  std::function<int()> step_;
  std::optional<Palette> palette_;
  Navigation held_;
  QImage frame_;
  QTimer timer_;
  QElapsedTimer second_;
  int frames_ = 0, fps_ = 0;
};

// The line drawn over a view of `width` x `height` pixels that shows nothing
// of the grid: where the view stands and how to get back; empty while some
// of the grid is in view.
std::string OffGridText(const ViewState& view, const MeshState& mesh, int width, int height);

// The panels of the groups "Navigation" and "Theater Center"; each sets its
// flag while the mouse button is held on it.
QWidget* NavigationPanels(ViewerWidget& viewer, QWidget* parent);

// What the loaders and projections ask of the viewer, passed to the widget.
class WindowViewer : public ViewerHooks {
 public:
  WindowViewer(ViewerWidget& widget, std::function<void(const std::filesystem::path&)> showPicture)
      : widget_(widget), showPicture_(std::move(showPicture)) {}
  void meshLoaded(const MeshState&) override { widget_.meshLoaded(); }
  void render(const MeshState&) override { widget_.render(); }
  void showPicture(const std::filesystem::path& p) override {
    if (showPicture_) showPicture_(p);
  }

 private:
  ViewerWidget& widget_;
  std::function<void(const std::filesystem::path&)> showPicture_;
};

}  // namespace tessaret
