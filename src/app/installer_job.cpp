/*
 * Reports every job as finished; session, feedback and job stay untouched.
 */
#include "app/installer_job.h"

namespace tessaret {

int RunInstallerJob(Session& session, Feedback& fb, InstallerJob job) { return kExitFinished; }

}  // namespace tessaret
