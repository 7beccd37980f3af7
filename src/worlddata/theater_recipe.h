// The recipe of a theater built from world data: an ini file naming the
// projection centre, the theater's size, the sources, the build folder and
// the installer folder. Everything is checked before any work starts, and a
// refusal names the file and the line.
#pragma once

#include <filesystem>
#include <string>

#include "srtm/resampling.h"
#include "srtm/tile_area.h"

namespace tessaret {

struct TheaterRecipe {
  std::filesystem::path file;  // the recipe itself
  int centreLon = 0, centreLat = 0;  // whole degrees
  int size = 4096;                   // posts per side: 4096 or 8192
  std::filesystem::path tiles;       // SRTM-3 or SRTM-1 tiles, any layout below it
  std::filesystem::path shorelines;  // a GSHHS file, or a vector file GDAL reads
  std::string levelField;            // the level field of such a vector file
  std::filesystem::path dem;         // optional raster imported into tiles first
  std::filesystem::path work;        // results and their record
  Resampling resampling = Resampling::Nearest;
  int jobs = 0;                      // tile jobs per machine; 0: one per core
  std::string sshlogin;              // GNU parallel's --sshlogin for the tile steps
  std::filesystem::path installer;   // receives terrain/terrain.dat and theater/theater.250
};

// Reads and checks a recipe: unknown sections and keys, values that are no
// number or out of range, required keys left out, sources and the installer
// folder that do not exist, and a theater whose square runs across the 180
// degree meridian or over a pole are refused with a UsageError naming the
// file and the line. Relative paths are taken from the recipe's folder; the
// work folder defaults to NAME-work beside the recipe NAME.ini.
TheaterRecipe ReadTheaterRecipe(const std::filesystem::path& file);
TheaterRecipe ParseTheaterRecipe(const std::string& text, const std::filesystem::path& file);

// The whole-degree tiles that the theater's square of `size` posts 250 m
// apart, centred on the projection centre, touches (with one post to spare
// on every side). UsageError when the square runs across 180 degrees or
// holds a pole.
AreaBox TheaterTileCover(int centreLon, int centreLat, int size);

}  // namespace tessaret
