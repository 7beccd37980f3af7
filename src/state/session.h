// Everything a program run holds between operations: the state that the
// original kept in its window's unit, grouped by what belongs together.
#pragma once

#include <memory>

#include "core/feedback.h"
#include "core/feedback_relay.h"
#include "core/errors.h"
#include "core/mesh_state.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/random.h"
#include "core/run_options.h"
#include "core/viewer_hooks.h"
#include "integration/objective_data.h"
#include "objectives/objective_pools.h"
#include "integration/objective_relocation.h"
#include "core/view_state.h"

namespace tessaret {

class RegistryFile;

// Where the registry and the drives come from (settings of our front ends).
struct InstallationSettings {
  std::string exeDir;      // --exe-dir; empty: folder of the executable
  std::string winePrefix;  // --wine-prefix; empty: $WINEPREFIX or ~/.wine
  std::string registry;    // --registry=FILE instead of the prefix's system.reg
  std::vector<std::pair<char, std::string>> drives;  // --drive=X:=DIR
  std::string logFile;     // --log=FILE
};

struct Session {
  Paths paths;
  RunOptions options;
  InstallationSettings settings;
  MeshState mesh;
  TerrainTypes terrainTypes;
  ObjectiveClassData objectives;
  ObjectivePools objectivePools;  // the city pools and forest region table of the builders
  ViewState view;
  Random random;
  NumberFormat numberFormat = NumberFormat::FromUserLocale();
  std::shared_ptr<ViewerHooks> viewer = std::make_shared<ViewerHooks>();
  // The registry file in use (the prefix's system.reg or --registry).
  std::shared_ptr<RegistryFile> registry;
  bool terminateRequested = false;
  // Requested steps that failed (a tool that could not start or ended with
  // an error, a restore that failed): the run ends with kExitStepFailed.
  std::vector<std::string> failedSteps;
  // The objectives the last Apply's objective passes skipped.
  ObjectiveSkips objectiveSkips;
  // The worker that owns the mesh state while a projection runs.
  std::shared_ptr<BackgroundTask> meshWorker;
};

// Refuses an operation on the mesh state while a worker owns it.
inline void RequireMeshIdle(const Session& session) {
  if (session.meshWorker && session.meshWorker->running())
    throw UsageError("\"" + session.meshWorker->name() +
                     "\" is still running and owns the mesh; wait until it has finished before starting this operation");
}

}  // namespace tessaret
