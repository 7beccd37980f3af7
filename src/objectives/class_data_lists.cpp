/*
 * Reads, extends and writes the class data as plain text lines. A builder picks a set of file
 * names, loads the lists, appends lines made by the functions below and saves the lot. Input comes
 * from the source files and not from earlier output, so a new run starts from the same base. Lines
 * link to each other by index, which the caller has to take from the lists before appending.
 */
#include "objectives/class_data_lists.h"

#include "core/file_io.h"
#include "core/numbers.h"

namespace tessaret {

namespace {

constexpr const char* kFolder = "objectives\\";

// The separator is fixed to a point because a decimal comma would split the number into two
// fields.
std::string F(float v) { return FormatGeneral(static_cast<double>(v), NumberFormat{'.'}); }
std::string I(int64_t v) { return IntToStr(v); }

std::vector<std::string> LoadList(const Paths& paths, const std::string& name) {
  return ReadLines(paths.native(paths.ExeDir + kFolder + name));
}

// Starts with a comma, so the callers must end their part without one.
std::string FedTail(float x, float y, float z, int facing) {
  return ",255,0,0,0,0," + F(x) + "," + F(y) + "," + F(z) + "," + I(facing) + ",";
}

}  // namespace

ClassListFiles CityListFiles() {
  return {"Falcon4_OCD_src.csv", "Falcon4_FED_src.csv", "Falcon4_CT_src.csv", "Falcon4_OCD.csv",
          "Falcon4_FED.csv",     "Falcon4_CT.csv",      "tacedit_cities.csv"};
}
// The CT source is the one the plain city run reads; the output has its own name.
ClassListFiles CityTreeListFiles() {
  return {"Falcon4TREE_OCD_src.csv", "Falcon4TREE_FED_src.csv", "Falcon4_CT_src.csv", "Falcon4TREE_OCD.csv",
          "Falcon4TREE_FED.csv",     "Falcon4TREE_CT.csv",      "taceditTREE_cities.csv"};
}
// Shares the three sources and the three class outputs with the city run; the TacEdit file alone
// differs.
ClassListFiles ForestListFiles() {
  ClassListFiles f = CityListFiles();
  f.tacEditOutput = "tacedit_forests.csv";
  return f;
}

ClassDataLists LoadClassDataLists(const Paths& paths, const ClassListFiles& files) {
  ClassDataLists lists;
  // Two heading lines, where the index functions of the other lists allow for one.
  lists.tacEdit = {"2.0 Objective Generate", "name, id, objid, x, y, z, owner, campid, parent, priority, fowner"};
  lists.ocd = LoadList(paths, files.ocdSource);
  lists.fed = LoadList(paths, files.fedSource);
  lists.ct = LoadList(paths, files.ctSource);
  return lists;
}

void SaveClassDataLists(const Paths& paths, const ClassListFiles& files, const ClassDataLists& lists) {
  const auto save = [&](const std::string& name, const std::vector<std::string>& lines) {
    WriteLines(paths.native(paths.ExeDir + kFolder + name), lines);
  };
  save(files.tacEditOutput, lists.tacEdit);
  save(files.ocdOutput, lists.ocd);
  save(files.fedOutput, lists.fed);
  save(files.ctOutput, lists.ct);
}

// The second field points to the CT line, whose last field points back here. The feature count and
// first feature index select a run of FED lines, so an objective's features must be added one
// after another.
std::string OcdLine(int ocdIndex, int ctIndex, const std::string& name, uint8_t featureCount, int firstFeature,
                    ObjectiveFamily family) {
  const char* kind = family == ObjectiveFamily::City ? "10022" : "10034";
  return I(ocdIndex) + "," + I(ctIndex) + ",\"" + name + "\",100,15,0,0,0,0,0,0,0,0,0,90,25,90,2,57,8,4,0,0,90,0," +
         kind + "," + I(featureCount) + ",255," + I(firstFeature) + ",";
}

std::string CtLine(int ctIndex, int ocdIndex, ObjectiveFamily family) {
  const char* size = family == ObjectiveFamily::City ? "14,0," : "8,0,";
  std::string line = I(ctIndex) + ",60395,0,0.000000,3,4," + size +
                     "255,0,255,255,0,0,91140.000000,0.000000,1.000000,0,0,17,26,1,2,1,";
  for (int k = 0; k < 13; ++k) line += "0,";
  return line + "3," + I(ocdIndex) + ",";
}

// Differs from the forest form in that the feature and the last two class bytes vary; both share
// the same tail.
std::string CityFedLine(int fedIndex, int featureCt, int classByte3, int classByte4, float x, float y, float z,
                        int facing) {
  return I(fedIndex) + "," + I(featureCt) + ",6149,3,2," + I(classByte3) + "," + I(classByte4) +
         FedTail(x, y, z, facing);
}

std::string ForestFedLine(int fedIndex, float x, float y, float z, int facing) {
  return I(fedIndex) + ",864,0,3,2,36,3" + FedTail(x, y, z, facing);
}

// The id is written twice, under "id" and "campid". City objective 7001 of class 40 at (5, 1020)
// gives "city_5_1020, 7001, 140, 5, 1020, 0, 0, 7001, 0, 0, 0".
std::string TacEditLine(const std::string& name, int id, int ctIndex, int x, int y, ObjectiveFamily family) {
  const char* rest = family == ObjectiveFamily::City ? ", 0, 0, " : ", 0, 1, ";
  const char* tail = family == ObjectiveFamily::City ? ", 0, 0, 0" : ", 0, 10, 1";
  return name + ", " + I(id) + ", " + I(ctIndex + 100) + ", " + I(x) + ", " + I(y) + rest + I(id) + tail;
}

}  // namespace tessaret
