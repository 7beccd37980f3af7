// Folder walking of the e00 batch conversions, and the file-name filter.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessaret {

// Names of the entries of `folder` that are not folders, hidden ones too,
// in the order of a folder listing (case-insensitive). A missing or
// unreadable folder gives none.
std::vector<std::string> ListFolderFiles(const std::filesystem::path& folder);
// Every folder below `root` at any depth, without `root`: first the direct
// subfolders of a folder in listing order, then each one's own list in that
// order. A folder reached a second time (through a link) is not entered again.
std::vector<std::filesystem::path> ListSubfoldersRecursive(const std::filesystem::path& root);
// Whether a file name passes the batch filter: extension exactly ".e00", the
// name before it exactly one of the six converted coverages (lower case).
bool IsConvertedE00Name(const std::string& name);

}  // namespace tessaret
