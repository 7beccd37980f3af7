// The game's tools as real Windows programs under real Wine: small programs
// built with mingw-w64 stand in for the terrain builder and the texture
// recompressor. They note the arguments and the working folder they get;
// one ends with an error, one ends well having written nothing, one runs
// until the installer is stopped. Making the prefix takes Wine 10 to 60 s,
// so one test makes one prefix and runs every case on it.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/recording_feedback.h"
#include "installer/installer_processes.h"
#include "platform/outside_programs.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::CommandOutput;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

constexpr const char* kMinGw = "x86_64-w64-mingw32-gcc";

// The tool: writes its working folder and arguments, one a line, to
// "tool-run.txt" in that folder, then ends with EXIT_CODE, or with HANG
// runs until it is stopped.
constexpr const char* kToolSource = R"(#include <windows.h>
#include <stdio.h>
int main(int argc, char** argv) {
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, cwd);
  FILE* f = fopen("tool-run.txt", "wb");
  fprintf(f, "%s\n", cwd);
  for (int i = 1; i < argc; ++i) fprintf(f, "%s\n", argv[i]);
  fclose(f);
#ifdef HANG
  for (;;) Sleep(1000);
#endif
  return EXIT_CODE;
}
)";

std::string Quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string Env(const fs::path& prefix) {
  return "WINEPREFIX=" + Quoted(prefix.string()) + " WINEDEBUG=-all DISPLAY= WINEDLLOVERRIDES='mscoree,mshtml=' ";
}

// A folder outside the prefix's drives as Wine names it: on drive Z:.
std::string WineForm(const fs::path& p) {
  std::string w = "Z:" + p.string();
  for (char& c : w) c = c == '/' ? '\\' : c;
  return w;
}

// Every file below a folder with its text.
std::map<std::string, std::string> Files(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = ReadText(e.path());
  return files;
}

TEST(RealWineTools, TheToolsGetTheirArgumentsAndFolderAndTheirEndIsReportedTruly) {
  if (!testing::HaveProgram("wine") || !testing::HaveProgram("wineserver"))
    GTEST_SKIP() << "wine is not installed (Debian package wine): the tools are not run under Wine";
  if (!testing::HaveProgram(kMinGw))
    GTEST_SKIP() << kMinGw << " is not installed (Debian package gcc-mingw-w64-x86-64): no Windows tools can be built";

  TempDir tmp;
  RecordingFeedback fb;
  const DemoInstallation made = MakeDemoInstallation({tmp / "demo", 3, 512}, fb);
  // A prefix made by Wine, with the game's key and the demo's game folder.
  const fs::path prefix = tmp / "prefix";
  const std::string out = CommandOutput(Env(prefix) +
                                        "wine reg add 'HKLM\\SOFTWARE\\MicroProse\\Falcon\\4.0' /v basedir /t REG_SZ "
                                        "/d 'C:\\Falcon4' /f /reg:32 </dev/null 2>&1; " + Env(prefix) + "wineserver -w");
  // The prefix's wineserver is ended however the test ends.
  struct EndWineServer {
    fs::path prefix;
    ~EndWineServer() { CommandOutput(Env(prefix) + "wineserver -k 2>&1"); }
  } endServer{prefix};
  ASSERT_TRUE(fs::is_regular_file(prefix / "system.reg")) << "Wine made no prefix:\n" << out;
  fs::copy(made.gameDir, prefix / "drive_c" / "Falcon4", fs::copy_options::recursive);
  DemoInstallation demo = made;
  demo.prefix = prefix;
  demo.gameDir = prefix / "drive_c" / "Falcon4";
  const fs::path bin = demo.exeDir / "bin";
  const fs::path textures = demo.gameDir / "balkans" / "terrdata" / "texture";

  WriteText(tmp / "tool.c", kToolSource);
  auto build = [&](const std::string& name, const std::string& defines) {
    const std::string log = CommandOutput(std::string(kMinGw) + " -O2 " + defines + " -o " + Quoted((bin / name).string()) +
                                          " " + Quoted((tmp / "tool.c").string()) + " 2>&1");
    ASSERT_TRUE(fs::exists(bin / name)) << log;
  };
  ::setenv("WINEDEBUG", "-all", 1);
  ::setenv("DISPLAY", "", 1);
  auto run = [&](const std::vector<std::string>& args) {
    return testing::StartInstaller(demo, args, tmp / "err");
  };

  {
    SCOPED_TRACE("terrain builder that ends with an error");
    build("sptinstall.exe", "-DEXIT_CODE=3");
    EXPECT_EQ(testing::ExitStatusOf(run({"-sptinstall", "--no-wait", "--quiet"})), 5);
    EXPECT_EQ(ReadText(bin / "tool-run.txt"), WineForm(bin) + "\nC:\\Falcon4\\balkans\\terrdata\n-AUTO\n");
    EXPECT_NE(ReadText(tmp / "err").find("sptinstall.exe ended with exit status 3"), std::string::npos)
        << ReadText(tmp / "err");
    fs::remove(bin / "sptinstall.exe");
    fs::remove(bin / "tool-run.txt");
  }
  const auto before = Files(textures);
  ASSERT_FALSE(before.empty());
  {
    SCOPED_TRACE("recompressor that ends well and writes nothing");
    build("SeasonSwitcher2.exe", "-DEXIT_CODE=0");
    EXPECT_EQ(testing::ExitStatusOf(run({"-texcompress", "--no-wait", "--quiet"})), 5);
    EXPECT_EQ(ReadText(bin / "tool-run.txt"), WineForm(bin) + "\n-0\n");
    EXPECT_NE(ReadText(tmp / "err").find("SeasonSwitcher2.exe ended with exit status 0 but did not write"),
              std::string::npos) << ReadText(tmp / "err");
    EXPECT_EQ(Files(textures), before);
    fs::remove(bin / "tool-run.txt");
  }
  {
    SCOPED_TRACE("recompressor that runs until the installer is stopped");
    build("SeasonSwitcher2.exe", "-DEXIT_CODE=0 -DHANG");
    const pid_t pid = run({"-texcompress", "--no-wait", "--quiet"});
    ASSERT_TRUE(testing::WaitUntil([&] { return fs::exists(bin / "tool-run.txt"); }, std::chrono::seconds(60)));
    ::kill(pid, SIGTERM);
    EXPECT_EQ(testing::ExitStatusOf(pid), 3);
    EXPECT_NE(ReadText(tmp / "err").find("SeasonSwitcher2.exe was stopped"), std::string::npos) << ReadText(tmp / "err");
    EXPECT_EQ(Files(textures), before);
  }
}

}  // namespace
}  // namespace tessaret
