// Windows-style paths on Linux: drive letters through a drive map (a Wine
// prefix's dosdevices/ or --drive=X:=DIR), backslashes as separators, and
// existing components matched without regard to case, as Windows does.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "core/paths.h"

namespace tessaret {

class DriveMap : public PathResolver {
 public:
  // Reads the drive links of a Wine prefix ("<prefix>/dosdevices/c:" …).
  // A prefix without dosdevices/ gives an empty map.
  static DriveMap FromWinePrefix(const std::filesystem::path& prefix);

  // Maps drive letter `letter` (any case) to a native folder (made absolute);
  // a later mapping of the same letter replaces the earlier one. UsageError
  // when `letter` is not a letter or `folder` is empty.
  void add(char letter, const std::filesystem::path& folder);
  bool has(char letter) const;
  // The drive letter (lower case) of a path such as "h:\wip" when no
  // mapping gives it a folder; 0 for a mapped drive or a path without one.
  char unmappedDrive(const std::string& windowsPath) const;

  // "X:\a\b" -> <drive X>/a/b with case-insensitive matching of components
  // that exist; components that do not exist keep the case given. A native
  // absolute path ("/data/x") passes unchanged apart from case matching; a
  // relative one ("../x.hgt") is taken from the current folder.
  // A drive letter with no mapping gives "/dev/null/unmapped-drive-x/...",
  // which can be neither opened nor created by anyone (its parent is no
  // folder), so nothing is ever written outside the folders a user named.
  // "." and ".." are resolved by name, never above the drive's folder;
  // a trailing separator is dropped.
  std::filesystem::path native(const std::string& windowsPath) const override;
  // Native path back to "X:\..." through the longest drive that contains it;
  // a path under no drive gives Wine's "Z:" form of the absolute path.
  std::string windows(const std::filesystem::path& nativePath) const override;

  const std::map<char, std::filesystem::path>& drives() const { return drives_; }

 private:
  std::map<char, std::filesystem::path> drives_;  // lower-case letter -> folder
};

// Why a path on drive `letter` cannot be used, and the two settings that map
// it: "drive H:, which is not mapped: map it with --drive=h:=DIR or a line
// h=DIR under [drives] in the settings file".
std::string UnmappedDriveText(char letter);

// The drive letter of `windowsPath` that the drive map of `paths` leaves
// unmapped; 0 when it is mapped, has no drive letter, or `paths` resolves
// through no drive map.
char UnmappedDriveOf(const Paths& paths, const std::string& windowsPath);

// Reads the value of a "--drive=X:=DIR" setting ("h:=/data", also "h=/data"):
// the drive letter (lower case) and the absolute folder. UsageError when the
// letter or the folder is missing or the folder does not exist.
std::pair<char, std::filesystem::path> ParseDriveSetting(const std::string& value);

// Matches each existing component of `path` without regard to case
// (the first match in sorted order wins); the rest is kept as given.
std::filesystem::path MatchCase(const std::filesystem::path& path);

}  // namespace tessaret
