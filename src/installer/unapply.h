// Backups of the theater's terrain before the first Apply, and Unapply,
// which puts them back.
#pragma once

#include "core/feedback.h"
#include "core/paths.h"

namespace tessaret {

struct Session;

// The installation marker, in TerrainDir.
inline constexpr const char* kInstalledMarker = "KelmInstalledDoNotDelete";

// Before the first Apply on a theater (no marker in TerrainDir): copies
// "THEATER.L0" … "THEATER.L5", the campaign save and "THEATER.MEA" to their
// backup names where those do not exist yet, then creates the marker. With
// the marker present nothing happens, so the first backups are kept.
void MakeBackupsBeforeFirstApply(const Paths& paths, Feedback& fb);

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
