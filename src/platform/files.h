// File and folder operations of the program, on native paths.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessaret {

namespace fs = std::filesystem;

bool FileExists(const fs::path& p);       // an ordinary file (or a link to one)
bool DirectoryExists(const fs::path& p);  // a folder (or a link to one)

// CopyFile as the program uses it: false (nothing changed) when the source
// cannot be read or, with failIfExists, the target exists. The target is
// written beside (CreateFileBeside), flushed and renamed into place, so it is
// always either the old file or the complete copy; it gets the source's
// permission bits.
bool CopyFileTo(const fs::path& from, const fs::path& to, bool failIfExists);
// Renames a file or folder; false when the source is missing or the target
// exists (as the rename of the original). A file moves across file systems
// by copy and delete; when the source cannot be deleted the copy is removed.
bool MoveFileTo(const fs::path& from, const fs::path& to);
// Deletes a file or link (not a folder); false when there was none or it
// could not be deleted.
bool DeleteFileAt(const fs::path& p);
// Creates a folder and any missing parents; true when it exists afterwards.
bool CreateFolder(const fs::path& p);

// Names (not paths) of the ordinary, non-hidden files in `folder` whose names
// match `wildcard` ("*.hgt", "N4?E0*.*") without regard to case, in the order
// of a Windows folder listing (case-insensitive). No folders, no names
// starting with "."; a missing or unreadable folder gives an empty list.
std::vector<std::string> ListFiles(const fs::path& folder, const std::string& wildcard);
// The same for a pattern path whose last component is the wildcard
// (native("...\fixed_dds_tiles\*.dds")).
std::vector<std::string> ListFiles(const fs::path& pattern);
// Names of the non-hidden sub-folders of `folder`, in the same order.
std::vector<std::string> ListFolders(const fs::path& folder);
// Deletes every file of ListFiles(folder, "*.*"), read-only ones included,
// then removes the folder. Hidden files and sub-folders are not deleted, and
// a folder that still holds them stays. True when the folder is gone.
bool DeleteFolder(const fs::path& folder);

// Windows wildcard match ('*' any run, '?' one character), case-insensitive;
// a pattern ending in ".*" also matches names without that extension
// ("*.*" matches every name, "N45E012.*" matches "N45E012").
bool WildcardMatch(const std::string& name, const std::string& wildcard);

}  // namespace tessaret
