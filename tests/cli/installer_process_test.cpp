// The installer as a whole process: settings, start-up log, exit statuses.
#include <gtest/gtest.h>

#include "fixtures/run_program.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

using testing::BuiltProgram;
using testing::RunProgram;
using testing::TempDir;

std::string Installer() { return BuiltProgram("tessaret").string(); }

TEST(InstallerProcess, HelpAndVersion) {
  auto r = RunProgram({Installer(), "--help"});
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_NE(r.out.find("-texfix"), std::string::npos);
  r = RunProgram({Installer(), "--version"});
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out, "tessaret 1.20\n");
}

TEST(InstallerProcess, BadSettingsExitNonZeroAndWriteNothing) {
  TempDir dir;
  testing::WriteText(dir / "bad.reg", "this is no registry\n");
  const struct {
    std::vector<std::string> args;
    const char* inError;
  } cases[] = {
      {{"--drive=h:="}, "no folder given"},
      {{"--answer=maybe"}, "yes or no"},
      {{"--frobnicate"}, "unknown setting --frobnicate"},
      {{"--registry=" + (dir / "bad.reg").string()}, "bad.reg"},
      {{"--registry=" + (dir / "none.reg").string()}, "none.reg: no such file"},
      {{"--registry=" + dir.path().string()}, ": no such file"},
      {{"--wine-prefix=" + dir.path().string()}, "system.reg"},
      {{"--exe-dir=" + (dir / "none").string()}, "no such folder"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{Installer(), "--no-wait", "--log=" + (dir / "log.txt").string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = RunProgram(args);
    EXPECT_EQ(r.exitStatus, 2) << c.args[0];
    EXPECT_NE(r.err.find(c.inError), std::string::npos) << r.err;
  }
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);  // only bad.reg: no log written when the settings were refused
}

TEST(InstallerProcess, GameNotFoundRequestsTerminationAndSavesTheLog) {
  TempDir dir;
  testing::WriteText(dir / "game.reg", "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n\"x\"=\"y\"\r\n");
  const auto r = RunProgram({Installer(), "--no-wait", "--registry=" + (dir / "game.reg").string(),
                             "--exe-dir=" + dir.path().string(), "--log=" + (dir / "log.txt").string()});
  EXPECT_EQ(r.exitStatus, 3);
  EXPECT_NE(r.err.find("Couldn't find path to Falcon 4.0. Please reinstall it."), std::string::npos);
  EXPECT_NE(r.err.find("Invalid Falcon dir! "), std::string::npos);
  const std::string log = testing::ReadText(dir / "log.txt");
  EXPECT_EQ(log.rfind("SRTMPath: " + dir.path().string() + "/\r\nF4Dir: \r\n\r\n", 0), 0u) << log;
}

TEST(InstallerProcess, FindsTheGameThroughAWinePrefix) {
  TempDir dir;
  const auto prefix = dir / "prefix";
  std::filesystem::create_directories(prefix / "drive_c/Games/F4/Balkans/TerrData/terrain");
  std::filesystem::create_directories(prefix / "dosdevices");
  std::filesystem::create_symlink("../drive_c", prefix / "dosdevices/c:");
  testing::WriteText(prefix / "system.reg",
                     "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n"
                     "[Software\\\\Wow6432Node\\\\MicroProse\\\\Falcon\\\\4.0] 1700000000\n"
                     "\"basedir\"=\"C:\\\\Games\\\\F4\"\n");
  const auto r = RunProgram({Installer(), "--no-wait", "--verbose", "--quiet", "--unapply",
                             "--wine-prefix=" + prefix.string(), "--exe-dir=" + dir.path().string()});
  EXPECT_NE(r.err.find("F4Dir: C:\\Games\\F4\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Invalid Falcon dir!"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tessaret
