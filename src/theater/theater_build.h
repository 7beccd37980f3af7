// A theater from world data in one resumable build: the tiles that the
// theater's square covers are repaired against the shorelines with the
// two-pass world batch, projected, cut to the square, their remaining voids
// filled, and written as the installer's terrain.dat and theater.250, a
// PNG preview and a GeoTIFF. Every step's results are kept in the work
// folder with a record of their inputs; a step runs only when they changed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "worlddata/theater_recipe.h"

namespace tessaret {

struct TheaterBuildOptions {
  // The workbench program the machines of `sshlogin` run as tile workers.
  std::filesystem::path workbench;
};

struct TheaterBuildSummary {
  int coverTiles = 0, tilesFound = 0, tilesMissing = 0;
  int lakeJobs = 0, fixJobs = 0;  // tiles whose step ran
  int lakesLevelled = 0;          // lakes of the theater's tiles with a merged elevation
  int64_t voidsFilled = 0;        // voids of the square filled after the projection
  bool theaterMade = false;       // the theater step ran
  std::vector<std::pair<std::string, double>> seconds;  // time per step
};

// Runs the build; logs each step's progress and a summary.
TheaterBuildSummary BuildTheater(const TheaterRecipe& recipe, const TheaterBuildOptions& options, Feedback& fb);

// Each step of the build, one line each: "done", or "to do" with why;
// nothing is built.
std::vector<std::string> TheaterBuildStatus(const TheaterRecipe& recipe);

// The record of the build's own steps in the work folder.
std::filesystem::path TheaterRecordPath(const TheaterRecipe& recipe);

}  // namespace tessaret
