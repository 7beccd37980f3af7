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

// Unapply (BTN_UndoClick): removes the marker and puts every backup in place
// of its current file. A current file whose backup is missing stays.
void Unapply(Session& session, Feedback& fb);

}  // namespace tessaret
