// Workbench operations of this subsystem: a theater built from world data
// in one resumable command, from a recipe.
#include <filesystem>

#include "core/errors.h"
#include "state/session.h"
#include "theater/theater_build.h"
#include "workbench/operation_table.h"
#include "worlddata/theater_recipe.h"

namespace tessaret {

namespace {

namespace fs = std::filesystem;

// The program itself: the machines of sshlogin= run it as tile workers.
fs::path ThisProgram() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path("tessaret-workbench") : self;
}

void BuildTheaterOp(Session& s, const Params& p, Feedback& fb) {
  if (p.text("recipe").empty()) throw UsageError("give --recipe=FILE (the README's \"Building a theater from world data\" shows one)");
  const TheaterRecipe recipe = ReadTheaterRecipe(s.paths.native(p.text("recipe")));
  if (p.flag("status")) {
    for (const std::string& line : TheaterBuildStatus(recipe)) fb.log(line);
    return;
  }
  TheaterBuildOptions o;
  o.workbench = ThisProgram();
  BuildTheater(recipe, o, fb);
}

}  // namespace

std::vector<Operation> TheaterOperations() {
  return {
      {"build-theater", "BuildTheater", "Build theater", "World SRTM Editor", "Theater from world data",
       {{"recipe", ParamKind::Path, "", "", "the recipe (an ini file: [theater], [sources], [build], [output])"},
        {"status", ParamKind::Flag, "false", "", "print each step (done, or to do and why) and build nothing"}},
       BuildTheaterOp,
       "reads the recipe's tiles and shorelines; keeps its results and their record in the recipe's work folder; "
       "writes the installer folder's terrain\\terrain.dat and theater\\theater.250",
       "build a theater's terrain from world data with a recipe"},
  };
}

}  // namespace tessaret
