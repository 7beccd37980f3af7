// The game's class data in comma-separated form, as the city and forest
// builders extend it: objective classes (OCD list), features (FED list),
// the class table (CT list) and the objective list of the TacEdit editor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/paths.h"

namespace tessaret {

// The source and output names of one builder's lists, below
// ExeDir + "objectives\".
struct ClassListFiles {
  std::string ocdSource, fedSource, ctSource;
  std::string ocdOutput, fedOutput, ctOutput, tacEditOutput;
};
ClassListFiles CityListFiles();      // "Build cities"
ClassListFiles CityTreeListFiles();  // "Build cities TREE"
ClassListFiles ForestListFiles();    // "Build forests"

// What tells city and forest class lines apart.
enum class ObjectiveFamily { City, Forest };

struct ClassDataLists {
  std::vector<std::string> ocd, fed, ct, tacEdit;

  // The index a line gets when it is added now: the line count minus one
  // (the first line of each source is its header).
  int nextOcd() const { return static_cast<int>(ocd.size()) - 1; }
  int nextFed() const { return static_cast<int>(fed.size()) - 1; }
  int nextCt() const { return static_cast<int>(ct.size()) - 1; }
};

// The three source lists and a new TacEdit list with its two header lines.
// FileError naming the list that cannot be read.
ClassDataLists LoadClassDataLists(const Paths& paths, const ClassListFiles& files);
// Saves the four lists under their output names, each written whole.
void SaveClassDataLists(const Paths& paths, const ClassListFiles& files, const ClassDataLists& lists);

// The line forms. Floats are the 32-bit values in the general format, with
// a point as decimal separator (the lists are comma-separated).
std::string OcdLine(int ocdIndex, int ctIndex, const std::string& name, uint8_t featureCount, int firstFeature,
                    ObjectiveFamily family);
std::string CtLine(int ctIndex, int ocdIndex, ObjectiveFamily family);
// A city feature: its feature CT index and class bytes 3 and 4.
std::string CityFedLine(int fedIndex, int featureCt, int classByte3, int classByte4, float x, float y, float z,
                        int facing);
// A forest tree.
std::string ForestFedLine(int fedIndex, float x, float y, float z, int facing);
// name, id, CT index + 100, x, y, then the family's fixed fields.
std::string TacEditLine(const std::string& name, int id, int ctIndex, int x, int y, ObjectiveFamily family);

}  // namespace tessaret
