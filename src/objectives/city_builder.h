// The city builder: every level-2 city tile not covered by an existing
// objective becomes a one-post city objective, written as lines of the
// class-data lists and of the TacEdit list.
#pragma once

#include <string>

#include "core/feedback.h"
#include "objectives/builder_theater.h"
#include "objectives/builder_tiles.h"
#include "objectives/class_data_lists.h"

namespace tessaret {

enum class CityRun { Cities, Tree };  // "Build cities", "Build cities TREE"
enum class CityKind { Suburb, Variety };

inline constexpr std::size_t kCityPoolLimit = 2500;
inline constexpr std::size_t kTreePoolLimit = 450;

// One run of the builder; the lists are saved only when it completes.
void BuildCities(BuilderSession& s, CityRun run, Feedback& fb);

// Marks of steps 4 to 7 on a city grid that carries the objective tiles:
// city, surround and suburb tiles, varieties drawn from `random`, suburbs
// back to city tiles.
void MarkCityTiles(const TileKinds& kinds, const TTextureGrid& textures, TCityGrid& city, Random& random,
                   Feedback& fb);

// Everything a run adds objective by objective.
struct CityObjectiveWriter {
  CityRun run;
  const TileKinds& kinds;
  const TTextureGrid& textures;
  Random& random;
  ObjectivePools& pools;  // the run's working copy
  ClassDataLists& lists;
  int id;                 // objective id counter

  // "city_" + x + "_" + (1023 - y): class lines while the kind's pool is
  // below its limit, else a random earlier entry; then the TacEdit line.
  void CreateCityObjective(int x, int y, CityKind kind, Feedback& fb);
  // The one feature of post (x, y) of the objective at (x0, y0); returns
  // the number of FED lines added.
  int AddObjectiveFeatures(int x0, int y0, int x, int y, CityKind kind, Feedback& fb);
};

// The name of the city objective at post (x, y).
std::string CityObjectiveName(int x, int y);

}  // namespace tessaret
