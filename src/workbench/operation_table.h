// The developer operations, one list per subsystem, joined in one table.
#pragma once

#include <vector>

#include "workbench/operation.h"

namespace tessaret {

// Each list is defined in the ops_<subsystem>.cpp of its subsystem.
std::vector<Operation> ShellOperations();         // the log
std::vector<Operation> FoundationOperations();    // self-tests (normals, support library)
std::vector<Operation> LevelFilesOperations();    // level and offset files, normal and texture fixing
std::vector<Operation> MeshFilesOperations();     // 250 m mesh files, texture lists
std::vector<Operation> IntegrationOperations();   // Apply pieces, normal fixing
std::vector<Operation> ToolsOperations();         // external tools, texture pack, scrambler, demo
std::vector<Operation> SrtmOperations();          // tiles, projection, mesh creation

// Sets the `files` text of each named command of `ops`; std::logic_error
// for a name that is not among them, so a renamed command is not missed.
void DescribeFiles(std::vector<Operation>& ops, const std::vector<std::pair<std::string, std::string>>& files);

// Every operation, in the order above.
const std::vector<Operation>& AllOperations();
const Operation* FindOperation(const std::string& command);

}  // namespace tessaret
