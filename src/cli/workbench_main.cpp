/*
 * Runs a chain of workbench operations given on the command line, in a script, or both. Arguments
 * are split into settings, which go into the session and the front-end setup, and command calls.
 * Help and listing requests are answered before the chain is checked, and the calls are all
 * checked, with values carried over from earlier ones, before the installation is opened. The
 * calls then run in order on one session until one does not finish. That order matters: later
 * steps look commands up without testing the result, relying on the check.
 */
#include "cli/workbench_main.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "app/operation_run.h"
#include "app/settings.h"
#include "cli/terminal_feedback.h"
#include "cli/workbench_script.h"
#include "core/errors.h"
#include "installer/installation.h"
#include "installer/installer_job.h"
#include "installer/startup.h"
#include "workbench/operation_table.h"

namespace tessaret {

namespace {

constexpr const char* kUsage = R"(Usage: tessaret-workbench [SETTING ...] COMMAND [--name=value ...] [+ COMMAND ...]
       tessaret-workbench [SETTING ...] --script=FILE
       tessaret-workbench list [--verbose]
       tessaret-workbench COMMAND --help

Runs the developer operations one after the other in one session, as clicks
in the window would: load a mesh, edit it, save it. A centre, box or name
given to one command stands for the later ones that take it. Every call is
checked before the first runs. The log lines go to standard output, status
and progress to standard error.

Settings (anywhere on the line; a command's own parameter of the same name
stays the command's):
  --exe-dir=DIR      installer folder (default: the folder of this program)
  --wine-prefix=DIR  Wine prefix of the game (default: $WINEPREFIX, else ~/.wine)
  --registry=FILE    a registry file instead of the prefix's system.reg
  --drive=X:=DIR     drive letter X is folder DIR (the developer folders, e.g. --drive=h:=/data)
  --log=FILE         save the log there when the run ends
  --answer=yes|no    answer every question so
  --verbose          print the per-item status texts too (segment numbers and the like),
                     and with list the window's handler of each command
  --progress         print the stages' captions and progress only, not the log lines
                     (--log=FILE keeps them)
  --quiet            print neither the log nor status and progress
  --timings          print how long each stage took at the end
  --script=FILE      run one operation per line of FILE ('#' starts a comment)

Settings file (read first; the command line overrides it):
  [drives]           one line per drive letter, as in  h=/data/srtm
  [settings]         exe-dir=DIR, wine-prefix=DIR, registry=FILE, hitiles-dir=DIR;
                     a value starting with ~/ is below the home folder
)";

void PrintUsage() {
  std::fputs(kUsage, stdout);
  std::printf("%s\n\n%s", DescribeSettingsFile(SettingsFilePath()).c_str(), ExitStatusHelp().c_str());
}

// The commands by tab, in the order of the window's tabs: each with what it
// does and its caption in aligned columns; --verbose adds the window's
// handler of each.
void PrintList(bool verbose) {
  // Collects the tabs in the order of their first appearance in the table, so operations of one
  // tab need not stand together there.
  std::vector<std::string> tabs;
  for (const auto& op : AllOperations())
    if (std::find(tabs.begin(), tabs.end(), op.tab) == tabs.end()) tabs.push_back(op.tab);
  std::size_t commandWidth = 0, descriptionWidth = 0;
  for (const auto& op : AllOperations()) {
    commandWidth = std::max(commandWidth, op.command.size());
    descriptionWidth = std::max(descriptionWidth, op.description.size());
  }
  for (const std::string& tab : tabs) {
    // `tab` refers into the vector, so comparing addresses finds the first one; the others get a
    // blank line before them.
    std::printf("%s%s\n", &tab == &tabs.front() ? "" : "\n", tab.empty() ? "(no tab)" : tab.c_str());
    for (const auto& op : AllOperations()) {
      if (op.tab != tab) continue;
      // The "*" widths of printf take an int, hence the casts from size_t.
      std::printf("  %-*s  %-*s  %s", int(commandWidth), op.command.c_str(), int(descriptionWidth),
                  op.description.c_str(), op.summary().c_str());
      if (verbose) std::printf("  [%s]", op.handler.c_str());
      std::printf("\n");
    }
  }
}

// What the arguments give besides the command calls and the changes made directly to the session.
struct Setup {
  FrontEndSettings settings;
  std::string script;
  bool help = false;  // --help among the settings, before any command
};

bool HasParam(const Operation* op, const std::string& name) {
  // No operation means that no command has been named yet or its name is unknown; a setting then
  // goes to the front end.
  if (!op) return false;
  for (const auto& p : op->params)
    if (p.name == name) return true;
  return false;
}

// Takes the settings out of the arguments, wherever they stand, and splits
// the rest into command calls. After a command name, an argument that names
// one of the command's parameters is the command's.
std::vector<CommandCall> ReadArguments(const std::vector<std::string>& args, Session& session, Setup& setup) {
  std::vector<std::string> words;
  const Operation* current = nullptr;
  bool expectCommand = true;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    const std::string name = SettingName(a);
    if (a == "+") {
      expectCommand = true;
    } else if (name.empty()) {
      // Only the first plain word at the start or after "+" names a command. Later plain words
      // leave `current` alone and go on to the splitter.
      if (expectCommand) current = FindOperation(a);
      expectCommand = false;
    } else if (IsFrontEndSettingName(name) && !HasParam(current, name)) {
      if (name == "script") {
        // "--script=" is 9 characters long, so both "--script" and "--script=" are refused and at
        // least one character of a file name remains.
        if (a.size() <= 9) throw UsageError("--script is missing its value: --script=FILE");
        setup.script = a.substr(9);
      } else if (!ParseFrontEndSetting(a, session, setup.settings)) {
        throw UsageError("unknown setting " + a + " (see tessaret-workbench --help)");
      }
      continue;
    } else if (expectCommand && (a == "--help" || a == "-h") && words.empty()) {
      // Asks for the program's own help only while no command word has been seen. After a command
      // name, --help stays among the words and belongs to that call.
      setup.help = true;
      continue;
    } else if (expectCommand && a != "--help" && a != "-h") {
      // Where a command name is due, an option has no call to belong to, so it is refused here and
      // not passed on.
      throw UsageError("unknown setting " + a + " (see tessaret-workbench --help)");
    }
    words.push_back(a);
  }
  return SplitCommandCalls(words);
}

// Checks every call before any runs, so that a typo in the last command
// does not leave the first ones done. The values a call takes from earlier
// ones of the chain are filled in first, so they are checked too.
void CheckCalls(std::vector<CommandCall>& calls, NumberFormat fmt) {
  std::map<std::string, std::string> remembered;
  for (auto& c : calls) {
    const Operation* op = FindOperation(c.command);
    if (!op) throw UsageError("unknown command '" + c.command + "' (tessaret-workbench list shows them)");
    // Checks what the call itself was given first, so an error there is reported plainly. The
    // second check, after the values are filled in, adds that the value came from an earlier
    // command.
    CheckGivenParams(*op, c.params, fmt);
    // The filled-in parameters replace the call's own, so the run later uses exactly what was
    // checked.
    c.params = WithRemembered(*op, std::move(c.params), remembered);
    try {
      CheckGivenParams(*op, c.params, fmt);
    } catch (const UsageError& e) {
      throw UsageError(std::string(e.what()) + " (the value was given to an earlier command of the chain)");
    }
  }
}

// Runs the calls in order; the first that does not finish ends the chain.
int RunCalls(Session& session, const std::vector<CommandCall>& calls, Feedback& fb) {
  for (const auto& c : calls) {
    // Dereferences the lookup directly: CheckCalls() must have accepted the calls before.
    const int status = RunOperation(session, *FindOperation(c.command), c.params, fb);
    if (status != kExitFinished) return status;
  }
  return kExitFinished;
}

}  // namespace

int WorkbenchMain(int argc, char** argv) {
  // Lines reach a pipe as they are printed, in order with standard error.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Session session;
  session.options.arguments.assign(argv, argv + argc);
  // A reference to the session's own vector, not a copy, so the vector must not be resized while
  // the arguments are being read.
  const std::vector<std::string>& args = session.options.arguments;
  if (args.size() < 2 || args[1] == "--help" || args[1] == "-h") return PrintUsage(), kExitFinished;
  if (args[1] == "--version") return std::puts("tessaret-workbench 1.20"), kExitFinished;

  Setup setup;
  std::vector<CommandCall> calls;
  try {
    // Comes before the arguments so that the command line can override the file. A refused entry
    // ends the program here with the usage status.
    ApplySettingsFile(ReadSettingsFile(SettingsFilePath()), session, setup.settings);
    calls = ReadArguments(args, session, setup);
    if (setup.help) return PrintUsage(), kExitFinished;
    if (!setup.script.empty()) {
      auto more = ReadScript(setup.script);
      // Script calls follow those of the command line and form one chain with them, so they are
      // checked together.
      calls.insert(calls.end(), more.begin(), more.end());
    }
    // Only a single "list" prints the table; next to other calls it is checked like any command
    // name.
    if (calls.size() == 1 && calls[0].command == "list") return PrintList(setup.settings.verbose), kExitFinished;
    for (const auto& c : calls)
      if (c.help) {
        // Answers for the first call that asks for help and ignores the others. This stands before
        // CheckCalls(), so a call asking for help need not have valid parameters.
        const Operation* op = FindOperation(c.command);
        if (!op) throw UsageError("unknown command '" + c.command + "' (tessaret-workbench list shows them)");
        return std::fputs(CommandHelp(*op, session.numberFormat).c_str(), stdout), kExitFinished;
      }
    if (calls.empty()) throw UsageError("no command given (tessaret-workbench list shows them)");
    CheckCalls(calls, session.numberFormat);
    // Tested before any operation runs, so an unusable log file does not come to light only after
    // the work is done.
    if (!session.settings.logFile.empty()) RequireWritableLog(session.settings.logFile);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessaret-workbench: %s\n", e.what());
    return kExitUsage;
  }

  // A developer's tool: the log (the window's memo) is what it shows.
  // --progress keeps the log for --verbose or --log=FILE.
  const bool printLog = !setup.settings.quiet && (!setup.settings.progress || setup.settings.verbose);
  TerminalFeedback fb(TerminalOptionsFor(setup.settings, printLog ? stdout : nullptr));
  for (const auto& [setting, value] : setup.settings.dialogs) fb.setDialogAnswer(setting, value);
  int status = kExitError;
  try {
    OpenInstallation(session, /*registryRequired=*/false);
    // Goes through all calls before start-up and the first run, so a refusal for the last call
    // comes before the first has done anything.
    for (const auto& c : calls) CheckPathDrives(*FindOperation(c.command), c.params, session.paths);
    WorkbenchStartup(session, fb);
    status = RunCalls(session, calls, fb);
  } catch (const UsageError& e) {
    fb.finish();
    std::fprintf(stderr, "tessaret-workbench: %s\n", e.what());
    return kExitUsage;
  } catch (const std::exception& e) {
    // Ends the display first so that the report starts on a line of its own. Unlike a usage error,
    // this goes on to the end, where the log is saved.
    fb.finish();
    std::fprintf(stderr, "tessaret-workbench: %s\n", ErrorReport(e).c_str());
    status = kExitError;
  }
  // The bars are filled only if the whole chain finished. After a caught error, finish() has
  // already run and this does nothing.
  fb.finish(status == kExitFinished);
  if (!SaveLogIfAsked(session, fb.logBook()) && status == kExitFinished) status = kExitError;
  return status;
}

}  // namespace tessaret
