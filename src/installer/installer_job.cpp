#include "installer/installer_job.h"

#include "installer/run_lock.h"
#include "installer/startup.h"
#include "installer/unapply.h"
#include "platform/process.h"

namespace tessaret {

namespace {

// The lines that end a run whose parts did not all go as asked.
void ReportApplySummary(const Session& session, Feedback& fb) {
  const std::string skipped = session.objectiveSkips.summary();
  if (!skipped.empty()) {
    fb.log(skipped);
    fb.message(skipped, kAppTitle);
  }
  if (session.failedSteps.empty()) return;
  std::string steps;
  for (const std::string& step : session.failedSteps) steps += (steps.empty() ? "" : "; ") + step;
  const std::string text = "Requested steps that failed: " + steps + ".";
  fb.log(text);
  fb.message(text, kAppTitle);
}

}  // namespace

int ApplyExitStatus(ApplyOutcome outcome, const Session& session) {
  if (TerminationSignals::requested()) return kExitTerminated;
  switch (outcome) {
    case ApplyOutcome::Failed: return kExitError;
    case ApplyOutcome::EarlyReturn: return kExitEarlyReturn;
    case ApplyOutcome::Finished: break;
  }
  if (!session.failedSteps.empty()) return kExitStepFailed;
  return session.terminateRequested ? kExitTerminated : kExitFinished;
}

int RunInstallerJob(Session& session, Feedback& fb, InstallerJob job) {
  RunLock lock;
  try {
    // With the theater to ourselves, before anything else: a change of the
    // level files that a killed run left half done is completed, and the
    // leftovers of stopped runs are removed.
    lock = TakeTheaterForLevels(session, fb);
  } catch (const TheaterBusy& e) {
    fb.log(e.what());
    fb.message(e.what(), kAppTitle);
    return kExitTheaterBusy;
  }

  if (job == InstallerJob::Unapply)
    return Unapply(session, fb) == UnapplyOutcome::Restored ? kExitFinished : kExitStepFailed;
  const ApplyOutcome outcome = RunApply(session, fb);
  ReportApplySummary(session, fb);
  return ApplyExitStatus(outcome, session);
}

}  // namespace tessaret
