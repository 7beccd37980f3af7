// Unapply, which puts the backups of the theater's terrain back.
#pragma once

#include "core/feedback.h"
#include "core/paths.h"
#include "installer/backups.h"

namespace tessaret {

struct Session;

// Unapply (BTN_UndoClick): removes the marker and puts every backup in place
// of its current file. A current file whose backup is missing stays.
void Unapply(Session& session, Feedback& fb);

}  // namespace tessaret
