// The window front end: the installer's switches and settings, plus
// --workbench for the developer tabs.
#pragma once

namespace tessaret {

int GuiMain(int argc, char** argv);

}  // namespace tessaret
