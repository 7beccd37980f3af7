// The installer as a whole process: settings, start-up log, exit statuses.
#include <gtest/gtest.h>

#include "fixtures/run_program.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

using testing::BuiltProgram;
using testing::RunProgram;
using testing::TempDir;

// Path of the built program, not of an installed one.
std::string Installer() { return BuiltProgram("tessaret").string(); }

TEST(InstallerProcess, HelpAndVersion) {
  auto r = RunProgram({Installer(), "--help"});
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_NE(r.out.find("-texfix"), std::string::npos);
  r = RunProgram({Installer(), "--version"});
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out, "tessaret 1.20\n");
}

// Each case adds one bad setting to otherwise harmless arguments, so the status 2 and the message
// come from that setting.
TEST(InstallerProcess, BadSettingsExitNonZeroAndWriteNothing) {
  TempDir dir;
  // Stands for a file that exists but does not have the form of a registry; the cases after it
  // name paths with no file to read.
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
    // A valid log path goes with every case, so a log opened too early would show up in the file
    // count at the end.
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
  // Well-formed, but without the game's key: the settings are accepted and the run fails later,
  // with status 3 instead of 2.
  testing::WriteText(dir / "game.reg", "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n\"x\"=\"y\"\r\n");
  const auto r = RunProgram({Installer(), "--no-wait", "--registry=" + (dir / "game.reg").string(),
                             "--exe-dir=" + dir.path().string(), "--log=" + (dir / "log.txt").string()});
  EXPECT_EQ(r.exitStatus, 3);
  EXPECT_NE(r.err.find("Couldn't find path to Falcon 4.0. Please reinstall it."), std::string::npos);
  EXPECT_NE(r.err.find("Invalid Falcon dir! "), std::string::npos);
  const std::string log = testing::ReadText(dir / "log.txt");
  // The log is written even though the run stops. It ends its lines with CR LF, the program folder
  // gets a closing slash, and the game folder that was not found is logged as an empty value.
  EXPECT_EQ(log.rfind("SRTMPath: " + dir.path().string() + "/\r\nF4Dir: \r\n\r\n", 0), 0u) << log;
}

// Builds a small Wine prefix by hand and follows the game's path from the registry file through
// the drive link to a real folder.
TEST(InstallerProcess, FindsTheGameThroughAWinePrefix) {
  TempDir dir;
  const auto prefix = dir / "prefix";
  std::filesystem::create_directories(prefix / "drive_c/Games/F4/Balkans/TerrData/terrain");
  std::filesystem::create_directories(prefix / "dosdevices");
  // The target is relative to the folder of the link, so "../drive_c" leads from dosdevices back
  // to the prefix.
  std::filesystem::create_symlink("../drive_c", prefix / "dosdevices/c:");
  // The registry file doubles its backslashes and the C++ literal doubles them again: four here
  // are two in the file and one in the value, which becomes C:\Games\F4.
  testing::WriteText(prefix / "system.reg",
                     "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n"
                     "[Software\\\\Wow6432Node\\\\MicroProse\\\\Falcon\\\\4.0] 1700000000\n"
                     "\"basedir\"=\"C:\\\\Games\\\\F4\"\n");
  // --verbose sends the log to standard error, where the F4Dir line is looked for; --quiet does
  // not hold it back. --unapply keeps the run from installing anything.
  const auto r = RunProgram({Installer(), "--no-wait", "--verbose", "--quiet", "--unapply",
                             "--wine-prefix=" + prefix.string(), "--exe-dir=" + dir.path().string()});
  EXPECT_NE(r.err.find("F4Dir: C:\\Games\\F4\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Invalid Falcon dir!"), std::string::npos) << r.err;
}

// A registry that does not name the game: start-up logs and requests termination.
void WriteGameNotFoundRegistry(const std::filesystem::path& path) {
  testing::WriteText(path, "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n\"x\"=\"y\"\r\n");
}

TEST(InstallerProcess, ALogThatCouldNotBeWrittenOrASettingWithoutValueRefusesTheRun) {
  TempDir dir;
  WriteGameNotFoundRegistry(dir / "game.reg");
  // With this registry a run that does start complains that the game's path is missing. The
  // absence of that message below therefore proves that the refusal came first.
  const std::vector<std::string> base{Installer(), "--no-wait", "--registry=" + (dir / "game.reg").string(),
                                      "--exe-dir=" + dir.path().string()};
  const struct {
    std::string arg, error;
  } cases[] = {
      {"--log=" + (dir / "none/log.txt").string(), "the folder " + (dir / "none").string() + " does not exist"},
      {"--log=" + dir.path().string(), "this is a folder, not a file"},
      {"--wine-prefix", "--wine-prefix is missing its value: --wine-prefix=DIR"},
      {"--log=", "--log is missing its value: --log=FILE"},
  };
  for (const auto& c : cases) {
    auto args = base;
    args.push_back(c.arg);
    // The temporary folder holds no tessaret/settings.ini, which keeps the settings of whoever
    // runs the tests out of the result.
    const auto r = RunProgram(args, {"XDG_CONFIG_HOME=" + dir.path().string()});
    EXPECT_EQ(r.exitStatus, 2) << c.arg;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    // Refused before start-up: no message of the run.
    EXPECT_EQ(r.err.find("Couldn't find path"), std::string::npos) << r.err;
  }
}

TEST(InstallerProcess, AnArgumentThatLooksLikeASwitchIsWarnedAboutAndChangesNothing) {
  TempDir dir;
  WriteGameNotFoundRegistry(dir / "game.reg");
  const auto run = [&](const std::string& arg) {
    const auto r = RunProgram({Installer(), "--no-wait", "--registry=" + (dir / "game.reg").string(),
                               "--exe-dir=" + dir.path().string(), "--log=" + (dir / "log.txt").string(), arg},
                              {"XDG_CONFIG_HOME=" + dir.path().string()});
    // Read at once, because the next call writes its log to the same path. All runs share one
    // temporary folder, so the paths in their logs are equal and the logs can be compared.
    return std::make_pair(r, testing::ReadText(dir / "log.txt"));
  };
  const auto [typo, typoLog] = run("-texfx");
  // Status 3 comes from the game that is not found, as it does without the extra argument.
  EXPECT_EQ(typo.exitStatus, 3);
  EXPECT_NE(typo.err.find("tessaret: warning: -texfx is not a switch and changes nothing (the switches are "
                          "-texfix, -flatwater, -ignoresharedsegments, -sptinstall, -texcompress, -balkansupdate, -auto)\n"),
            std::string::npos)
      << typo.err;
  EXPECT_NE(typoLog.find("\r\n-texfx\r\n"), std::string::npos) << typoLog;  // logged as read
  // A plain word is no switch-like argument; the log is the same, but for the word.
  const auto [word, wordLog] = run("abcdef");
  EXPECT_EQ(word.err.find("warning"), std::string::npos) << word.err;
  // Puts "-texfx" in the place of "abcdef", both six characters long, and expects the other log
  // byte for byte. The warning therefore goes to standard error only and leaves no trace in the
  // log.
  EXPECT_EQ(wordLog.substr(0, wordLog.find("abcdef")) + "-texfx" + wordLog.substr(wordLog.find("abcdef") + 6), typoLog);
  // Switches are recognized whatever their case, so this spelling draws no warning.
  const auto [known, knownLog] = run("-TexFix");
  EXPECT_EQ(known.err.find("warning"), std::string::npos) << known.err;
}

TEST(InstallerProcess, TheSettingsFileIsReadAndTheCommandLineOverridesIt) {
  TempDir dir;
  WriteGameNotFoundRegistry(dir / "game.reg");
  std::filesystem::create_directories(dir / "cfg/tessaret");
  // Has to exist, since an --exe-dir that names no folder is refused with status 2.
  std::filesystem::create_directories(dir / "other");
  const auto settings = dir / "cfg/tessaret/settings.ini";
  testing::WriteText(settings, "[settings]\nregistry=" + (dir / "game.reg").string() + "\nexe-dir=" +
                                   dir.path().string() + "\n[drives]\nh=" + dir.path().string() + "\n");
  // HOME points nowhere, so only the file under XDG_CONFIG_HOME can supply settings.
  const std::vector<std::string> env{"XDG_CONFIG_HOME=" + (dir / "cfg").string(), "HOME=/nonexistent"};
  const std::string log = "--log=" + (dir / "log.txt").string();

  // Neither the registry nor the program folder is on the command line; status 3 and the logged
  // path show that both came from the file.
  auto r = RunProgram({Installer(), "--no-wait", log}, env);
  EXPECT_EQ(r.exitStatus, 3) << r.err;
  EXPECT_EQ(testing::ReadText(dir / "log.txt").rfind("SRTMPath: " + dir.path().string() + "/\r\n", 0), 0u);

  // Only the program folder is overridden. The registry still comes from the file, so the run ends
  // the same way.
  r = RunProgram({Installer(), "--no-wait", log, "--exe-dir=" + (dir / "other").string()}, env);
  EXPECT_EQ(r.exitStatus, 3) << r.err;
  EXPECT_EQ(testing::ReadText(dir / "log.txt").rfind("SRTMPath: " + (dir / "other").string() + "/\r\n", 0), 0u);

  r = RunProgram({Installer(), "--help"}, env);
  EXPECT_NE(r.out.find("Settings file: " + settings.string() + " (found)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  2  bad settings or usage"), std::string::npos) << r.out;

  testing::WriteText(settings, "[settings]\nregistry=" + (dir / "game.reg").string() + "\nwine-prefx=/p\n");
  r = RunProgram({Installer(), "--no-wait"}, env);
  EXPECT_EQ(r.exitStatus, 2);
  EXPECT_NE(r.err.find(settings.string() + ", line 3: unknown setting 'wine-prefx'"), std::string::npos) << r.err;

  // Without a file, help still prints the path where one would be looked for.
  r = RunProgram({Installer(), "--help"}, {"XDG_CONFIG_HOME=" + (dir / "none").string()});
  EXPECT_NE(r.out.find("Settings file: " + (dir / "none/tessaret/settings.ini").string() + " (not found)\n"),
            std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace tessaret
