// Settings shared by the terminal front ends.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "installer/session.h"
#include "cli/terminal_feedback.h"

namespace tessaret {

// Reads the front-end settings of `arg` (--quiet, --verbose, --answer=…, a
// dialog setting such as --hitiles-dir=…, and the installation settings);
// false when `arg` is none of them. UsageError on a malformed one.
bool ParseFrontEndSetting(const std::string& arg, Session& session, TerminalOptions& terminal,
                          std::vector<std::pair<std::string, std::string>>& dialogs);

// Saves the log to --log=FILE when it was given; reports a failure on stderr.
void SaveLogIfAsked(const Session& session, const LogBook& log);

}  // namespace tessaret
