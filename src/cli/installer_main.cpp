/*
 * Runs the terrain installer from the terminal and turns its outcome into an exit status. The
 * arguments are first scanned for help and version, then read into an invocation that both
 * configures the terminal feedback and drives the run. Refused settings return at once with the
 * usage status; other failures go on to the common end, where the progress display is closed and
 * the log saved. The feedback object lives until then because it holds the log book.
 */
#include "cli/installer_main.h"

#include <cstdio>

#include "app/installer_run.h"
#include "cli/terminal_feedback.h"
#include "core/errors.h"
#include "installer/installation.h"
#include "installer/startup.h"

namespace tessaret {

namespace {

constexpr const char* kUsage = R"(Usage: tessaret [SWITCH ...] [SETTING ...]

Installs the 250 m terrain that ships in the installer folder ("terrain/terrain.dat")
into the game's theater: finds the game through the registry, waits 2 seconds,
runs the chosen external tools and merges the mesh into the six level files.

Switches (any case):
  -texfix                 repair the terrain by the theater's tile types
  -flatwater              with -texfix: every lake at one level (its outlet), the sea at 0,
                          no water above the land beside it
  -ignoresharedsegments   leave flat segments of the level files untouched
  -sptinstall             run the terrain builder first
  -texcompress            run the texture recompressor first
  -balkansupdate          install the HiTiles texture pack first
  -auto                   (at positions 1 to 3) pause 2 seconds before closing

Settings (one argument each):
  --exe-dir=DIR           installer folder (default: the folder of this program)
  --wine-prefix=DIR       Wine prefix of the game (default: $WINEPREFIX, else ~/.wine);
                          gives the registry (system.reg) and the drive letters
  --registry=FILE         a registry file (system.reg or a regedit export) instead
  --drive=X:=DIR          drive letter X is folder DIR
  --log=FILE              save the log there when the run ends
  --no-wait               skip the fixed pauses (2 s start, 3 s before the files, 2 s of -auto),
                          and do not wait for another run that is working on the theater
  --answer=yes|no         answer every question so
  --hitiles-dir=DIR       the HiTiles folder when the registry does not name it
  --unapply               put the previous terrain back from the backups
  --check                 after the Apply, check the installed terrain (report and map
                          in the installer folder); --check-only checks without an Apply
  --quiet                 print neither status nor progress
  --progress              print the stages' captions and progress only (as without --verbose)
  --verbose               print the log lines as they come, and per-item status texts
  --timings               print how long each stage took at the end
  --help, --version       print this or the version and exit

Settings file (read first; the command line overrides it):
  [drives]                one line per drive letter, as in  h=/data/srtm
  [settings]              exe-dir=DIR, wine-prefix=DIR, registry=FILE, hitiles-dir=DIR,
                          no-wait=true|false; a value starting with ~/ is below the home folder
)";

void PrintUsage() {
  std::fputs(kUsage, stdout);
  std::printf("%s\n\n%s", DescribeSettingsFile(SettingsFilePath()).c_str(), ExitStatusHelp().c_str());
}

}  // namespace

int InstallerMain(int argc, char** argv) {
  // Lines reach a pipe as they are printed, in order with standard error.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Session session;
  session.options.arguments.assign(argv, argv + argc);
  const std::string self = ExecutablePath();
  // The first argument may be a bare or relative name, so the program's own path replaces it when
  // it is known. The vector is empty when argc is 0, hence the second test.
  if (!self.empty() && !session.options.arguments.empty()) session.options.arguments[0] = self;
  // Scans all positions before any setting is parsed, so help and version still answer beside a
  // setting that would be refused. The first of them on the line wins.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") return PrintUsage(), kExitFinished;
    if (a == "--version") return std::puts("tessaret 1.20"), kExitFinished;
  }

  InstallerInvocation inv;
  try {
    inv = ReadInstallerInvocation(session, "tessaret");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessaret: %s\n", e.what());
    return kExitUsage;
  }
  for (const std::string& w : SwitchWarnings(session.options.arguments))
    std::fprintf(stderr, "tessaret: warning: %s\n", w.c_str());
  // The installer's log is printed only on request; its messages always.
  TerminalFeedback fb(TerminalOptionsFor(inv.settings, inv.settings.verbose ? stderr : nullptr));
  // Must come before the run: chooseFile() looks these answers up at the moment a dialog would
  // open.
  for (const auto& [setting, value] : inv.settings.dialogs) fb.setDialogAnswer(setting, value);

  // Starts as an error, so only a result returned by the run can change it to something better.
  int status = kExitError;
  try {
    const InstallerResult result = RunInstaller(session, fb, inv);
    status = result.status;
    if (!result.checkSummary.empty()) {
      // Takes the display to its end before the summary is printed, so the bars are not redrawn
      // into it. Only the first finish() has an effect; the one at the end of the function then
      // does nothing.
      fb.finish(true);
      for (const std::string& line : result.checkSummary) std::printf("%s\n", line.c_str());
    }
  } catch (const UsageError& e) {
    // Refused settings: nothing is done and nothing written, not even the log.
    fb.finish();
    std::fprintf(stderr, "tessaret: %s\n", e.what());
    return kExitUsage;
  } catch (const SilentAbort&) {
    // Neither logs nor prints a reason; the exit status alone tells of the abort.
    status = kExitError;
  } catch (const std::exception& e) {
    // message() prints without adding to the log book, so the report is logged separately to reach
    // the saved file.
    fb.log(ErrorReport(e));
    fb.message(ErrorReport(e), kAppTitle);
    status = kExitError;
  }
  fb.finish(status == kExitFinished);
  // The save comes first in the condition, so it runs whatever the status is. A failed save turns
  // a finished run into an error but does not replace a status that already tells of a problem.
  if (!SaveLogIfAsked(session, fb.logBook()) && status == kExitFinished) status = kExitError;
  return status;
}

}  // namespace tessaret
