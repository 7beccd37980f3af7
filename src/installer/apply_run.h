// The Apply run of the installer: from the firing of the start timer to the
// closing of the window.
#pragma once

#include "state/session.h"
#include "core/feedback.h"

namespace tessaret {

enum class ApplyOutcome {
  Finished,     // the terrain is installed; the window closes
  EarlyReturn,  // the theater files could not be opened; the window stays, nothing changed
  Failed,       // an error ended the run after its message
};

// The start timer's handler (autoTimerTimer): runs the Apply sequence once.
// Errors do not escape: SilentAbort ends the run after the run's own
// message; any other error is shown as the generic error report.
ApplyOutcome RunApply(Session& session, Feedback& fb);

// The Apply sequence (BTN_update_L0Click): log "Apply(...)", the overall
// bar's budget, the optional external tools, the backups before the first
// Apply, then Integrate and, on success, FinishApply. Errors escape.
ApplyOutcome ApplySequence(Session& session, Feedback& fb);

// The maximum of the overall bar before Integrate: 12 plus one per tool.
int64_t ApplyProgressMaximum(const RunOptions& options);

// After a successful Integrate: Applied set, overall bar at 0; "-auto" at
// argument positions 1 to 3 waits 2 s (not with --no-wait) before the
// window closes. Returns true when the window closes (always, as AutoMode
// is on).
bool FinishApply(Session& session, Feedback& fb);

}  // namespace tessaret
