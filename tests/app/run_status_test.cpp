// The run sequence as whole processes: what a stop during the pauses gives,
// and that the terminal program and the window end the same run with the
// same status.
#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "core/null_feedback.h"
#include "demo/demo_installation.h"
#include "fixtures/run_program.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

using testing::BuiltProgram;
using testing::RunProgram;
using testing::TempDir;

struct Demo {
  TempDir dir;
  DemoInstallation demo;
  Demo() {
    NullFeedback fb;
    demo = MakeDemoInstallation({dir / "demo", 3, 512}, fb);
  }
  std::vector<std::string> args(const std::string& program, std::vector<std::string> more) const {
    std::vector<std::string> all{BuiltProgram(program).string(), "--wine-prefix=" + demo.prefix.string(),
                                 "--exe-dir=" + demo.exeDir.string()};
    all.insert(all.end(), more.begin(), more.end());
    return all;
  }
};

std::vector<std::string> Env() { return {"XDG_CONFIG_HOME=/nonexistent", "QT_QPA_PLATFORM=offscreen"}; }

std::vector<std::string> Programs() {
  std::vector<std::string> programs{"tessaret"};
  if (std::filesystem::exists(BuiltProgram("tessaret-gui"))) programs.push_back("tessaret-gui");
  return programs;
}

// SIGTERM or SIGINT during the 2 s start pause or the 3 s wait for the
// theater's handles stops the run like every other stop: status 3, and the
// level files as they were.
TEST(RunStatus, AStopDuringThePausesEndsWithThreeAndChangesNothing) {
  const struct {
    int signal;
    const char* after;  // the log line that starts the pause
  } cases[] = {
      {SIGTERM, "F4Dir: "},
      {SIGINT, "F4Dir: "},
      {SIGTERM, "\nIntegrate\n"},
  };
  for (const std::string& program : Programs())
    for (const auto& c : cases) {
      SCOPED_TRACE(program + " " + c.after);
      Demo d;
      const auto level0 = d.demo.terrainDir / "THEATER.L0";
      const std::string before = testing::ReadText(level0);
      // Well inside the pause that follows the line (2 s, 3 s).
      const auto r = RunProgram(d.args(program, {"--verbose"}), Env(), testing::SignalWhen{c.signal, c.after, 400});
      EXPECT_EQ(r.exitStatus, 3) << r.err;
      EXPECT_EQ(testing::ReadText(level0), before);
      EXPECT_FALSE(std::filesystem::exists(d.demo.terrainDir / "backupTHEATER.L0"));
    }
}

// The same run in the terminal program and in the window (which answers
// for the user and closes) ends with the same status.
TEST(RunStatus, TheWindowEndsEachRunWithTheTerminalsStatus) {
  if (Programs().size() < 2) GTEST_SKIP() << "tessaret-gui is not built (Qt 6 Widgets missing)";
  const struct {
    std::vector<std::string> args;
    bool removeLevel;
    int status;
  } cases[] = {
      {{"--frobnicate"}, false, 2},
      {{"--log="}, false, 2},
      {{"-texfix", "--check"}, false, 0},
      {{"--check-only"}, false, 0},
      {{"--unapply"}, false, 5},  // nothing to restore
      {{}, true, 4},              // a theater file missing
      {{"--check-only"}, true, 1},
  };
  for (const auto& c : cases) {
    std::vector<int> statuses;
    for (const std::string& program : Programs()) {
      Demo d;
      if (c.removeLevel) std::filesystem::remove(d.demo.terrainDir / "THEATER.O3");
      std::vector<std::string> more{"--no-wait", "--answer=yes"};
      more.insert(more.end(), c.args.begin(), c.args.end());
      const auto r = RunProgram(d.args(program, more), Env());
      statuses.push_back(r.exitStatus);
      EXPECT_EQ(r.exitStatus, c.status) << program << " " << (c.args.empty() ? "" : c.args[0]) << "\n" << r.err;
    }
    EXPECT_EQ(statuses[0], statuses[1]);
  }
}

}  // namespace
}  // namespace tessaret
