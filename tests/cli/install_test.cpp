// cmake --install puts the programs, the window's menu entry and the
// manual pages where a system looks for them.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/run_program.h"
#include "fixtures/temp_dir.h"
#include "platform/process.h"

namespace tessaret {
namespace {

// Installs the finished build into a temporary prefix, so the system's own folders stay untouched,
// then runs the programs from there.
TEST(Install, ProgramsMenuEntryAndManualPages) {
  const char* path = std::getenv("PATH");
  const auto cmake = FindProgramOnPath("cmake", path ? path : "");
  if (!cmake) GTEST_SKIP() << "cmake is not on PATH";
  testing::TempDir dir;
  // Installing copies from the build tree, so the programs must have been built before this test
  // runs.
  const auto r = testing::RunProgram({cmake->string(), "--install", TESSARET_BINARY_DIR, "--prefix", dir.path().string()});
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
  for (const char* program : {"tessaret", "tessaret-workbench"}) {
    const auto installed = dir / "bin" / program;
    ASSERT_TRUE(std::filesystem::exists(installed)) << program;
    const auto version = testing::RunProgram({installed.string(), "--version"});
    EXPECT_EQ(version.out, std::string(program) + " 1.20\n");
  }
  // The window program is optional in a build, so its menu entry is checked only when it was
  // built.
  if (std::filesystem::exists(testing::BuiltProgram("tessaret-gui"))) {
    const std::string entry = testing::ReadText(dir / "share/applications/tessaret-gui.desktop");
    EXPECT_NE(entry.find("\nExec=tessaret-gui\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nExec=tessaret-gui --workbench\n"), std::string::npos) << entry;
  }
  // Skips only what follows; the checks of the programs and the menu entry have already run.
  if (!FindProgramOnPath("help2man", path ? path : "")) GTEST_SKIP() << "help2man is not installed: no manual pages";
  const std::string page = testing::ReadText(dir / "share/man/man1/tessaret.1");
  EXPECT_NE(page.find("-texfix"), std::string::npos);
  // The page source writes each dash of the option as "\-", so the search text has the backslashes
  // too. "-texfix" above is found with or without one before it.
  EXPECT_NE(page.find("\\-\\-check\\-only"), std::string::npos) << page;
}

}  // namespace
}  // namespace tessaret
