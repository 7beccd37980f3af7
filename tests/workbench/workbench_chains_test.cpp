// Chained workbench commands as a user types them, on a demo installation.
#include <gtest/gtest.h>

#include "core/file_io.h"
#include "fixtures/run_program.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::BuiltProgram;
using testing::RunProgram;
using testing::TempDir;

// Each test gets a fresh demo installation, made by the program under test itself. The commands of
// a chain share one process and therefore one session, while separate calls of run share just the
// files on disk.
class WorkbenchChains : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto made = RunProgram({workbench, "make-demo", "--dir=" + (dir / "demo").string(), "--size=512"});
    // A fatal failure in SetUp makes gtest skip the test body, so no chain runs on a half-made
    // demo.
    ASSERT_EQ(made.exitStatus, 0) << made.err;
  }
  testing::ProgramResult run(std::vector<std::string> words) {
    // The program name and the global options go in front, ahead of the first command of the
    // chain.
    words.insert(words.begin(), {workbench, "--quiet", "--wine-prefix=" + (dir / "demo" / "prefix").string(),
                                 "--exe-dir=" + exeDir.string()});
    return RunProgram(words);
  }
  // A mesh file starts with its width and height as 32-bit integers; a file shorter than 8 bytes
  // must not be passed here.
  static std::pair<int32_t, int32_t> MeshSize(const fs::path& file) {
    const auto bytes = testing::ReadBytes(file);
    return {GetI32(&bytes[0]), GetI32(&bytes[4])};
  }

  TempDir dir;
  const std::string workbench = BuiltProgram("tessaret-workbench").string();
  // This is built from dir, so it has to stay declared after it: members are initialised in the
  // order of declaration.
  const fs::path exeDir = dir / "demo" / "installer";
};

// The chains of the README, word for word.
TEST_F(WorkbenchChains, SaveThenLoadThenSaveAgain) {
  // The demo ships no theater.250: the chain makes one first. Each load of a
  // sized mesh takes one post less than stored.
  auto r = run({"open-3dem", "--width=1199", "--height=1199", "+", "load-250m", "+", "interpolate", "+", "save-250m"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(MeshSize(exeDir / "theater" / "theater.250"), std::make_pair(478, 478));

  r = run({"load-projected", "--overlay", "--upside-down", "--name=N40", "+", "save-terrain-dat"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  // The turned copy keeps the stored size of 478, although the load itself takes 477.
  EXPECT_EQ(MeshSize(exeDir / "N40.SRTM"), std::make_pair(478, 478));
  // Exactly two bytes for each of 477 * 477 posts, 455058 in all: this file has no size header.
  EXPECT_EQ(fs::file_size(exeDir / "theater" / "terrain.dat"), 2u * 477 * 477);
}

TEST_F(WorkbenchChains, AValueOutOfRangeStopsTheChainBeforeItsFirstCommand) {
  const auto r = run({"open-3dem", "--width=1199", "--height=1199", "+", "project-low-mem", "--threads=1000000"});
  EXPECT_EQ(r.exitStatus, 2);
  EXPECT_NE(r.err.find("project-low-mem: --threads=1000000 is out of range: --threads takes an integer from 0 to 256"),
            std::string::npos)
      << r.err;
  // No theater folder means that even the valid first command did not begin.
  EXPECT_FALSE(fs::exists(exeDir / "theater"));
}

}  // namespace
TEST_F(WorkbenchChains, AChoiceOrABoundOfNoFormStopsTheChainBeforeItsFirstCommand) {
  const std::vector<std::string> refused[] = {
      {"project-area", "--resampling=bogus"}, {"scroll-view", "--panel=sideways"},
      {"project-low-mem", "--left=X129"},     {"open-area", "--upper=N4x"},
  };
  // Each bad call is put behind a valid first command, so a check made as late as the command's
  // own turn would be caught.
  for (const auto& call : refused) {
    std::vector<std::string> words{"open-3dem", "--width=1199", "--height=1199", "+"};
    words.insert(words.end(), call.begin(), call.end());
    const auto r = run(words);
    EXPECT_EQ(r.exitStatus, 2) << call[1];
    // The message names the command and repeats the word as typed, as in "project-area:
    // --resampling=bogus".
    EXPECT_NE(r.err.find(call[0] + ": " + words.back()), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(exeDir / "theater")) << call[1];
  }
}

// A value taken from an earlier command is checked as the later command's own.
TEST_F(WorkbenchChains, AValueCarriedToALaterCommandIsCheckedBeforeTheChainStarts) {
  // The longitude is given to estimate-size, which takes decimals, and passes on to e00-to-tdf,
  // which takes whole degrees. x.e00 is not created, yet the message is about the number: values
  // are checked before the file is looked at.
  const auto r = run({"open-3dem", "--width=1199", "--height=1199", "+", "estimate-size", "--center-lon=28.5", "+",
                      "e00-to-tdf", "--file=x.e00"});
  EXPECT_EQ(r.exitStatus, 2);
  EXPECT_NE(r.err.find("e00-to-tdf: --center-lon=28.5 is not an integer: --center-lon takes an integer from -180 to "
                       "180 (the value was given to an earlier command of the chain)"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(exeDir / "theater"));
}

}  // namespace tessaret
