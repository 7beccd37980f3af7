// What the installer does after its start-up: Apply, or Unapply.
#pragma once

#include "installer/session.h"

namespace tessaret {

enum class InstallerJob { Apply, Unapply };

// Exit statuses of the installer.
enum ExitStatus : int {
  kExitFinished = 0,
  kExitError = 1,        // an error ended the run (reported)
  kExitUsage = 2,        // bad settings, nothing done
  kExitTerminated = 3,   // termination requested: by start-up (game not found), or by a
                        // terminal failure during Apply (which still runs to its end)
  kExitEarlyReturn = 4,  // Apply stopped early (theater files could not be opened)
  kExitCheckFailed = 5,  // the terrain check (--check, --check-only) found faults
};

// Runs the job after start-up; returns the exit status.
int RunInstallerJob(Session& session, Feedback& fb, InstallerJob job);

}  // namespace tessaret
