// The start of the installer: game folder from the registry, the program's
// paths, the command-line switches, and the start-up log.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "state/session.h"

namespace tessaret {

// The caption of the program's messages.
inline constexpr const char* kAppTitle = "Kelm - Tessaret";

// FormCreate: with the installation already opened (OpenInstallation),
// reads "basedir", builds the paths, reads the switches of argument
// positions 0 to 29 from `session.options.arguments` and logs as it goes.
// A missing or invalid game folder shows its message and sets
// `session.terminateRequested`; start-up goes on.
void FormCreate(Session& session, Feedback& fb);

// Why `dir` (Windows form, as the registry gives it) is no game folder:
// nullopt for a folder; "" for an empty name; else the reason: a NUL in the
// name, or the native path with the system's reason (too long, does not
// exist, no permission) or "not a folder".
std::optional<std::string> GameFolderProblem(const Paths& paths, const std::string& dir);

// Compares an argument with the switch table (lower-cased, exact) and sets
// the option; returns the switch text to log, or empty.
std::string ApplySwitch(const std::string& argument, RunOptions& options);

}  // namespace tessaret

namespace tessaret {

// The workbench's start: the same paths as FormCreate, from the registry
// when there is one, without the installer's messages and switches; a
// missing game folder is logged, and only operations on the theater fail.
void WorkbenchStartup(Session& session, Feedback& fb);

}  // namespace tessaret
