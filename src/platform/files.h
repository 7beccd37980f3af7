// File and folder operations of the program, on native paths.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessaret {

namespace fs = std::filesystem;

bool FileExists(const fs::path& p);       // an ordinary file
bool DirectoryExists(const fs::path& p);  // a folder

// CopyFile as the program uses it: false (nothing changed) when the source
// cannot be read or, with failIfExists, the target exists. The target is
// written beside and renamed into place.
bool CopyFileTo(const fs::path& from, const fs::path& to, bool failIfExists);
// Renames; falls back to copy and delete across file systems.
bool MoveFileTo(const fs::path& from, const fs::path& to);
bool DeleteFileAt(const fs::path& p);

// Names (not paths) of the ordinary, non-hidden files in `folder` whose names
// match `wildcard` ("*.hgt", "N4?E0*.*") without regard to case, sorted.
std::vector<std::string> ListFiles(const fs::path& folder, const std::string& wildcard);
// Names of the sub-folders of `folder`, sorted; no "." or "..".
std::vector<std::string> ListFolders(const fs::path& folder);
// Removes a folder with everything in it; false when it did not exist.
bool DeleteFolder(const fs::path& folder);

// Windows wildcard match ('*' any run, '?' one character), case-insensitive.
bool WildcardMatch(const std::string& name, const std::string& wildcard);

}  // namespace tessaret
