#include "cli/workbench_main.h"

#include <cstdio>
#include <map>

#include "installer/installation.h"
#include "installer/installer_job.h"
#include "workbench/operation_table.h"
#include "installer/startup.h"
#include "cli/command_line.h"
#include "cli/workbench_script.h"
#include "core/errors.h"

namespace tessaret {

namespace {

constexpr const char* kUsage = R"(Usage: tessaret-workbench [SETTING ...] COMMAND [--name=value ...] [+ COMMAND ...]
       tessaret-workbench [SETTING ...] --script=FILE
       tessaret-workbench list
       tessaret-workbench COMMAND --help

Runs the developer operations one after the other in one session, as clicks
in the window would: load a mesh, edit it, save it.

Settings:
  --exe-dir=DIR      installer folder (default: the folder of this program)
  --wine-prefix=DIR  Wine prefix of the game (default: $WINEPREFIX, else ~/.wine)
  --registry=FILE    a registry file instead of the prefix's system.reg
  --drive=X:=DIR     drive letter X is folder DIR (the developer folders, e.g. --drive=h:=/data)
  --log=FILE         save the log there when the run ends
  --answer=yes|no    answer every question so
  --verbose          print the log lines as they come
  --quiet            print neither status nor progress
  --script=FILE      run one operation per line of FILE ('#' starts a comment)
)";

void PrintList() {
  for (const auto& op : AllOperations())
    std::printf("%s\t%s\t%s\n", op.command.c_str(), op.handler.c_str(), op.caption.c_str());
}

struct Setup {
  TerminalOptions terminal;
  std::vector<std::pair<std::string, std::string>> dialogs;
  std::string script;
};

// Splits the arguments into leading settings and the command calls.
std::vector<CommandCall> ReadArguments(const std::vector<std::string>& args, Session& session, Setup& setup) {
  std::size_t i = 1;
  for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
    const std::string& a = args[i];
    if (a.rfind("--script=", 0) == 0) setup.script = a.substr(9);
    else if (!ParseFrontEndSetting(a, session, setup.terminal, setup.dialogs))
      throw UsageError("unknown setting " + a + " (see tessaret-workbench --help)");
  }
  return SplitCommandCalls({args.begin() + static_cast<long>(i), args.end()});
}

// Checks every call before any runs, so that a typo in the last command
// does not leave the first ones done.
void CheckCalls(const std::vector<CommandCall>& calls, NumberFormat fmt) {
  for (const auto& c : calls) {
    const Operation* op = FindOperation(c.command);
    if (!op) throw UsageError("unknown command '" + c.command + "' (tessaret-workbench list shows them)");
    CheckGivenParams(*op, c.params, fmt);
  }
}

int RunCalls(Session& session, const std::vector<CommandCall>& calls, Feedback& fb) {
  for (const auto& c : calls) {
    const Operation& op = *FindOperation(c.command);
    fb.status(op.caption);
    Params params(&op.params, c.params, session.numberFormat);
    try {
      op.run(session, params, fb);
      if (session.terminateRequested) return kExitTerminated;
    } catch (const SilentAbort&) {
      return kExitError;
    } catch (const std::exception& e) {
      fb.log(ErrorReport(e));
      fb.message(ErrorReport(e), op.caption);
      return kExitError;
    }
  }
  return kExitFinished;
}

}  // namespace

int WorkbenchMain(int argc, char** argv) {
  Session session;
  session.options.arguments.assign(argv, argv + argc);
  const std::vector<std::string>& args = session.options.arguments;
  if (args.size() < 2 || args[1] == "--help" || args[1] == "-h") return std::fputs(kUsage, stdout), kExitFinished;
  if (args[1] == "--version") return std::puts("tessaret-workbench 1.20"), kExitFinished;

  Setup setup;
  std::vector<CommandCall> calls;
  try {
    calls = ReadArguments(args, session, setup);
    if (!setup.script.empty()) {
      auto more = ReadScript(setup.script);
      calls.insert(calls.end(), more.begin(), more.end());
    }
    if (calls.size() == 1 && calls[0].command == "list") return PrintList(), kExitFinished;
    for (const auto& c : calls)
      if (c.help) {
        const Operation* op = FindOperation(c.command);
        if (!op) throw UsageError("unknown command '" + c.command + "' (tessaret-workbench list shows them)");
        return std::fputs(CommandHelp(*op, session.numberFormat).c_str(), stdout), kExitFinished;
      }
    if (calls.empty()) throw UsageError("no command given (tessaret-workbench list shows them)");
    CheckCalls(calls, session.numberFormat);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessaret-workbench: %s\n", e.what());
    return kExitUsage;
  }

  TerminalFeedback fb(setup.terminal);
  for (const auto& [setting, value] : setup.dialogs) fb.setDialogAnswer(setting, value);
  int status = kExitError;
  try {
    OpenInstallation(session, /*registryRequired=*/false);
    WorkbenchStartup(session, fb);
    status = RunCalls(session, calls, fb);
  } catch (const UsageError& e) {
    fb.finish();
    std::fprintf(stderr, "tessaret-workbench: %s\n", e.what());
    return kExitUsage;
  } catch (const std::exception& e) {
    fb.finish();
    std::fprintf(stderr, "tessaret-workbench: %s\n", ErrorReport(e).c_str());
    status = kExitError;
  }
  fb.finish();
  SaveLogIfAsked(session, fb.logBook());
  return status;
}

}  // namespace tessaret
