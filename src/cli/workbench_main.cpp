#include "cli/workbench_main.h"
namespace tessaret {
int WorkbenchMain(int, char**) { return 0; }
}
