#include "cli/installer_main.h"
namespace tessaret {
int InstallerMain(int, char**) { return 0; }
}
