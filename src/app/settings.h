// The settings of both front ends: what the command line and the settings
// file say about the installation, the dialogs and how much to show.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/settings_file.h"
#include "core/feedback.h"
#include "state/session.h"

namespace tessaret {

// How a front end shows the run; the installation settings go into the
// session itself.
struct FrontEndSettings {
  bool quiet = false;     // --quiet: neither log nor status and progress
  bool progress = false;  // --progress: captions and progress only, no log lines
  bool verbose = false;   // --verbose: the log lines and the per-item status texts
  bool timings = false;   // --timings: how long each stage took, at the end
  std::optional<bool> answer;  // --answer=yes|no
  // Settings that stand for open dialogs ("hitiles-dir" -> DIR).
  std::vector<std::pair<std::string, std::string>> dialogs;
};

// Reads the front-end settings of `arg` (--quiet, --progress, --verbose,
// --answer=…, a dialog setting such as --hitiles-dir=…, and the installation
// settings); false when `arg` is none of them. UsageError on a malformed one,
// and on a setting that takes a value given without one ("--log", "--log=").
bool ParseFrontEndSetting(const std::string& arg, Session& session, FrontEndSettings& settings);

// Whether "--name…" is one of the settings that ParseFrontEndSetting reads.
bool IsFrontEndSettingName(const std::string& name);
// The setting name of an argument: "--drive=h:=/x" -> "drive"; empty when
// `arg` does not start with "--".
std::string SettingName(const std::string& arg);

// Reads the settings file's entries as settings given before the command
// line's; a refused entry is a UsageError naming the file and line.
void ApplySettingsFile(const SettingsFile& file, Session& session, FrontEndSettings& settings);

// The line for --help: the file's path, and whether it was found and would
// be taken, or why it would be refused.
std::string DescribeSettingsFile(const std::filesystem::path& path);

// Refuses a --log=FILE that could not be written when the run ends: its
// folder missing or not writable, or FILE a folder or read-only. UsageError.
void RequireWritableLog(const std::string& path);

// The exit statuses of both programs, as --help shows them.
std::string ExitStatusHelp();

// Saves the log to --log=FILE when it was given; reports a failure on stderr
// and returns false.
bool SaveLogIfAsked(const Session& session, const LogBook& log);

}  // namespace tessaret
