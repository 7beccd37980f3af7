// A small installation for the builders, made in the test: the theater's
// level and offset files with level-2 texture ids set post by post, the
// tile list "korea.bid", the game's object files, the objective files and
// the source class-data lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/grids.h"
#include "core/mesh_state.h"
#include "core/paths.h"
#include "core/random.h"
#include "core/recording_feedback.h"
#include "core/view_state.h"
#include "core/viewer_hooks.h"
#include "fixtures/temp_dir.h"
#include "objectives/builder_theater.h"
#include "objectives/class_files.h"

namespace tessaret::testing {

// Texture ids of the fixture's tile list.
enum FixtureTile : uint32_t {
  kGrass = 0,      // HGRAS001: no list
  kCity83A = 1,    // HCITY83A: city list only
  kCity801 = 2,    // HCITY801: surround list only
  kCityE81 = 3,    // HCITYE81: both lists
  kBase = 4,       // HBASE123: surround by its terrain type
  kForest204 = 5,  // HFORR204: forest list
  kForest28E = 6,  // HFORR28E: forest list
  kTileCount = 7,  // ids from here on do not exist
};

class BuilderTheater {
 public:
  BuilderTheater();

  // Level-2 texture id of post [x][y] (grid order); written by write().
  TTextureGrid textures;
  ClassFiles gameClasses;  // FALCON4TREE.OCD and .FED
  std::vector<std::vector<uint8_t>> locations, regions;  // of-objectives.xy / .regions records
  // Writes every file; the source lists get a header and `sourceLines` lines.
  void write(int sourceLines = 2);

  Paths paths;
  MeshState mesh;
  TerrainTypes terrainTypes;
  ViewState view;
  ViewerHooks viewer;
  Random random;
  ObjectivePools pools;
  RecordingFeedback fb;
  BuilderSession session() { return {paths, mesh, terrainTypes, view, viewer, random, pools}; }

  std::filesystem::path objectivesFile(const std::string& name) const;
  std::vector<std::string> lines(const std::string& objectivesName) const;
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
};

}  // namespace tessaret::testing
