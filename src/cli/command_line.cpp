/*
 * Sorts one command-line argument into the state it belongs to: flags of the terminal go into its
 * options, dialog settings into a list of name and value pairs, and whatever is left is offered to
 * the installation parser, whose answer is passed on. The log is written separately, at the end of
 * a run.
 */
#include "cli/command_line.h"

#include <cstdio>

#include "installer/installation.h"
#include "core/errors.h"
#include "core/file_io.h"

namespace tessaret {

namespace {
// Settings that stand for open dialogs of the operations.
constexpr const char* kDialogSettings[] = {"hitiles-dir"};
}  // namespace

bool ParseFrontEndSetting(const std::string& arg, Session& session, TerminalOptions& terminal,
                          std::vector<std::pair<std::string, std::string>>& dialogs) {
  if (arg == "--quiet") return terminal.quiet = true, true;
  if (arg == "--verbose") return terminal.verbose = true, true;
  if (arg == "--timings") return terminal.timings = true, true;
  if (arg.rfind("--answer=", 0) == 0) {
    const std::string v = arg.substr(9);
    if (v == "yes") terminal.answer = true;
    else if (v == "no") terminal.answer = false;
    else throw UsageError("--answer takes yes or no, not '" + v + "'");
    return true;
  }
  for (const char* name : kDialogSettings) {
    const std::string prefix = std::string("--") + name + "=";
    if (arg.rfind(prefix, 0) == 0) {
      // The prefix includes the "=", so "--hitiles-dir=" is refused here, while "--hitiles-dir"
      // alone does not match and goes on to the installation parser.
      if (arg.size() == prefix.size()) throw UsageError(prefix + " needs a folder");
      dialogs.emplace_back(name, arg.substr(prefix.size()));
      return true;
    }
  }
  return ParseInstallationSetting(arg, session.settings, session.options);
}

void SaveLogIfAsked(const Session& session, const LogBook& log) {
  if (session.settings.logFile.empty()) return;
  try {
    WriteLines(session.settings.logFile, log.lines());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", ErrorReport(e).c_str());
  }
}

}  // namespace tessaret
