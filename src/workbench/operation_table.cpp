#include "workbench/operation_table.h"

#include <algorithm>
#include <stdexcept>

namespace tessaret {

std::vector<Operation> ObjectivesOperations();  // objective list tools, city and forest builders
std::vector<Operation> WorldDataOperations();   // shoreline polygons, sea fix, GLOBE/SRTM30, land use
std::vector<Operation> CheckOperations();       // the terrain check of an installed theater
std::vector<Operation> ViewerOperations();      // viewer, level pictures, grid editing
std::vector<Operation> GisOperations();         // GeoTIFF exports, elevation and shoreline imports
std::vector<Operation> DcwOperations();         // e00 files, xyz exports, lines to polygons
std::vector<Operation> TheaterOperations();     // a theater built from world data with a recipe

void DescribeFiles(std::vector<Operation>& ops, const std::vector<std::pair<std::string, std::string>>& files) {
  for (const auto& entry : files) {
    auto it = std::find_if(ops.begin(), ops.end(), [&](const Operation& op) { return op.command == entry.first; });
    if (it == ops.end()) throw std::logic_error("no operation '" + entry.first + "' to describe");
    it->files = entry.second;
  }
}

const std::vector<Operation>& AllOperations() {
  static const std::vector<Operation> table = [] {
    std::vector<Operation> all;
    for (auto list : {ShellOperations, FoundationOperations, LevelFilesOperations, MeshFilesOperations, IntegrationOperations, ToolsOperations,
                      SrtmOperations, ObjectivesOperations, CheckOperations, WorldDataOperations,
                      ViewerOperations, GisOperations, DcwOperations, TheaterOperations})
      for (auto& op : list()) all.push_back(std::move(op));
    return all;
  }();
  return table;
}

const Operation* FindOperation(const std::string& command) {
  for (const auto& op : AllOperations())
    if (op.command == command) return &op;
  return nullptr;
}

}  // namespace tessaret
