// Where the game installation is found: the registry file and the drives,
// from the settings of the front ends.
#pragma once

#include <string>
#include <vector>

#include "state/session.h"

namespace tessaret {

// The registry key and value that name the game folder.
inline constexpr const char* kGameKey = "SOFTWARE\\MicroProse\\Falcon\\4.0";

// Reads a setting argument "--name=value" into `settings` (and the run
// options for --no-wait); false when `arg` is not one of the settings.
// Throws UsageError on a malformed setting (e.g. --drive without a folder).
bool ParseInstallationSetting(const std::string& arg, InstallationSettings& settings, RunOptions& options);

// The Wine prefix in use: --wine-prefix, else $WINEPREFIX, else ~/.wine.
std::string WinePrefixFor(const InstallationSettings& settings);

// Opens the registry file and builds the drive map of `session.settings`,
// installing them in the session. UsageError / FileError with a clear text
// for a registry file of neither form, a prefix without system.reg, a
// drive folder that does not exist, an unreadable --exe-dir.
// With `registryRequired` false a missing default registry is no error.
void OpenInstallation(Session& session, bool registryRequired);

// The folder of the running program, with a trailing '/'.
std::string ExecutableDir();
// The absolute path of the running program.
std::string ExecutablePath();

}  // namespace tessaret
