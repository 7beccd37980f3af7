// Settings shared by the terminal front ends.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "installer/session.h"
#include "cli/settings_file.h"
#include "cli/terminal_feedback.h"

namespace tessaret {

// Reads the front-end settings of `arg` (--quiet, --verbose, --answer=…, a
// dialog setting such as --hitiles-dir=…, and the installation settings);
// false when `arg` is none of them. UsageError on a malformed one, and on a
// setting that takes a value given without one ("--log", "--log=").
bool ParseFrontEndSetting(const std::string& arg, Session& session, TerminalOptions& terminal,
                          std::vector<std::pair<std::string, std::string>>& dialogs);

// Whether "--name…" is one of the settings that ParseFrontEndSetting reads.
bool IsFrontEndSettingName(const std::string& name);
// The setting name of an argument: "--drive=h:=/x" -> "drive"; empty when
// `arg` does not start with "--".
std::string SettingName(const std::string& arg);

// Reads the settings file's entries as settings given before the command
// line's; a refused entry is a UsageError naming the file and line.
void ApplySettingsFile(const SettingsFile& file, Session& session, TerminalOptions& terminal,
                       std::vector<std::pair<std::string, std::string>>& dialogs);

// Refuses a --log=FILE that could not be written when the run ends: its
// folder missing or not writable, or FILE a folder or read-only. UsageError.
void RequireWritableLog(const std::string& path);

// The exit statuses of both programs, as --help shows them.
std::string ExitStatusHelp();

// Saves the log to --log=FILE when it was given; reports a failure on stderr
// and returns false.
bool SaveLogIfAsked(const Session& session, const LogBook& log);

}  // namespace tessaret
