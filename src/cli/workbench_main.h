#pragma once
namespace tessaret {
// The workbench command line: list, COMMAND [--name=value ...] [+ COMMAND ...], --script=FILE.
int WorkbenchMain(int argc, char** argv);
}
