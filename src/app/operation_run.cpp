/*
 * Runs one operation and turns its outcome into an exit status, whether it returns normally,
 * leaves a mark in the session or throws.
 */
#include "app/operation_run.h"

#include "core/errors.h"
#include "installer/installer_job.h"
#include "installer/run_lock.h"
#include "terrain_check/terrain_check.h"

namespace tessaret {

int RunOperation(Session& session, const Operation& op, const std::map<std::string, std::string>& given,
                 Feedback& fb) {
  fb.status(op.caption);
  try {
    const Params params(&op.params, given, session.numberFormat);
    op.run(session, params, fb);
    // A normal return is not yet success: the operation may have noted a termination request or
    // failed steps in the session. Termination wins when both are set.
    if (session.terminateRequested) return kExitTerminated;
    if (!session.failedSteps.empty()) return kExitStepFailed;
    return kExitFinished;
  } catch (const TheaterBusy& e) {
    fb.message(e.what(), op.caption);
    return kExitTheaterBusy;
  } catch (const SilentAbort&) {
    return kExitError;
  } catch (const TerrainCheckFailed&) {
    return kExitCheckFailed;  // the report has been shown
  } catch (const std::exception& e) {
    fb.log(ErrorReport(e));
    fb.message(ErrorReport(e), op.caption);
    return kExitError;
  }
}

}  // namespace tessaret
