/*
 * Passes the process arguments to WorkbenchMain and returns its status.
 */
#include "cli/workbench_main.h"

int main(int argc, char** argv) { return tessaret::WorkbenchMain(argc, argv); }
