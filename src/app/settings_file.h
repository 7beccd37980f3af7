// The settings file of both programs: drive letters and installation
// settings given once instead of on every command line.
//
//   [drives]
//   h=/data/srtm
//   [settings]
//   wine-prefix=/home/me/.wine
//
// Lines starting with ';' or '#' are comments; "~/" at the start of a value
// is the home folder. The command line overrides what the file says.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessaret {

struct SettingsFile {
  // One setting as the command line gives it ("--drive=h:=/data/srtm"),
  // with the line of the file it comes from.
  struct Entry {
    std::string argument;
    int line = 0;
  };
  std::filesystem::path path;
  bool found = false;
  std::vector<Entry> entries;
};

// $XDG_CONFIG_HOME/tessaret/settings.ini, else ~/.config/tessaret/settings.ini;
// empty when neither variable is set.
std::filesystem::path SettingsFilePath();

// Reads the file; a missing one gives no entries. FileError when it cannot be
// read; UsageError naming the file and line for a line that is not a section
// header, comment or known key=value.
SettingsFile ReadSettingsFile(const std::filesystem::path& path);

}  // namespace tessaret
