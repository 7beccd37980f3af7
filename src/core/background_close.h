// Letting go of replaced files without waiting for their blocks to be
// freed. The last close of a large file that has no name left frees its
// blocks, and on a file system that discards freed blocks at once that
// takes about as long as writing them.
#pragma once

#include <vector>

#include "core/file_io.h"

namespace tessaret {

// Closes `files`. When they hold many blocks, a process of its own (a
// grandchild, adopted by init at once) keeps them open until this process
// has closed its copies and then closes them as it ends, so that the caller
// does not wait for the blocks to be freed; that process keeps nothing else
// of this one open. Where no such process can be made, or for small files,
// they are closed here.
void CloseInBackground(std::vector<HeldFile> files);

}  // namespace tessaret
