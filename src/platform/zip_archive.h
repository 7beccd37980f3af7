// Adding the files of a folder to a zip archive.
#pragma once

#include <cstddef>
#include <filesystem>

namespace tessaret {

// Adds every ordinary, non-hidden file of `folder` (not its sub-folders) to
// `archive` under its bare file name, deflated at the highest level. An
// entry of the same name (compared without regard to case) is replaced and
// takes the new name's case; a missing archive is created, empty when the
// folder holds no files. The work is done on a copy beside the archive that
// is renamed into place at the end, so a failure leaves the archive as it
// was. FileError (naming the folder or archive) on failure. Returns the
// number of files added.
std::size_t AddFolderToArchive(const std::filesystem::path& folder, const std::filesystem::path& archive);

}  // namespace tessaret
