// Workbench operations of this subsystem: the HiTiles installation of the
// Korea theater, the file scrambler and the demo installation.
#include "demo/demo_installation.h"
#include "installer/external_tools.h"
#include "workbench/operation_table.h"
#include "installer/scrambler.h"
#include "state/session.h"
#include "terrain_files/theater_size.h"

namespace tessaret {

namespace {

// Declares the commands that install the HiTiles, scramble and unscramble files and make a demo
// installation. Each table entry leads to a small handler that passes its parameters to the
// function doing the work. Encode and decode take a file from the command line or fall back to the
// dialog version of the same task. The casts for the demo's seed and size rely on the ranges
// declared in the table, which admit no negative number.
void MakeDemo(Session&, const Params& p, Feedback& fb) {
  DemoOptions options;
  options.dir = p.text("dir");
  // The declared range is 0 to INT32_MAX, so the cast to unsigned keeps the value as it is.
  options.seed = static_cast<uint32_t>(p.integer("seed"));
  options.size = static_cast<uint32_t>(p.integer("size"));
  MakeDemoInstallation(options, fb);
}

// --file stands for the open dialog; without it the dialog is shown.
void Encode(Session& s, const Params& p, Feedback& fb) {
  // Asks whether the parameter was given, not whether its text is empty; only a command without it
  // reaches the dialog.
  if (p.given("file")) EncodeFileTo(s.paths.native(p.text("file")), fb);
  else BTN_encodeClick(s, fb);
}

// Mirrors Encode: a given file goes through native() to DecodeFileTo, and otherwise the button's
// handler runs with the whole session.
void Decode(Session& s, const Params& p, Feedback& fb) {
  if (p.given("file")) DecodeFileTo(s.paths.native(p.text("file")), fb);
  else BTN_DecodeClick(s, fb);
}

}  // namespace

// Encode and decode both name OpenDialog_Encode as their control, so the two share one dialog.
// Demo sizes are limited to steps of kTheaterGranule, from one granule up to the standard theater
// size.
std::vector<Operation> ToolsOperations() {
  return {
      {"hitiles", "BTN_HiTilesClick", "HiTiles", "Lx Visualization", "",
       {},
       [](Session& s, const Params&, Feedback& fb) { InstallHiTiles(s, fb); },
       "reads the HiTiles folder (HiTiles.zip) and ExeDir + \"terrain\\\" (fartiles.palx, TEXTURE.BINx, "
       "THEATERH.L2x); writes F4Dir + \"\\terrdata\\korea\\texture\\\" (texture.zip, fartiles.pal, "
       "TEXTURE.BIN) and TerrainDir + \"THEATER.L2\"",
       "install the high-resolution tiles and their textures into the game"},
      {"encode", "BTN_encodeClick", "Encode File", "Lx Visualization", "",
       {{"file", ParamKind::Path, "", "OpenDialog_Encode", "the file to scramble; the output is its name + \"x\""}},
       Encode,
       "reads --file; writes its name + \"x\" beside it",
       "scramble a file, writing a copy named with a trailing \"x\""},
      {"decode", "BTN_DecodeClick", "Decode File", "Lx Visualization", "",
       {{"file", ParamKind::Path, "", "OpenDialog_Encode",
         "the scrambled file (name ending in \"x\"); the output is its name without the \"x\""}},
       Decode,
       "reads --file; writes its name without the \"x\" beside it",
       "unscramble a file, writing it without its trailing \"x\""},
      {"make-demo", "MakeDemoInstallation", "Make demo installation", "Tools", "Demo",
       {{"dir", ParamKind::Path, "", "", "folder of the demo installation (new, empty or an earlier demo)"},
        {"seed", ParamKind::Integer, "1", "", "seed of the synthetic terrain and objectives", {0, INT32_MAX}},
        {"size", ParamKind::Integer, "4096", "", "posts per side of level 0", {kTheaterGranule, kStandardTheaterSize, kTheaterGranule}}},
       MakeDemo,
       "writes the demo installation into --dir: a Wine prefix with the game's theater and an installer "
       "folder", "make a demo installation to try the programs on"},
  };
}

}  // namespace tessaret
