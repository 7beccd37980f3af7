// How the installer's run is invoked, the same in the terminal and in the
// window: its settings, then start-up, the start pause, Apply or Unapply and
// the check, with the run's exit status.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "installer/installer_job.h"
#include "state/session.h"

namespace tessaret {

struct InstallerInvocation {
  FrontEndSettings settings;
  InstallerJob job = InstallerJob::Apply;
  bool check = false;      // --check: check the theater after the job
  bool checkOnly = false;  // --check-only: check without a job
  std::vector<std::string> ownFlags;  // the front end's own flags that were given (--workbench)
};

// Reads the settings file, then the settings of `session.options.arguments`
// (the switches are read by start-up, where every argument keeps its
// position). `ownFlags` are flags the front end reads itself; `program`
// names it in the errors. UsageError for anything refused.
InstallerInvocation ReadInstallerInvocation(Session& session, const std::string& program,
                                            const std::vector<std::string>& ownFlags = {});

// Warnings about arguments that look like switches but are none, or stand
// past the positions that start-up reads; they change nothing of the run.
std::vector<std::string> SwitchWarnings(const std::vector<std::string>& args);

// Opens the installation (registry and drives) and runs start-up. Returns
// kExitTerminated when start-up requested termination (game not found),
// nullopt to go on. UsageError for refused installation settings.
std::optional<int> StartInstaller(Session& session, Feedback& fb);

// The pause between start-up and the job: 2 s, none with --no-wait.
std::chrono::milliseconds StartPause(const Session& session);

struct InstallerResult {
  int status = 0;
  std::vector<std::string> checkSummary;  // the check's table, when it ran
};

// What follows the start pause: the job (none with --check-only), then the
// check when it was asked for and the job finished. An error that ends the
// run is shown through `fb` and gives kExitError; UsageError is passed on.
InstallerResult RunInstallerJobAndCheck(Session& session, Feedback& fb, const InstallerInvocation& inv);

// The whole run for a front end that may wait in place: start-up, the start
// pause (SIGINT or SIGTERM during either ends the run with kExitTerminated),
// the job and the check.
InstallerResult RunInstaller(Session& session, Feedback& fb, const InstallerInvocation& inv);

}  // namespace tessaret
