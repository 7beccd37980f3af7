// The demo installation through the installer: Apply changes the theater,
// Unapply gives every byte of it back.
#include <gtest/gtest.h>

#include <map>

#include "demo/demo_installation.h"
#include "core/recording_feedback.h"
#include "fixtures/run_program.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::BuiltProgram;
using testing::ReadText;
using testing::RunProgram;
using testing::TempDir;

std::map<std::string, std::string> Files(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_symlink()) it.disable_recursion_pending();
    else if (it->is_regular_file()) files[fs::relative(it->path(), root).string()] = ReadText(it->path());
  }
  return files;
}

TEST(DemoRoundTrip, UnapplyAfterApplyGivesBackTheTheaterAndASecondUnapplyChangesNothing) {
  TempDir tmp;
  RecordingFeedback fb;
  const DemoInstallation demo = MakeDemoInstallation({tmp / "demo", 5, 512}, fb);
  const auto original = Files(demo.gameDir);
  const std::vector<std::string> where{"--wine-prefix=" + demo.prefix.string(), "--exe-dir=" + demo.exeDir.string(),
                                       "--no-wait", "--quiet"};
  auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), BuiltProgram("tessaret").string());
    args.insert(args.end(), where.begin(), where.end());
    return RunProgram(args);
  };

  ASSERT_EQ(run({"-texfix"}).exitStatus, 0);
  const auto applied = Files(demo.gameDir);
  const std::string l0 = "balkans/terrdata/terrain/THEATER.L0";
  EXPECT_NE(applied.at(l0), original.at(l0));
  EXPECT_EQ(applied.at("balkans/terrdata/terrain/backupTHEATER.L0"), original.at(l0));
  // A second Apply must not take the applied terrain for the original.
  ASSERT_EQ(run({"-ignoresharedsegments"}).exitStatus, 0);
  EXPECT_EQ(Files(demo.gameDir).at("balkans/terrdata/terrain/backupTHEATER.L0"), original.at(l0));

  ASSERT_EQ(run({"--unapply"}).exitStatus, 0);
  EXPECT_EQ(Files(demo.gameDir), original);
  // Nothing left to restore: said so, with a status that is not success.
  ASSERT_EQ(run({"--unapply"}).exitStatus, 5);
  EXPECT_EQ(Files(demo.gameDir), original);
}

}  // namespace
}  // namespace tessaret
