/*
 * Passes the process arguments to InstallerMain and returns its status.
 */
#include "cli/installer_main.h"

int main(int argc, char** argv) { return tessaret::InstallerMain(argc, argv); }
