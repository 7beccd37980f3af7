#include "workbench/operation_table.h"

namespace tessaret {

std::vector<Operation> ObjectivesOperations();  // objective list tools, city and forest builders
std::vector<Operation> DcwOperations();  // e00 files, xyz exports, lines to polygons

const std::vector<Operation>& AllOperations() {
  static const std::vector<Operation> table = [] {
    std::vector<Operation> all;
    for (auto list : {ShellOperations, FoundationOperations, LevelFilesOperations, MeshFilesOperations, IntegrationOperations, ToolsOperations,
                      SrtmOperations, ObjectivesOperations, DcwOperations})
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
