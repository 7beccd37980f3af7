/*
 * Turns the settings file and the command line into an invocation, then carries the installer
 * through start-up, the pause, the job and the terrain check, and maps each outcome to an exit
 * status. The steps share the session: settings are read into it first, start-up works on it next,
 * and the job and check use it last. RunInstaller does start-up and the pause in place; a front
 * end that must not block can call StartInstaller, StartPause and RunInstallerJobAndCheck itself,
 * in that order.
 */
#include "app/installer_run.h"

#include <algorithm>

#include "core/errors.h"
#include "installer/installation.h"
#include "installer/run_lock.h"
#include "installer/startup.h"
#include "platform/ascii_case.h"
#include "platform/process.h"
#include "terrain_check/terrain_check.h"

namespace tessaret {

namespace {

// The switches of the run options and "-auto".
constexpr const char* kSwitchNames[] = {"-texfix", "-flatwater", "-ignoresharedsegments", "-sptinstall",
                                        "-texcompress", "-balkansupdate", "-auto"};
constexpr std::size_t kSwitchPositions = 30;  // start-up reads argument positions 0 to 29

bool IsOwnFlag(const std::string& arg, const std::vector<std::string>& ownFlags) {
  return std::find(ownFlags.begin(), ownFlags.end(), arg) != ownFlags.end();
}

// The check reads the six levels as one theater: no other run may change
// them meanwhile, and a change cut short is finished first.
InstallerResult CheckTheater(Session& session, Feedback& fb) {
  // Declared outside the try block so that the lock is held until this function returns; inside
  // it, the lock would be gone before the check reads the levels.
  RunLock lock;
  try {
    lock = TakeTheaterForLevels(session, fb);
  } catch (const TheaterBusy& e) {
    fb.message(e.what(), kAppTitle);
    return {kExitTheaterBusy, {}};
  }
  const TerrainCheckReport report = RunTerrainCheck(
      session.paths, {session.options.skipFlatSegments, session.options.TexFix, session.options.FlatWater, {}, 0}, fb);
  return {report.holds() ? kExitFinished : kExitCheckFailed, report.summary};
}

}  // namespace

InstallerInvocation ReadInstallerInvocation(Session& session, const std::string& program,
                                            const std::vector<std::string>& ownFlags) {
  InstallerInvocation inv;
  ApplySettingsFile(ReadSettingsFile(SettingsFilePath()), session, inv.settings);
  const auto& args = session.options.arguments;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The job, check and own flags are matched before the general parser, which does not know them
    // and would have them refused. --check-only also sets `check`, and a later --check does not
    // clear `checkOnly`. Arguments without a leading "--" pass through here without an error.
    if (a == "--unapply") inv.job = InstallerJob::Unapply;
    else if (a == "--check" || a == "--check-only") inv.check = true, inv.checkOnly = inv.checkOnly || a == "--check-only";
    else if (IsOwnFlag(a, ownFlags)) inv.ownFlags.push_back(a);
    else if (a.rfind("--", 0) == 0 && !ParseFrontEndSetting(a, session, inv.settings))
      throw UsageError("unknown setting " + a + " (see " + program + " --help)");
  }
  // Done after the loop because any argument may have set the log file, and before start-up so
  // that a bad path costs no work.
  if (!session.settings.logFile.empty()) RequireWritableLog(session.settings.logFile);
  return inv;
}

std::vector<std::string> SwitchWarnings(const std::vector<std::string>& args) {
  std::string known;
  for (const char* s : kSwitchNames) known += std::string(known.empty() ? "" : ", ") + s;
  std::vector<std::string> warnings;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.size() < 2 || a[0] != '-' || a[1] == '-' || a == "-h") continue;
    const std::string lower = ToAsciiLower(a);
    const bool isSwitch = std::any_of(std::begin(kSwitchNames), std::end(kSwitchNames),
                                      [&](const char* s) { return lower == s; });
    // The comparison ignores case, so "-TexFix" counts as a switch. Argument 0 is the program, so
    // of the 30 positions 29 are left for arguments: "-auto" at index 29 is read, at index 30 it
    // gets the second warning.
    if (!isSwitch)
      warnings.push_back(a + " is not a switch and changes nothing (the switches are " + known + ")");
    else if (i >= kSwitchPositions)
      warnings.push_back(a + " is argument " + std::to_string(i) + "; only the first " +
                         std::to_string(kSwitchPositions - 1) + " arguments are read, so it changes nothing");
  }
  return warnings;
}

std::optional<int> StartInstaller(Session& session, Feedback& fb) {
  OpenInstallation(session, /*registryRequired=*/true);
  FormCreate(session, fb);
  // Start-up asks for the end of the run through this session flag, not through a return value.
  if (session.terminateRequested) return kExitTerminated;
  return std::nullopt;
}

std::chrono::milliseconds StartPause(const Session& session) {
  return std::chrono::milliseconds(session.options.noWait ? 0 : 2000);
}

InstallerResult RunInstallerJobAndCheck(Session& session, Feedback& fb, const InstallerInvocation& inv) {
  try {
    int status = kExitFinished;
    if (!inv.checkOnly) status = RunInstallerJob(session, fb, inv.job);
    // A job that did not finish keeps its own status and the theater is not checked. With
    // --check-only no job ran, so `status` is still kExitFinished and the check goes ahead.
    if (!inv.check || status != kExitFinished) return {status, {}};
    return CheckTheater(session, fb);
  } catch (const UsageError&) {
    throw;
  } catch (const SilentAbort&) {
    // This gives the error status without a log line or message, unlike the general handler below.
    return {kExitError, {}};
  } catch (const std::exception& e) {
    fb.log(ErrorReport(e));
    fb.message(ErrorReport(e), kAppTitle);
    return {kExitError, {}};
  }
}

InstallerResult RunInstaller(Session& session, Feedback& fb, const InstallerInvocation& inv) {
  {
    // A stop during start-up or the pause is noted, and ends the run here.
    const TerminationSignals signals;
    if (const std::optional<int> ended = StartInstaller(session, fb)) return {*ended, {}};
    if (!PauseUnlessTerminated(StartPause(session))) return {kExitTerminated, {}};
  }
  // `signals` has been destroyed by now, so it covers start-up and the pause but not the job.
  return RunInstallerJobAndCheck(session, fb, inv);
}

}  // namespace tessaret
