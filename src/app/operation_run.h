// One developer operation run as the workbench's command or the window's
// button runs it: its caption as the status, its errors shown, and the exit
// status the run ends with.
#pragma once

#include <map>
#include <string>

#include "state/session.h"
#include "workbench/operation.h"

namespace tessaret {

// Runs `op` with the given parameter values (checked here). An error is
// logged and shown through `fb` in a message captioned with the operation's
// caption; returns the exit status (kExitFinished, kExitError,
// kExitTerminated, kExitStepFailed, kExitTheaterBusy, kExitCheckFailed).
int RunOperation(Session& session, const Operation& op, const std::map<std::string, std::string>& given,
                 Feedback& fb);

}  // namespace tessaret
