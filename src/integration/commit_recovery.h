// The start of every run that writes the theater: a change of the level
// files that a killed run left half done is finished or undone, and the
// unfinished files of stopped runs are removed.
#pragma once

#include "core/feedback.h"
#include "core/paths.h"

namespace tessaret {

// The start of every run that writes the theater, before anything else:
// completes a change of the level files that a killed run left between its
// renames (its journal in TerrainDir), so that the theater is the old one or
// the new one, then removes the new files that killed runs left in the
// folders the installer writes. Logs what it found and did. FileError when
// the change cannot be completed (the journal stays for another try).
void RecoverInterruptedCommit(const Paths& paths, Feedback& fb);

}  // namespace tessaret
