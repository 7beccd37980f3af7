// Workbench operations of this subsystem.
#include "app/operation_table.h"
#include "app/session.h"

namespace tessaret {

std::vector<Operation> LevelFilesOperations() { return {}; }

}  // namespace tessaret
