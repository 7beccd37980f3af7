// Unapply, which puts the backups of the theater's terrain back.
#pragma once

#include "core/feedback.h"
#include "core/paths.h"
#include "installer/backups.h"

namespace tessaret {

struct Session;

enum class UnapplyOutcome {
  Restored,     // every file that had a backup was restored; the marker is gone
  NothingFound, // no backup was found: nothing changed
  Incomplete,   // a backup could not be put back (each one reported); the marker stays
};

// Unapply (BTN_UndoClick): puts every backup in place of its current file
// (a current file whose backup is missing stays), then removes the marker.
// Each file that cannot be restored is logged and shown with the system's
// reason; its backup stays, so a later Unapply can finish the job. The
// marker is removed, and "Kel Terrain has been unapplied." shown, only when
// every backup was put back.
UnapplyOutcome Unapply(Session& session, Feedback& fb);

}  // namespace tessaret
