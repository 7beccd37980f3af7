// The installer on a prefix made by Wine itself: Wine writes the registry,
// the installer finds the game through it, and Wine reads what the installer
// writes back. Making a prefix takes Wine 10 to 60 s, so one test makes one
// prefix and checks both directions on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"
#include "installer/external_tools.h"
#include "installer/installation.h"
#include "installer/startup.h"
#include "platform/outside_programs.h"
#include "platform/registry.h"

namespace tessaret {
namespace {

namespace fs = std::filesystem;
using testing::CommandOutput;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

std::string ShellQuoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs a Wine command line (already quoted for the shell) in `prefix`,
// headless and quiet, and waits until the prefix's wineserver has ended:
// only then is the registry on disk, and only then may another program
// change it without Wine writing over the change. Returns what it printed.
std::string InPrefix(const fs::path& prefix, const std::string& command) {
  const std::string env =
      "WINEPREFIX=" + ShellQuoted(prefix.string()) + " WINEDEBUG=-all DISPLAY= WINEDLLOVERRIDES='mscoree,mshtml=' ";
  return CommandOutput(env + command + " </dev/null 2>&1; " + env + "wineserver -w");
}

// The line of `wine reg query` that shows a string value.
std::string QueryLine(const std::string& name, const std::string& data) {
  return "    " + name + "    REG_SZ    " + data + "\r\n";
}

// The line of `value` in a Wine registry file, "" when there is none.
std::string ValueLineIn(const std::string& file, const std::string& value) {
  const std::string start = "\n\"" + value + "\"=";
  const auto at = file.find(start);
  if (at == std::string::npos) return "";
  return file.substr(at + 1, file.find('\n', at + 1) - at - 1);
}

TEST(RealWinePrefix, StartUpFindsTheGameAndWineReadsWhatTheInstallerWrites) {
  if (!testing::HaveProgram("wine") || !testing::HaveProgram("wineserver"))
    GTEST_SKIP() << "wine is not installed (Debian package wine): the start-up on a prefix made by Wine is not tested";

  TempDir tmp;
  const fs::path prefix = tmp / "prefix";
  const std::string made = InPrefix(
      prefix, "wine reg add 'HKLM\\SOFTWARE\\MicroProse\\Falcon\\4.0' /v basedir /t REG_SZ /d 'C:\\Games\\Falcon4' /f /reg:32");
  ASSERT_TRUE(fs::is_regular_file(prefix / "system.reg")) << "Wine made no prefix:\n" << made;
  fs::create_directories(prefix / "drive_c" / "Games" / "Falcon4");
  fs::create_directories(tmp / "installer");

  // The start-up, as the installer runs it on --wine-prefix.
  Session session;
  session.settings.winePrefix = prefix.string();
  session.settings.exeDir = (tmp / "installer").string();
  session.options.arguments = {"tessaret"};
  RecordingFeedback fb;
  OpenInstallation(session, true);
  FormCreate(session, fb);
  ASSERT_GE(fb.logLines().size(), 3u);
  EXPECT_EQ(fb.logLines()[1], "F4Dir: C:\\Games\\Falcon4");
  EXPECT_TRUE(fb.messages().empty()) << fb.messages().front();
  EXPECT_FALSE(session.terminateRequested);
  EXPECT_TRUE(fs::equivalent(session.paths.native(session.paths.F4Dir), prefix / "drive_c" / "Games" / "Falcon4"));

  // The texture step without its program: it redirects the texture keys,
  // waits for the real wineserver, and writes the saved (empty) values back.
  CompressTextures(session, fb);
  EXPECT_EQ(fb.messages(), std::vector<std::string>{"Error creating SeasonSwitcher2.exe process!"});

  // Values written back: one in the game's key, a new key, and a text with
  // every kind of escape Wine's files have.
  const std::string theater = "C:\\Games\\Falcon4\\Balkans Update\\terrdata";
  const std::string tricky = "C:\\Spiel \"F4\"\ta\x01" "7 caf\xC3\xA9" "a \xE4\xB8\xAD";
  RegistryFile& reg = *session.registry;
  reg.writeString(kGameKey, "theaterDir", theater);
  reg.writeString(kGameKey, "tricky", tricky);
  reg.writeString("Software\\HiTiles", "Install_Dir", "C:\\Games\\HiTiles");
  reg.save();
  const std::string ourLine = ValueLineIn(ReadText(prefix / "system.reg"), "tricky");
  ASSERT_FALSE(ourLine.empty());

  // Wine reads them as the 32-bit game would, then changes the registry
  // itself, which makes it write the whole file anew.
  WriteText(prefix / "drive_c" / "check.bat",
            "@echo off\r\n"
            "reg query \"HKLM\\SOFTWARE\\MicroProse\\Falcon\\4.0\" /reg:32\r\n"
            "reg query \"HKLM\\Software\\HiTiles\" /reg:32\r\n"
            "reg add \"HKLM\\Software\\HiTiles\" /v fromWine /d written /f /reg:32\r\n");
  const std::string query = InPrefix(prefix, "wine cmd /c 'C:\\check.bat'");
  EXPECT_NE(query.find(QueryLine("basedir", "C:\\Games\\Falcon4")), std::string::npos) << query;
  EXPECT_NE(query.find(QueryLine("theaterDir", theater)), std::string::npos) << query;
  EXPECT_NE(query.find(QueryLine("objectDir", "")), std::string::npos) << query;
  EXPECT_NE(query.find(QueryLine("Install_Dir", "C:\\Games\\HiTiles")), std::string::npos) << query;

  // Wine's own file: our values survive, written exactly as we wrote them,
  // and it still reads as the machine's registry.
  const std::string rewritten = ReadText(prefix / "system.reg");
  EXPECT_EQ(rewritten.rfind("WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n", 0), 0u);
  EXPECT_EQ(ValueLineIn(rewritten, "tricky"), ourLine);
  const RegistryFile back = RegistryFile::Load(prefix / "system.reg");
  EXPECT_EQ(back.readString(kGameKey, "tricky"), tricky);
  EXPECT_EQ(back.readString(kGameKey, "theaterDir"), theater);
  EXPECT_EQ(back.readString("Software\\HiTiles", "fromWine"), "written");
  EXPECT_EQ(back.readString("Software\\HiTiles", "Install_Dir"), "C:\\Games\\HiTiles");
}

}  // namespace
}  // namespace tessaret
