// Workbench operations of this subsystem: the demo installation.
#include "app/demo_installation.h"
#include "app/operation_table.h"
#include "app/session.h"

namespace tessaret {

namespace {

// Looks up each parameter by its key, so the keys here and those declared in ToolsOperations must
// stay the same. The session is not used.
void MakeDemo(Session&, const Params& p, Feedback& fb) {
  DemoOptions options;
  options.dir = p.text("dir");
  options.seed = static_cast<uint32_t>(p.integer("seed"));
  options.size = static_cast<uint32_t>(p.integer("size"));
  MakeDemoInstallation(options, fb);
}

}  // namespace

// Binds the command name make-demo to MakeDemo together with the defaults for seed and size, 1 and
// 4096.
std::vector<Operation> ToolsOperations() {
  return {
      {"make-demo", "MakeDemoInstallation", "Make demo installation", "Tools", "Demo",
       {{"dir", ParamKind::Path, "", "", "folder of the demo installation (new, empty or an earlier demo)"},
        {"seed", ParamKind::Integer, "1", "", "seed of the synthetic terrain and objectives"},
        {"size", ParamKind::Integer, "4096", "", "posts per side of level 0, a multiple of 512"}},
       MakeDemo},
  };
}

}  // namespace tessaret
