// What the installer does after its start-up: Apply, or Unapply.
#pragma once

#include "installer/apply_run.h"
#include "state/session.h"

namespace tessaret {

enum class InstallerJob { Apply, Unapply };

// Exit statuses of the installer, the same in the workbench. When several
// apply, the first of 3, 1, 4, 5 in that order is the one given.
enum ExitStatus : int {
  kExitFinished = 0,
  kExitError = 1,         // an error ended the run (reported)
  kExitUsage = 2,         // bad settings, nothing done
  kExitTerminated = 3,    // termination requested: by start-up (game not found), or by SIGINT/SIGTERM
                          // (the outside program waited for is stopped, the terrain is not merged)
  kExitEarlyReturn = 4,   // Apply stopped early (theater files could not be opened)
  kExitStepFailed = 5,    // a requested step failed: a tool of -sptinstall or -texcompress could not
                          // start or ended with a status other than 0; Unapply restored nothing, or
                          // not everything that had a backup
  kExitTheaterBusy = 6,   // another run holds the theater, and --no-wait said not to wait for it
  kExitCheckFailed = 7,   // the terrain check (--check, --check-only) found faults
};

// Runs the job after start-up, holding the theater's run lock for all of
// it; returns the exit status. Ends with a summary line (a message) for
// skipped objectives and for requested steps that failed.
int RunInstallerJob(Session& session, Feedback& fb, InstallerJob job);

// The exit status of an Apply that ended with `outcome`.
int ApplyExitStatus(ApplyOutcome outcome, const Session& session);

}  // namespace tessaret
