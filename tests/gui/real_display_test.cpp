// The window program on a real X server (Xvfb), as a player starts it.
#include <gtest/gtest.h>

#include "fixtures/run_program.h"
#include "fixtures/temp_dir.h"
#include "gui_fixture.h"
#include "platform/process.h"

namespace tessaret {
namespace {

// Runs the built program as a separate process and judges it by its exit status, its log and the
// terrain file it leaves behind.
TEST(RealDisplay, InstallerWindowRunsApplyAndClosesUnderXvfb) {
  const char* path = std::getenv("PATH");
  const auto xvfbRun = FindProgramOnPath("xvfb-run", path ? path : "");
  if (!xvfbRun) GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb): the window was not tried on an X server";

  testing::DemoSession demo;
  const auto log = demo.dir / "gui.log";
  const auto level0 = demo.demo.terrainDir / "THEATER.L0";
  // Read before the run, so that different bytes afterwards show that the apply wrote the file.
  const auto before = testing::ReadBytes(level0);
  // DemoSession has set the platform to offscreen in this process, so the child is given xcb
  // explicitly. With -a, xvfb-run looks for a free display number, so a server already running
  // does not get in the way.
  const testing::ProgramResult r = testing::RunProgram(
      {xvfbRun->string(), "-a", testing::BuiltProgram("tessaret-gui").string(), "--wine-prefix=" + demo.demo.prefix.string(),
       "--exe-dir=" + demo.demo.exeDir.string(), "--no-wait", "--log=" + log.string(), "-texfix"},
      {"QT_QPA_PLATFORM=xcb"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_NE(testing::ReadBytes(level0), before) << "the terrain was merged";
  const std::string text = testing::ReadText(log);
  EXPECT_NE(text.find("start kelm"), std::string::npos);
  EXPECT_NE(text.find("-texfix"), std::string::npos) << "the switch reached start-up";
}

}  // namespace
}  // namespace tessaret
