// The run options of the installer, read from the command line at start-up.
#pragma once

#include <string>
#include <vector>

namespace tessaret {

struct RunOptions {
  bool SptInstall = false;        // "-sptinstall"
  bool TexCompress = false;       // "-texcompress"
  bool BalkansUpdate = false;     // "-balkansupdate"
  bool skipFlatSegments = false;  // "-ignoresharedsegments"
  bool TexFix = false;            // "-texfix"
  bool FlatWater = false;         // "-flatwater": level lakes and sea after the -texfix repair
  bool AutoMode = true;
  bool UnapplyAllowed = true;
  bool Applied = false;

  // Settings of our own front ends (not switches of the original).
  bool noWait = false;  // skip the fixed pauses of the run
  // The program's arguments, position 0 being the executable; read again by
  // FinishApply for "-auto" at positions 1 to 3.
  std::vector<std::string> arguments;
  // The argument at a position; empty past the last one.
  std::string argument(std::size_t position) const {
    return position < arguments.size() ? arguments[position] : std::string();
  }
};

}  // namespace tessaret
