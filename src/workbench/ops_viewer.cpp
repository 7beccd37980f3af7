// Workbench operations of the viewer: drawing the current grid, its
// pictures, the level viewers and the grid editing tools of the "DirectX"
// and "Lx Visualization" tabs.
#include <filesystem>

#include "core/errors.h"
#include "state/session.h"
#include "platform/png_file.h"
#include "viewer/grid_editing.h"
#include "viewer/level_pictures.h"
#include "viewer/navigation.h"
#include "viewer/view_render.h"
#include "workbench/operation_table.h"
#include "workbench/file_param.h"

namespace tessaret {

namespace {

// Declares the commands that draw the mesh in use, save pictures and tables of it, open level
// files and edit the grid. Drawing options are copied from the parameters into s.view, which lasts
// from one command to the next, and the renderer reads them together with s.mesh. Commands that
// need a loaded grid test for it before they use it through RequireGrid, and the editing tools
// share one wrapper that checks, edits and redraws. ViewerOperations appends the editing commands
// to its own list before it attaches the file descriptions.
constexpr const char* kDirectXTab = "DirectX";
constexpr const char* kLevelTab = "Lx Visualization";
constexpr const char* kEditing = "Editing";
// Post numbers of the editing boxes; the tools check them against the grid.
constexpr ValueRange kPostRange(0, 1000000);
// View offsets, as far as scrolling takes them.
constexpr ValueRange kOffsets(-kNavigationLimit, kNavigationLimit);

// An unset palette path is passed on as an empty path without going through native(); choosing the
// default is left to LoadPaletteOrDefault.
Palette SessionPalette(const Session& s) {
  return LoadPaletteOrDefault(s.paths.PalettePath.empty() ? std::filesystem::path()
                                                           : s.paths.native(s.paths.PalettePath));
}

// The boxes that say how the view is drawn, shared by every operation that draws.
std::vector<ParamDecl> ViewParams(std::vector<ParamDecl> more = {}) {
  // ApplyViewParams reads these four by name, so a command that calls it has to declare them
  // through this function.
  std::vector<ParamDecl> params = {
      {"mag", ParamKind::Integer, "4", "ED_mag", "inverse magnification: one screen pixel per m posts", ValueRange(1, 8192)},
      {"overlay", ParamKind::Flag, "false", "CB_overlay", "draw the coast overlay in white"},
      {"size128", ParamKind::Flag, "false", "CB_128", "8192-post theater (frame and overlay square)"},
      {"use-byte-buffer", ParamKind::Flag, "false", "ChbUseByteBuffer", "draw the land-use byte grid instead"},
  };
  // A command's own parameters follow the shared ones; render-view adds its two offsets and its
  // file this way.
  params.insert(params.end(), more.begin(), more.end());
  return params;
}

// Sets all four options on each call, so one that is not given goes back to its default. After a
// projection has turned the overlay on, for example, drawing without --overlay turns it off again.
void ApplyViewParams(Session& s, const Params& p) {
  s.view.magnification = p.integer("mag");
  s.view.overlay = p.flag("overlay");
  s.view.size128 = p.flag("size128");
  s.view.useByteBuffer = p.flag("use-byte-buffer");
}

// Stops a command with a usage error when the grid is empty, before any drawing or writing starts.
void RequireGrid(const Session& s) {
  if (s.mesh.grid.empty()) throw UsageError("no grid is loaded; load or make a mesh first");
}

// Draws the view into an image in memory and writes that as a PNG, without calling the session's
// viewer. The options it applies stay in s.view for later commands.
void RenderToPng(Session& s, const Params& p, Feedback& fb) {
  RequireMeshIdle(s);
  ApplyViewParams(s, p);
  // The offsets have an empty default, which means leaving the view where it stands. The test is
  // on the text because 0 is a valid offset and could not stand for a missing one.
  if (!p.text("offset-x").empty()) s.view.offsetX = p.integer("offset-x");
  if (!p.text("offset-y").empty()) s.view.offsetY = p.integer("offset-y");
  // Sets what the initialize command would set, so a picture can be made without running that
  // command first.
  s.view.initialized = true;
  const RgbImage frame = RenderCurrentView(s.mesh, s.view, SessionPalette(s), 0);
  const auto path = ParamPath(s.paths, p, "file");
  WritePng(path, frame.width, frame.height, frame.rgb);
  // Logs the offsets from the view state, not from the parameters, so the line is also right when
  // they were left out.
  fb.log("view " + IntToStr(s.view.offsetX) + ", " + IntToStr(s.view.offsetY) + " written to " + path.string());
}

// Turns a panel's name into a Navigation with exactly one flag set, as if that one panel were held
// down.
Navigation HeldPanel(const std::string& panel) {
  Navigation n;
  // The pointers and the names below run in parallel: entry i of one belongs to entry i of the
  // other. A new panel has to go into the same place in both, and the loop's count of 8 has to
  // grow with them.
  bool* const flags[] = {&n.up, &n.down, &n.left, &n.right, &n.centreUp, &n.centreDown, &n.centreLeft, &n.centreRight};
  const char* const names[] = {"up", "down", "left", "right", "center-up", "center-down", "center-left", "center-right"};
  // On a match the comma expression sets the flag first and then returns n. For "left", i is 2 and
  // n.left becomes true.
  for (int i = 0; i < 8; ++i)
    if (panel == names[i]) return *flags[i] = true, n;
  // Reached only when no name matched; the comparison is exact, so "Left" ends here too.
  throw UsageError("--panel takes up, down, left, right, center-up, center-down, center-left or center-right, not '" +
                   panel + "'");
}

void ScrollView(Session& s, const Params& p, Feedback& fb) {
  // The panel's name is checked before the grid, so a misspelt one is reported even when no mesh
  // is loaded.
  const Navigation held = HeldPanel(p.text("panel"));
  RequireGrid(s);
  const int step = p.integer("step"), ticks = p.integer("ticks");
  if (ticks < 0) throw UsageError("--ticks takes a count of 0 or more, not " + p.text("ticks"));
  // Stored in the view state even when ticks is 0, in which case nothing is moved or drawn.
  s.view.step = step;
  // Draws only after a tick for which NavigationTick returns true. The loop still runs through all
  // ticks, so 3 ticks give at most 3 drawings.
  for (int t = 0; t < ticks; ++t)
    if (NavigationTick(held, step, s.view, s.mesh)) s.viewer->render(s.mesh);
}

// Shared by the three level commands, which differ in the filter they pass; without a file
// parameter the dialog starts in the program folder.
std::filesystem::path LevelFile(const Session& s, const Params& p, const std::string& filter, Feedback& fb) {
  return FileParamOrDialogPath(s.paths, p, "file", {"Open", filter, s.paths.ExeDir}, fb);
}

ParamDecl LevelFileParam(const char* level) {
  return {"file", ParamKind::Path, "", "OpenDialog",
          std::string("the ") + level + " level file (asked for when not given, starting in the program folder)"};
}

// Filled by position, first box then second, with y before x and start before end. It reads all
// eight names, so a command using it has to declare all of them, as move-area does.
EditBoxes BoxesOf(const Params& p) {
  return {p.integer("y-start"),  p.integer("y-end"),  p.integer("x-start"),  p.integer("x-end"),
          p.integer("y2-start"), p.integer("y2-end"), p.integer("x2-start"), p.integer("x2-end")};
}

std::vector<ParamDecl> BoxParams(std::initializer_list<const char*> names) {
  // Built once and reused by each call. The scale entry has no default here because its text
  // depends on the locale; it is filled in on the copy below.
  static const std::vector<ParamDecl> all = {
      {"y-start", ParamKind::Integer, "0", "LED_YStart", "Y start", kPostRange},
      {"y-end", ParamKind::Integer, "480", "LED_yEnd", "Y end", kPostRange},
      {"x-start", ParamKind::Integer, "0", "LED_xstart", "X start", kPostRange},
      {"x-end", ParamKind::Integer, "15", "LED_xend", "X end", kPostRange},
      {"y2-start", ParamKind::Integer, "2397", "LED_YStart2", "Y2 start", kPostRange},
      {"y2-end", ParamKind::Integer, "2457", "LED_yEnd2", "Y2 end", kPostRange},
      {"x2-start", ParamKind::Integer, "3287", "LED_xstart2", "X2 start", kPostRange},
      {"x2-end", ParamKind::Integer, "3377", "LED_xend2", "X2 end", kPostRange},
      {"scale", ParamKind::Number, "", "LED_scale", "scale", ValueRange(0, 1)},
  };
  std::vector<ParamDecl> out;
  // The outer loop runs over the requested names, so the result follows the caller's order and not
  // the table's. A name that is not in the table adds nothing.
  for (const char* n : names)
    for (const auto& d : all)
      if (d.name == n) out.push_back(d);
  // Changes the copies in out, not the static table. Where the decimal separator is a comma, 0.925
  // becomes "0,925".
  for (auto& d : out)
    if (d.name == "scale") d.defaultValue = FormatGeneral(0.925, NumberFormat::FromUserLocale());
  return out;
}

// Runs an editing tool on the loaded grid, then redraws.
Operation EditingOp(std::string command, std::string handler, std::string caption, std::vector<ParamDecl> params,
                    std::function<void(Session&, const Params&, Feedback&)> tool, std::string description) {
  // The file description is left empty here; DescribeFiles in ViewerOperations supplies it by
  // command name, so a new editing command needs an entry there.
  return {std::move(command), std::move(handler), std::move(caption), kDirectXTab, kEditing, std::move(params),
          [tool = std::move(tool)](Session& s, const Params& p, Feedback& fb) {
            RequireMeshIdle(s);
            // The redraw below is reached only when the tool returns; if it throws, the viewer is
            // not asked to draw.
            tool(s, p, fb);
            s.viewer->render(s.mesh);
          },
          {}, std::move(description)};
}

std::vector<Operation> EditingOperations() {
  return {
      EditingOp("remove-lines", "BTN_removelinesClick", "Remove lines", BoxParams({"y-start", "y-end"}),
                [](Session& s, const Params& p, Feedback& fb) {
                  RemoveLines(s.mesh, p.integer("y-start"), p.integer("y-end"), fb);
                }, "remove a band of lines from the mesh in use"),
      EditingOp("remove-rows", "BTN_removerowsClick", "Remove rows", BoxParams({"x-start", "x-end"}),
                [](Session& s, const Params& p, Feedback& fb) {
                  RemoveRows(s.mesh, p.integer("x-start"), p.integer("x-end"), fb);
                }, "remove a band of rows from the mesh in use"),
      EditingOp("move-area", "BTN_moveareaClick", "Move area",
                BoxParams({"y-start", "y-end", "x-start", "x-end", "y2-start", "y2-end", "x2-start", "x2-end"}),
                [](Session& s, const Params& p, Feedback& fb) { MoveArea(s.mesh, BoxesOf(p), fb); },
                "move one box of the mesh in use onto another"),
      EditingOp("scale-rows", "BTN_scalerowsClick", "Scale rows", BoxParams({"scale"}),
                [](Session& s, const Params& p, Feedback& fb) {
                  // The number format goes along with the parsed factor, so that the tool can
                  // write numbers in the user's notation.
                  ScaleRows(s.mesh, p.number("scale"), s.numberFormat, fb);
                }, "scale rows of the mesh in use"),
      EditingOp("scale-lines", "BTN_scaleClick", "Scale lines", BoxParams({"scale"}),
                [](Session& s, const Params& p, Feedback& fb) {
                  ScaleLines(s.mesh, p.number("scale"), s.numberFormat, fb);
                }, "scale lines of the mesh in use"),
      EditingOp("scale-lines-from-xy", "BTN_scalelinesfromxyClick", "Scale lines from x,y on", BoxParams({"scale"}),
                [](Session& s, const Params& p, Feedback& fb) {
                  ScaleLinesFromXY(s.mesh, p.number("scale"), s.numberFormat, fb);
                }, "scale the lines of the mesh in use from a fixed corner on"),
      EditingOp("move-japan", "BTN_japanClick", "Move Japan", {},
                [](Session& s, const Params&, Feedback& fb) { MoveArea(s.mesh, kMoveJapanPreset, fb); },
                "move the preset Japan area of the mesh in use"),
  };
}

}  // namespace

std::vector<Operation> ViewerOperations() {
  std::vector<Operation> ops = {
      {"initialize", "BTN_InitializeClick", "Initialize", kDirectXTab, "", {},
       [](Session& s, const Params&, Feedback&) { s.view.initialized = true; },
       "reads and writes no file: starts the viewer", "start the viewer"},
      {"flip", "BTN_DxDrawUpdateClick", "Flip", kDirectXTab, "", ViewParams(),
       [](Session& s, const Params& p, Feedback&) {
         // Has to come before the drawing, because render is given only the mesh and no options.
         ApplyViewParams(s, p);
         s.viewer->render(s.mesh);
       },
       "reads and writes no file: draws the mesh in memory in the viewer", "draw the mesh in use in the viewer"},
      {"save-image", "BTN_SaveImageClick", "Save image", kDirectXTab, "",
       {{"overlay", ParamKind::Flag, "false", "CB_overlay", "coast posts of the overlay in white"},
        {"srtm-area", ParamKind::Flag, "false", "CHB_srtmarea", "leave the coast overlay out"}},
       [](Session& s, const Params& p, Feedback& fb) {
         RequireMeshIdle(s);
         // Checked before the two flags are stored, so a refused command leaves the view state as
         // it was.
         RequireGrid(s);
         s.view.overlay = p.flag("overlay");
         s.view.srtmArea = p.flag("srtm-area");
         const Palette palette = SessionPalette(s);
         // Elevations are coloured between the mesh's lowest and highest values, so those two
         // fields have to be up to date with the grid.
         DrawSrtmImage(s.mesh.grid, s.mesh.GridWidth, s.mesh.GridHeight, SrtmImageForm::Area, s.view,
                       {palette, s.mesh.LowestElevation, s.mesh.HighestElevation},
                       s.paths.native(s.paths.ExeDir + kAreaImageName), fb);
       }, {}, "save the mesh as a raw picture, 3 bytes a post"},
      {"load-grid", "BTN_gridClick", "Load grid", kDirectXTab, "",
       {{"file", ParamKind::Path, "grid.txt", "", "the text table to write (the default below the program folder)"}},
       [](Session& s, const Params& p, Feedback& fb) {
         RequireMeshIdle(s);
         // Despite its name the command writes the grid out and reads nothing in, so a grid has to
         // be loaded already.
         RequireGrid(s);
         WriteGridTable(s.mesh, ParamPath(s.paths, p, "file"), fb);
       }, {}, "write the grid in use as a text table"},
      {"render-view", "RenderView", "Render view to PNG", kDirectXTab, "",
       ViewParams({{"offset-x", ParamKind::Integer, "", "", "ViewOffsetX (default: as it stands)", kOffsets},
                   {"offset-y", ParamKind::Integer, "", "", "ViewOffsetY (default: as it stands)", kOffsets},
                   {"file", ParamKind::Path, "view.png", "", "the PNG picture to write (the default below the program folder)"}}),
       RenderToPng, {}, "write what the viewer shows as a PNG picture"},
      {"scroll-view", "DXTimerTimer", "Navigation ticks", kDirectXTab, "Navigation",
       {ChoiceParam("panel", "right", "", "the panel held",
                    {"up", "down", "left", "right", "center-up", "center-down", "center-left", "center-right"}),
        {"ticks", ParamKind::Integer, "1", "", "timer ticks while it is held", ValueRange(0, 100000)},
        {"step", ParamKind::Integer, "1000", "LED_step", "step per tick", ValueRange(-100000, 100000)}},
       ScrollView,
       "reads and writes no file: moves the view or the theater centre",
       "move the view or the theater centre as holding a panel would"},
      {"open-l2", "LBL_open_L2Click", "Open .L2", kLevelTab, "", {LevelFileParam("L2")},
       [](Session& s, const Params& p, Feedback& fb) {
         LoadL2File(LevelFile(s, p, "L2 file|*.L2", fb), s.mesh, SessionPalette(s), *s.viewer, fb);
       }, {}, "draw a level-2 file as a picture beside it"},
      {"open-l1", "BTN_open_L1Click", "Open .L1", kLevelTab, "", {LevelFileParam("L1")},
       [](Session& s, const Params& p, Feedback& fb) {
         // Comes before the file is chosen, so the dialog does not open when the mesh cannot be
         // replaced.
         RequireMeshIdle(s);
         LoadL1File(LevelFile(s, p, "L1 file|*.L1", fb), s.mesh, s.view, *s.viewer, fb);
       }, {}, "load a level-1 file into the grid in use"},
      {"open-l0", "BTN_open_L0Click", "Open .L0", kLevelTab, "", {LevelFileParam("L0")},
       [](Session& s, const Params& p, Feedback& fb) {
         LoadL0File(LevelFile(s, p, "L0 file|*.L0", fb), s.mesh, s.view, SessionPalette(s),
                    s.paths.native(s.paths.ExeDir + kLevelImageName), fb);
       }, {}, "read a level-0 file and write it as a raw picture"},
  };
  // Added before DescribeFiles runs, since seven of its entries belong to editing commands.
  for (auto& op : EditingOperations()) ops.push_back(std::move(op));
  // The initialize, flip and scroll-view commands are not listed because they carry their text in
  // their own entries.
  DescribeFiles(ops, {
      {"move-area", "reads and writes no file: works on the mesh in memory"},
      {"move-japan", "reads and writes no file: works on the mesh in memory"},
      {"remove-lines", "reads and writes no file: works on the mesh in memory"},
      {"remove-rows", "reads and writes no file: works on the mesh in memory"},
      {"scale-lines", "reads and writes no file: works on the mesh in memory"},
      {"scale-lines-from-xy", "reads and writes no file: works on the mesh in memory"},
      {"scale-rows", "reads and writes no file: works on the mesh in memory"},
      {"save-image", "writes ExeDir + \"xSrtmAreaImage.raw\" (3 bytes a post, no header, the last grid row first)"},
      {"load-grid", "writes the grid in use as a text table, one line per grid row, cells apart by tabs"},
      {"render-view", "writes the 945 x 1105 frame of the viewer as a PNG picture"},
      {"open-l2", "reads the L2 file and its offset file; writes the picture beside it (THEATER.L2 gives THEATER.jpg)"},
      {"open-l1", "reads the L1 file and its offset file into the grid in use"},
      {"open-l0", "reads the L0 file and its offset file; writes ExeDir + \"LxImage.raw\""},
  });
  return ops;
}

}  // namespace tessaret
