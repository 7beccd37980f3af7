// The installer's exit status and last words when a requested step fails
// or the run is asked to end, on real processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <map>

#include "core/recording_feedback.h"
#include "installer/installer_processes.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

struct InstallerRun : ::testing::Test {
  TempDir tmp;
  DemoInstallation demo;
  std::vector<std::vector<uint8_t>> original;
  std::string noWine;  // a PATH without Wine: the stand-in programs run themselves

  void SetUp() override {
    RecordingFeedback fb;
    demo = MakeDemoInstallation({tmp / "demo", 3, 512}, fb);
    original = Levels();
    fs::create_directories(tmp / "no-wine");
    noWine = (tmp / "no-wine").string();
  }
  std::vector<std::vector<uint8_t>> Levels() const {
    std::vector<std::vector<uint8_t>> out;
    for (int k = 0; k < 6; ++k) out.push_back(ReadBytes(demo.terrainDir / ("THEATER.L" + std::to_string(k))));
    return out;
  }
  // A stand-in for one of the game's programs in the installer's tool folder.
  void StandIn(const std::string& name, const std::string& body) {
    const fs::path p = demo.exeDir / "bin" / name;
    WriteText(p, "#!/bin/sh\nPATH=/usr/bin:/bin\n" + body + "\n");
    ::chmod(p.c_str(), 0755);
  }
  std::map<std::string, std::string> Textures() const {
    std::map<std::string, std::string> files;
    const fs::path dir = demo.gameDir / "balkans" / "terrdata" / "texture";
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = ReadText(e.path());
    return files;
  }
};

TEST_F(InstallerRun, ARequestedStepThatFailsEndsTheRunWithItsOwnStatus) {
  struct Case {
    const char* sw;
    const char* program;  // stand-in body, or nullptr for none
    const char* lastWords;
  } cases[] = {
      {"-texcompress", nullptr,
       "Requested steps that failed: -texcompress (SeasonSwitcher2.exe could not be started: "},
      {"-sptinstall", "exit 7", "Requested steps that failed: -sptinstall (sptinstall.exe ended with exit status 7)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sw);
    if (c.program) StandIn("sptinstall.exe", c.program);
    const auto textures = Textures();
    const pid_t pid = testing::StartInstaller(demo, {c.sw, "--no-wait", "--quiet"}, tmp / "err", noWine);
    EXPECT_EQ(testing::ExitStatusOf(pid), 5);
    const std::string err = ReadText(tmp / "err");
    EXPECT_NE(err.find(c.lastWords), std::string::npos) << err;
    // The merge itself ran, as the run goes on after a tool; no texture was lost.
    EXPECT_NE(Levels(), original);
    EXPECT_EQ(Textures(), textures);
  }
}

TEST_F(InstallerRun, ATerminationRequestStopsTheToolAndEndsTheRunBeforeTheMerge) {
  StandIn("sptinstall.exe", "echo $$ > started\nsleep 30\n: > finished");
  const pid_t pid = testing::StartInstaller(demo, {"-sptinstall", "--no-wait", "--quiet"}, tmp / "err", noWine);
  const fs::path started = demo.exeDir / "bin" / "started";
  ASSERT_TRUE(testing::WaitUntil([&] { return !ReadText(started).empty(); }));
  const pid_t tool = static_cast<pid_t>(std::stol(ReadText(started)));
  ::kill(pid, SIGTERM);
  EXPECT_EQ(testing::ExitStatusOf(pid), 3);
  EXPECT_NE(ReadText(tmp / "err").find("Termination requested: sptinstall.exe was stopped; the terrain was not installed."),
            std::string::npos)
      << ReadText(tmp / "err");
  EXPECT_TRUE(testing::WaitUntil([&] { return ::kill(tool, 0) != 0; }, std::chrono::seconds(2)));
  EXPECT_FALSE(fs::exists(demo.exeDir / "bin" / "finished"));
  EXPECT_EQ(Levels(), original);
}

}  // namespace
}  // namespace tessaret
