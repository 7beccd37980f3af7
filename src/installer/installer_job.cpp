#include "installer/installer_job.h"

#include "installer/apply_run.h"
#include "installer/unapply.h"
#include "integration/integrate.h"

namespace tessaret {

int RunInstallerJob(Session& session, Feedback& fb, InstallerJob job) {
  // Before anything else: a change of the level files that a killed run
  // left half done is completed, and its leftovers removed.
  RecoverInterruptedCommit(session.paths, fb);
  if (job == InstallerJob::Unapply) {
    Unapply(session, fb);
    return kExitFinished;
  }
  switch (RunApply(session, fb)) {
    case ApplyOutcome::Finished: return session.terminateRequested ? kExitTerminated : kExitFinished;
    case ApplyOutcome::EarlyReturn: return kExitEarlyReturn;
    case ApplyOutcome::Failed: return kExitError;
  }
  return kExitError;
}

}  // namespace tessaret
