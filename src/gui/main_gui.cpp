/*
 * Passes the process arguments to GuiMain and returns its exit status.
 */
#include "gui/gui_main.h"

int main(int argc, char** argv) { return tessaret::GuiMain(argc, argv); }
