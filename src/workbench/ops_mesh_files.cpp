// Workbench operations of this subsystem: the 250 m mesh files and the
// texture lists.
#include "workbench/operation_table.h"
#include "state/session.h"
#include "core/errors.h"
#include "terrain_files/level0_overlay.h"
#include "terrain_files/mesh_files.h"
#include "terrain_files/texture_list.h"
#include "workbench/file_param.h"

namespace tessaret {

namespace {

namespace fs = std::filesystem;

// Saves, loads and flips the mesh in use, and handles the texture lists that go with it. The
// handlers are thin: they turn parameters into a selection size or load options and call the file
// routines with the session's mesh, paths and viewer. Loads replace the mesh in the session, which
// later saves then write out. The mesh commands are built by MeshOp without their file
// descriptions; these are kept in a separate list and joined by command name at the end.
const ParamDecl kSize128{"size-128", ParamKind::Flag, "false", "CB_128",
                         "selection size 8192 (\"128\" box checked), else 4096"};
const ParamDecl kUpsideDown{"upside-down", ParamKind::Flag, "false", "CB_upsidedown",
                            "turn the loaded rows upside down and write the mirror export NAME.SRTM"};
// With the default the export is N40.SRTM in the program folder.
const ParamDecl kName{"name", ParamKind::Text, "N40", "ED_name", "name of the mirror export in the program folder"};
// These four declarations are shared, so a change of name or default reaches each command that
// lists them. The names are also the keys used in Selection, LoadOptions and the handlers.
const ParamDecl kOverlay{"overlay", ParamKind::Flag, "false", "CB_overlay",
                         "first build the coast overlay from the theater's THEATER.L0 and THEATER.O0"};

// Turns the checkbox into posts per side, so that save and load with the same flag agree on the
// size and the file name.
int Selection(const Params& p) { return SelectionSize(p.flag("size-128")); }
// Filled by position: the flip flag first, then the export name. The name is passed even when the
// flag is false.
MeshLoadOptions LoadOptions(const Params& p) { return {p.flag("upside-down"), p.text("name")}; }

void LoadProjectedOp(Session& s, const Params& p, Feedback& fb) {
  const bool overlay = p.flag("overlay");
  // Set on every load, also to false, so a load without --overlay switches off the overlay of an
  // earlier one. The old OverlayGrid is not cleared here.
  s.view.overlay = overlay;
  // Captures by reference, so it may be called only while this function runs. It is passed on
  // instead of being called here, which leaves the moment of the build to LoadProjected.
  const auto buildOverlay = [&] {
    s.view.OverlayGrid = BuildOverlayFromLevel0(s.paths.native(s.paths.TerrainDir + "THEATER.L0"),
                                                s.paths.native(s.paths.TerrainDir + "THEATER.O0"), Selection(p),
                                                OverlayLayout::GridOrder, fb);
  };
  // The explicit std::function is needed because a lambda and nullptr have no common type for the
  // two branches. An empty function tells LoadProjected that there is no overlay to build.
  LoadProjected(s.mesh, LoadOptions(p), s.paths, *s.viewer, fb, overlay ? std::function<void()>(buildOverlay) : nullptr);
}

void UpsideDownOp(Session& s, const Params& p, Feedback& fb) {
  // Loads bring their own data, but this step works on what is already there, so an empty grid is
  // refused before anything is written.
  if (s.mesh.grid.empty()) throw UsageError("no mesh is loaded; load or make one first");
  // The flag is fixed to true because running the command is itself the request to flip. Running
  // it twice turns the rows over twice.
  UpsideDownStep(s.mesh, s.mesh.GridWidth, s.mesh.GridHeight, {true, p.text("name")}, s.paths, fb);
  // UpsideDownStep is not given the viewer, so the new picture has to be drawn here.
  s.viewer->render(s.mesh);
}

void CheckL2TexturesOp(Session& s, const Params& p, Feedback& fb) {
  // Takes the option if given and otherwise asks, starting in the program folder. The option name,
  // dialog title and filter are all that differ between the three files.
  const auto choose = [&](const std::string& name, const std::string& title, const std::string& filter) {
    return FileParamOrDialogPath(s.paths, p, name, {title, filter, s.paths.ExeDir}, fb);
  };
  // The files are asked for in this order, and all three are settled before the check reads any of
  // them.
  const auto level = choose("level", "Select THEATER.L2...", "L2 file|*.L2");
  const auto offsets = choose("offsets", "Select THEATER.O2...", "O2 file|*.O2");
  const auto text = choose("texture-text", "Select text version of texture.bin", "");
  CheckL2TextureBin(level, offsets, text, s.terrainTypes, s.mesh, fb);
}

void TextureBinToTextOp(Session& s, const Params& p, Feedback& fb) {
  // Both parameters have defaults, so no dialog is needed. The defaults are relative and are
  // placed below the program folder, unlike a relative path that the user types.
  const fs::path bin = ParamPath(s.paths, p, "bin"), text = ParamPath(s.paths, p, "text");
  // The text takes the session's number format, so its decimal sign can differ between sessions.
  TextureBinToText(bin, text, s.numberFormat);
  fb.log("texture.bin written as text to " + text.string());
}

void LoadTextureListOp(Session& s, const Params& p, Feedback& fb) {
  // Stores the list in the session's terrainTypes, the same object the texture check and the city
  // and forest builders receive. Loading another list therefore affects later commands of the
  // session.
  LoadTextureList(s.terrainTypes, ParamPath(s.paths, p, "list"), fb);
}

// Fills in the tab and group that the mesh commands have in common. The file description is left
// empty here, and DescribeFiles supplies it later.
Operation MeshOp(std::string command, std::string handler, std::string caption, std::vector<ParamDecl> params,
                 std::function<void(Session&, const Params&, Feedback&)> run, std::string description) {
  // The fields are set by position: the empty braces stand between the handler and the
  // description, and leaving them out would shift the description into the place of the file text.
  return {std::move(command), std::move(handler), std::move(caption), "DirectX", "Theater Creation",
          std::move(params), std::move(run), {}, std::move(description)};
}

// What each mesh command reads and writes, by default path, for --help.
std::vector<std::pair<std::string, std::string>> MeshFiles() {
  // The first text of each pair must equal a command built with MeshOp. Each of those commands has
  // an entry here, and a new one needs its own. The other three operations carry their file text
  // in the table.
  const std::string mirror = "; with --upside-down also writes the mirror export ExeDir + NAME + \".SRTM\"";
  const std::string theater250 = "ExeDir + \"theater\\theater.250\"";
  return {
      {"save-250m", "writes the mesh in use to " + theater250},
      {"save-terrain-dat", "writes the mesh in use, in feet and without a header, to ExeDir + \"theater\\terrain.dat\""},
      {"save-installer-terrain", "writes the mesh in use, in feet, to ExeDir + \"terrain\\terrain.dat\", the file the "
                                 "installer merges into the theater"},
      {"load-projected", "reads " + theater250 + "; with --overlay also TerrainDir + \"THEATER.L0\" and "
                         "TerrainDir + \"THEATER.O0\"" + mirror},
      {"load-250m", "reads " + theater250 + mirror},
      {"save-selection", "writes ExeDir + \"theater\\selection64.250\" (with --size-128: "
                         "ExeDir + \"theater\\selection128.250\")"},
      {"load-selection", "reads ExeDir + \"theater\\selection64.250\" (with --size-128: "
                         "ExeDir + \"theater\\selection128.250\")" + mirror},
      {"save-for-interpolation", "writes ExeDir + \"theater\\interpolateme64.bin\" and ExeDir + "
                                 "\"theater\\interpolateme64.hdr\" (with --size-128: interpolateme128)"},
      {"load-interpolated", "reads ExeDir + \"theater\\interpolated64.bin\" (with --size-128: "
                            "ExeDir + \"theater\\interpolated128.bin\")"},
      {"upside-down", "turns the mesh in use upside down and writes the mirror export ExeDir + NAME + \".SRTM\""},
  };
}

// Not complete on its own: the entries made by MeshOp still lack their file text when this
// returns.
std::vector<Operation> MeshFilesOperationList() {
  // Appended to the help of each path parameter here, because defaults and typed paths start from
  // different folders.
  const std::string relative =
      " (the default is below the program folder; a relative path given is from the current folder)";
  return {
      MeshOp("save-250m", "BTN_Save250mClick", "Save 250m", {},
             [](Session& s, const Params&, Feedback& fb) { Save250m(s.mesh, s.paths, fb); },
             "save the mesh in use as the theater's 250 m mesh"),
      MeshOp("save-terrain-dat", "BTN_savenosizeClick", "Save terrain.dat", {},
             [](Session& s, const Params&, Feedback& fb) { SaveTerrainDat(s.mesh, s.paths, fb); },
             "save the mesh in use in feet, without a header, as terrain.dat"),
      MeshOp("save-installer-terrain", "SaveInstallerTerrain", "Save installer terrain.dat", {},
             [](Session& s, const Params&, Feedback& fb) { SaveInstallerTerrain(s.mesh, s.paths, fb); },
             "save the mesh in use as the terrain the installer merges"),
      MeshOp("load-projected", "BTN_load250Click", "Load projected", {kOverlay, kSize128, kUpsideDown, kName},
             LoadProjectedOp, "load the theater's 250 m mesh, with the coast overlay if asked"),
      MeshOp("load-250m", "Button8Click", "Load 250m", {kUpsideDown, kName},
             [](Session& s, const Params& p, Feedback& fb) {
               // Shares its file with load-projected but has no overlay step and leaves the
               // overlay switch as it was.
               LoadMesh250(s.mesh, LoadOptions(p), s.paths, *s.viewer, fb);
             }, "load the theater's 250 m mesh as the mesh in use"),
      MeshOp("save-selection", "Button4Click", "Save selection", {kSize128},
             [](Session& s, const Params& p, Feedback& fb) { SaveSelection(s.mesh, Selection(p), s.paths, fb); },
             "save the mesh's selection as selection64.250 or selection128.250"),
      MeshOp("load-selection", "BTN_loadprojectedClick", "Load selection", {kSize128, kUpsideDown, kName},
             [](Session& s, const Params& p, Feedback& fb) {
               // The size picks the file, so --size-128 must match the save: a selection saved
               // without it is in selection64.250, and a load with it looks for selection128.250.
               LoadSelection(s.mesh, Selection(p), LoadOptions(p), s.paths, *s.viewer, fb);
             }, "load selection64.250 or selection128.250 as the mesh in use"),
      MeshOp("save-for-interpolation", "BTN_interpolationsaveClick", "Save for interpolation", {kSize128},
             [](Session& s, const Params& p, Feedback& fb) {
               // One half of a round trip. This writes interpolateme64.bin, while
               // load-interpolated reads interpolated64.bin, so another program has to make the
               // second file from the first in between.
               SaveForInterpolation(s.mesh, Selection(p), s.paths, fb);
             }, "save the mesh as interpolateme64.bin and .hdr to be interpolated"),
      MeshOp("load-interpolated", "BTN_interpolationloadClick", "Load interpolated", {kSize128},
             [](Session& s, const Params& p, Feedback& fb) {
               // Takes no load options, so unlike the other loads it offers no flip and no mirror
               // export.
               LoadInterpolated(s.mesh, Selection(p), s.paths, *s.viewer, fb);
             }, "load the interpolated mesh back from interpolated64.bin"),
      MeshOp("upside-down", "UpsideDownStep", "upside down", {kName}, UpsideDownOp,
             "turn the mesh upside down and write its mirror export"),
      {"check-l2-textures", "btnL2TextureBinCheckClick", "Do it!", "Lx Visualization",
       "Check L2 for unused textures in texture.bin",
       {{"level", ParamKind::Path, "", "", "the THEATER.L2 to check (asked for when not given)" + relative},
        {"offsets", ParamKind::Path, "", "", "its THEATER.O2 (asked for when not given)" + relative},
        {"texture-text", ParamKind::Path, "", "", "text version of texture.bin (asked for when not given)" + relative}},
       CheckL2TexturesOp,
       "reads --level, --offsets and --texture-text; writes nothing (the unused textures are logged)",
       "log the textures of texture.bin that level 2 never uses"},
      {"texture-bin-to-text", "TextureBinToText", "texture.bin to text", "Lx Visualization", "",
       {{"bin", ParamKind::Path, "objectives\\texture.bin", "", "the tile-set file" + relative},
        {"text", ParamKind::Path, "objectives\\texture.txt", "", "the text form to write" + relative}},
       TextureBinToTextOp,
       "reads --bin; writes --text", "write a texture.bin as readable text"},
      {"load-texture-list", "BTN_texturebinClick", "load texture.bin", "Lx Visualization", "",
       {{"list", ParamKind::Path, "terrain\\korea.bid", "", "texture list in the text form" + relative}},
       LoadTextureListOp,
       "reads --list; writes nothing (the list is kept for the session)",
       "load a texture list for the rest of the session"},
  };
}

}  // namespace

// The descriptions can be added only after the list exists, since DescribeFiles changes its
// entries in place.
std::vector<Operation> MeshFilesOperations() {
  std::vector<Operation> all = MeshFilesOperationList();
  DescribeFiles(all, MeshFiles());
  return all;
}

}  // namespace tessaret
