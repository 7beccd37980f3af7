/*
 * Drives the complete main window in workbench mode against a demo session: the tabs generated
 * from the operation table, their shared fields and layout, the tools behind the buttons, and the
 * viewer. Tests set boxes by name, click a button or call the viewer's tick, then compare the
 * session's mesh and view state, the labels, and pixels of the drawn frame. Tools that need
 * terrain require loadMesh first. Where a tool is expected to refuse, a ModalCloser must be in
 * place before the click, because the message box blocks.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <gtest/gtest.h>

#include "core/recording_feedback.h"
#include "demo/demo_terrain.h"
#include "gui/main_window.h"
#include "gui_fixture.h"
#include "terrain_files/after_mesh_loaded.h"
#include "viewer/view_render.h"
#include "workbench/operation_table.h"

namespace tessaret {
namespace {

using testing::DemoSession;
using testing::ModalCloser;

struct WorkbenchWindow : ::testing::Test {
  // The session comes from demo, and s merely points to it. The window works on that session, so
  // TearDown destroys it while demo still exists.
  DemoSession demo;
  Session* s = nullptr;
  std::unique_ptr<MainWindow> window;

  void SetUp() override {
    s = &demo.fresh({"--workbench"});
    window = std::make_unique<MainWindow>(*s, WindowMode::Workbench);
    // Shown before the tests run because isVisible() is false for children of a hidden window, and
    // several checks depend on it.
    window->show();
    window->start();
  }
  void TearDown() override { window.reset(); }

  // A demo mesh of n posts in the current grid, loaded as the loaders do.
  void loadMesh(int n) {
    DemoTerrain t = MakeDemoTerrain(n, 3);
    s->mesh.grid = std::move(t.metres);
    s->mesh.GridWidth = s->mesh.GridHeight = n;
    s->mesh.LowestElevation = 0;
    s->mesh.HighestElevation = 1800;
    s->mesh.TheaterCenterPosX = s->mesh.TheaterCenterPosY = n / 2;
    // Comes last, since it is handed the mesh whose size, elevations and centre were set above.
    // The viewer pointer is dereferenced here and must be set by then.
    AfterMeshLoaded(s->mesh, *s->viewer, window->feedback());
  }
  // The label is found by object name and used unchecked, so it must exist.
  std::string text(const char* label) const {
    return window->findChild<QLabel*>(label)->text().toStdString();
  }
};

TEST_F(WorkbenchWindow, TabsComeFromTheOperationTable) {
  QTabWidget* tabs = window->tabs()->widget();
  // More tabs may follow, but the listed ones must come first and in order.
  ASSERT_GE(tabs->count(), int(kWorkbenchTabs.size()));
  for (std::size_t i = 0; i < kWorkbenchTabs.size(); ++i)
    EXPECT_EQ(tabs->tabText(int(i)).toStdString(), kWorkbenchTabs[i]);
  EXPECT_TRUE(tabs->isVisible());
  EXPECT_TRUE(window->findChild<QPlainTextEdit*>("Memo")->isVisible()) << "the log is shown";
  // Every operation has its button, with the caption of the table.
  for (const Operation& op : AllOperations()) {
    QPushButton* b = window->tabs()->button(op.command);
    // Stops the test before the null button would be used on the next line.
    ASSERT_NE(b, nullptr) << op.command;
    EXPECT_EQ(b->text().toStdString(), op.caption);
  }
  // A control read by several operations is one widget, with its default.
  EXPECT_EQ(window->findChildren<QCheckBox*>("CB_128").size(), 1);
  EXPECT_EQ(window->findChildren<QLineEdit*>("LED_yEnd").size(), 1);
  EXPECT_EQ(window->tabs()->value("LED_yEnd"), "480");
  EXPECT_EQ(window->tabs()->value("ED_mag"), "4");
}

// In the real table: a parameter that commands of one tab declare alike is
// one field; another file of the same name keeps its own.
TEST_F(WorkbenchWindow, CommandsOfATabShareTheFieldsTheyDeclareAlike) {
  const struct {
    const char* a;
    const char* b;
    const char* param;
    bool same;
  } cases[] = {
      {"create-custom-mesh", "load-custom-matrix", "file", true},  // the same default file
      {"land-use-open", "land-use-tiles", "image", true},
      {"lake-elevations", "fix-srtm-tile", "polygons", true},
      {"project-low-mem", "project-area", "resampling", true},
      {"open-area", "create-250m", "left", true},
      {"project-area", "project-zar2aredoda", "center-lon", false},  // whole degrees, decimal degrees
      {"fill-voids", "fix-srtm-tile", "output", false},
      {"lake-elevations", "fix-srtm-tile", "output", false},
      {"srtm3-sea-fix", "fix-srtm-tile", "threads", false},  // another default
  };
  OperationTabs* tabs = window->tabs();
  for (const auto& c : cases) {
    QWidget* a = tabs->field(c.a, c.param);
    QWidget* b = tabs->field(c.b, c.param);
    // Without this, two misspelt names would give two null pointers and pass as a shared field.
    ASSERT_TRUE(a && b) << c.a << " " << c.b << " " << c.param;
    EXPECT_EQ(a == b, c.same) << c.a << " " << c.b << " " << c.param;
  }
  // A path typed once is the one both commands take.
  qobject_cast<QLineEdit*>(tabs->field("create-custom-mesh", "file"))->setText("t:\\alps.mesh");
  EXPECT_EQ(WidgetValue(tabs->field("load-custom-matrix", "file")), "t:\\alps.mesh");

  for (const char* tab : {"SRTM", "Projection", "World SRTM Editor"}) {
    QTabWidget* w = tabs->widget();
    for (int i = 0; i < w->count(); ++i)
      if (w->tabText(i) == tab) w->setCurrentIndex(i);
    // Lets Qt lay out the newly selected page before it is grabbed.
    QCoreApplication::processEvents();
    // Grabs the content widget rather than the scroll area, so the picture includes parts that are
    // scrolled out of sight.
    auto* page = qobject_cast<QScrollArea*>(w->currentWidget())->widget();
    // "World SRTM Editor" becomes world-srtm-editor in the file name.
    const std::string file = QString(tab).replace(' ', '-').toLower().toStdString();
    testing::SaveScreenshot(page->grab().toImage(), "workbench-tab-" + file + ".png");
  }
}

// Every field of every tab lies within its tab's width: long rows wrap.
TEST_F(WorkbenchWindow, RowsOfFieldsStayWithinTheTab) {
  QTabWidget* tabs = window->tabs()->widget();
  for (int t = 0; t < tabs->count(); ++t) {
    // Each tab is brought to the front before measuring: fields on a hidden page are not visible
    // and would be skipped below.
    tabs->setCurrentIndex(t);
    QCoreApplication::processEvents();
    auto* scroll = qobject_cast<QScrollArea*>(tabs->widget(t));
    ASSERT_NE(scroll, nullptr);
    const int visible = scroll->viewport()->width();
    EXPECT_LE(scroll->widget()->minimumSizeHint().width(), visible) << tabs->tabText(t).toStdString();
    for (QWidget* field : scroll->widget()->findChildren<QWidget*>()) {
      if (!field->isVisible() || !(qobject_cast<QLineEdit*>(field) || qobject_cast<QCheckBox*>(field))) continue;
      // Maps the field's right edge into viewport coordinates, so it can be compared directly with
      // the visible width.
      const int right = field->mapTo(scroll->viewport(), QPoint(field->width(), 0)).x();
      EXPECT_LE(right, visible) << tabs->tabText(t).toStdString() << ": " << field->toolTip().toStdString();
    }
  }
}

// A view scrolled off the grid says where it stands.
TEST_F(WorkbenchWindow, AViewOffTheGridShowsItsPosition) {
  ViewState view;
  view.initialized = true;
  view.magnification = 4;
  MeshState mesh;
  mesh.GridWidth = mesh.GridHeight = 2048;
  // At magnification 4 the left pixel shows post -4 * x. At -511 that is post 2044, still on the
  // grid; at -512 it is 2048, the first one past it. On the other side, 944 leaves the grid's
  // first column at the right edge of the view and 945 pushes it out.
  const struct {
    int x, y;
    bool off;
  } cases[] = {{0, 0, false}, {-511, 0, false}, {-512, 0, true}, {945, 0, true}, {944, 0, false}, {0, -600, true}};
  for (const auto& c : cases) {
    view.offsetX = c.x;
    view.offsetY = c.y;
    EXPECT_EQ(!OffGridText(view, mesh, kViewWidth, kViewHeight).empty(), c.off) << c.x << ", " << c.y;
  }
  // offsetY still holds -600 from the last case, which is where the second number in the text
  // comes from.
  view.offsetX = -1000;
  EXPECT_EQ(OffGridText(view, mesh, kViewWidth, kViewHeight),
            "View at -1000, -600: off the grid of 2048 x 2048 posts; scroll back with the Navigation panels");
}

TEST_F(WorkbenchWindow, ButtonRunsItsOperationWithTheBoxesAndRedraws) {
  loadMesh(512);
  // A copy, not a reference: frame() refers to the viewer's own image, which the redraw changes.
  const QImage before = window->viewer()->frame();
  window->tabs()->setValue("LED_YStart", "0");
  window->tabs()->setValue("LED_yEnd", "100");
  window->tabs()->button("remove-lines")->click();
  // Rows 0 to 100 count as 100 lines, so 512 - 100 = 412 remain; the width is untouched.
  EXPECT_EQ(s->mesh.GridHeight, 412);
  EXPECT_EQ(text("LBL_height"), "height: 412");
  EXPECT_EQ(text("LBL_width"), "width: 512");
  EXPECT_TRUE(window->findChild<QPlainTextEdit*>("Memo")->toPlainText().contains("remove lines 0-100, range: 100"));
  EXPECT_NE(window->viewer()->frame(), before) << "the tool redraws the viewer";
  EXPECT_TRUE(window->tabs()->widget()->isEnabled());

  // A refused tool: its message in a box, the grid unchanged.
  ModalCloser closer;
  window->tabs()->button("move-area")->click();
  ASSERT_EQ(closer.texts().size(), 1u);
  EXPECT_NE(closer.texts()[0].find("does not fit the grid"), std::string::npos) << closer.texts()[0];
  EXPECT_EQ(s->mesh.GridHeight, 412);
}

TEST_F(WorkbenchWindow, MoveJapanShowsItsPresetInTheBoxes) {
  loadMesh(512);
  ModalCloser closer;  // the preset block does not fit a 512-post grid
  window->tabs()->button("move-japan")->click();
  // The preset is written to the boxes even though the move is then refused, so the user can see
  // which block did not fit.
  EXPECT_EQ(window->tabs()->value("LED_YStart"), "3290");
  EXPECT_EQ(window->tabs()->value("LED_xend2"), "4327");
  EXPECT_EQ(closer.texts().size(), 1u);
}

TEST_F(WorkbenchWindow, ViewerDrawsTheMeshAndScrollsWhileAPanelIsHeld) {
  loadMesh(2048);
  EXPECT_TRUE(s->view.initialized);
  EXPECT_TRUE(window->viewer()->timer().isActive());
  const QImage& frame = window->viewer()->frame();
  ASSERT_EQ(frame.size(), QSize(kViewWidth, kViewHeight));
  // At magnification 4, pixel 100 shows post 400, inside the mesh, while pixel 600 would be post
  // 2400, beyond its 2048.
  EXPECT_NE(frame.pixel(100, 100), qRgb(0, 0, 0)) << "the mesh is drawn";
  EXPECT_EQ(frame.pixel(600, 100), qRgb(0, 0, 0)) << "2048 posts at m = 4 end at pixel 512";
  testing::SaveScreenshot(window->grab().toImage(), "workbench-mesh.png");

  // Simulates a held panel and calls tick() directly instead of waiting for the timer. One tick
  // moves the view by one full step, from 0 to -1000. The panel is released at once because the
  // timer is active and further ticks would scroll on.
  window->viewer()->held().right = true;
  window->viewer()->tick();
  window->viewer()->held().right = false;
  EXPECT_EQ(s->view.offsetX, -1000) << "LED_step 1000";
  EXPECT_EQ(window->viewer()->frame().pixel(0, 100), qRgb(0, 0, 0)) << "post 4000 is past the mesh";
  testing::SaveScreenshot(window->viewer()->grab().toImage(), "viewer-off-grid.png");
  EXPECT_EQ(window->windowTitle().toStdString(), std::to_string(window->viewer()->framesPerSecond()));

  // A step that is no number stops the scrolling with the conversion error.
  window->tabs()->setValue("LED_step", "1o0");
  ModalCloser closer;
  window->viewer()->held().left = true;
  window->viewer()->tick();
  // The failed tick must release the panel itself; otherwise the next timer tick would raise the
  // same error again.
  EXPECT_FALSE(window->viewer()->held().left);
  ASSERT_EQ(closer.texts().size(), 1u);
  EXPECT_NE(closer.texts()[0].find("'1o0' is not a valid integer value"), std::string::npos) << closer.texts()[0];
  // The failed step leaves the view where the earlier scroll put it.
  EXPECT_EQ(s->view.offsetX, -1000);
}

TEST_F(WorkbenchWindow, MagnificationBoxIsReadAtTheRedraw) {
  loadMesh(512);
  window->tabs()->setValue("ED_mag", "1");
  // Any tool that redraws would do here: the new magnification takes effect when the frame is
  // drawn. At the former 4, 512 posts end at pixel 128 and pixel 400 would be black; at 1 it shows
  // post 400.
  window->tabs()->button("flip")->click();
  EXPECT_EQ(s->view.magnification, 1);
  EXPECT_NE(window->viewer()->frame().pixel(400, 400), qRgb(0, 0, 0)) << "post 400 drawn at m = 1";
}

}  // namespace
}  // namespace tessaret
