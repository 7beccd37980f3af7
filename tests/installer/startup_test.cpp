/*
 * Checks how the installer finds the game and reads its switches at startup. OpenInstallation
 * takes the settings (a registry export or a Wine prefix, drives, the program's folder) and
 * FormCreate then fills the session's paths and options, logging as it goes. A game folder that
 * cannot be used leads to a message and a request to terminate, noted in the session, while bad
 * settings make OpenInstallation or ParseInstallationSetting throw a UsageError. Most tests go
 * through the Installation fixture, which builds a small game folder on disk.
 */
#include "installer/startup.h"

#include <gtest/gtest.h>

#include "installer/installation.h"
#include "core/recording_feedback.h"
#include "fixtures/temp_dir.h"
#include "platform/registry.h"

namespace tessaret {
namespace {

using testing::TempDir;

// A prefix-less installation: a regedit export naming the game folder.
struct Installation {
  TempDir dir;
  Session session;
  RecordingFeedback fb;

  // Takes the registry line as it stands in the export, where backslashes are doubled: the C++
  // text "G:\\\\game" is G:\\game in the file and G:\game once read. Drive G is mapped to the
  // temporary folder, so that path leads to its game folder.
  explicit Installation(const std::string& basedirLine, std::vector<std::string> args = {"/opt/t/tessaret"}) {
    // The mixed case is deliberate: the paths checked later are in lower case and must still find
    // this folder.
    std::filesystem::create_directories(dir / "game/Balkans/TerrData");
    testing::WriteText(dir / "game.reg", "Windows Registry Editor Version 5.00\r\n\r\n"
                                         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\MicroProse\\Falcon\\4.0]\r\n" +
                                             basedirLine + "\r\n");
    session.settings.registry = (dir / "game.reg").string();
    session.settings.exeDir = dir.path().string();
    session.settings.drives.emplace_back('g', dir.path().string());
    session.options.arguments = std::move(args);
  }
  void start() {
    // This has to come first, as FormCreate works on the installation that it opens.
    OpenInstallation(session, true);
    FormCreate(session, fb);
  }
};

TEST(Startup, LogOrderAndPathsForAGoodInstallation) {
  Installation inst("\"basedir\"=\"G:\\\\game\"", {"/opt/t/tessaret", "-TexCompress", "--no-wait", "-sptinstall"});
  inst.start();
  const auto& log = inst.fb.logLines();
  const std::string exeDir = inst.session.paths.ExeDir;
  // Three lines on the folders, one for each of the 30 argument positions from 0 to 29, and one
  // more for each of the two switches recognised, 35 in all.
  ASSERT_EQ(log.size(), 3u + 30u + 2u);
  EXPECT_EQ(log[0], "SRTMPath: " + exeDir);
  EXPECT_EQ(log[1], "F4Dir: G:\\game");
  EXPECT_EQ(log[2], "G:\\game");
  EXPECT_EQ(log[3], "/opt/t/tessaret");
  EXPECT_EQ(log[4], "-TexCompress");
  EXPECT_EQ(log[5], "-texcompress");  // the switch line follows its argument
  EXPECT_EQ(log[6], "--no-wait");
  EXPECT_EQ(log[7], "-sptinstall");
  EXPECT_EQ(log[8], "-sptinstall");
  // Four arguments were given, so positions 4 to 29 are logged as 26 empty lines, at 9 to 34.
  for (std::size_t i = 9; i < log.size(); ++i) EXPECT_EQ(log[i], "") << i;

  const Paths& p = inst.session.paths;
  EXPECT_EQ(p.TheaterDir, "G:\\game\\balkans\\terrdata");
  EXPECT_EQ(p.TerrainDir, "G:\\game\\balkans\\terrdata\\terrain\\");
  EXPECT_EQ(p.TextureDir, "G:\\game\\balkans\\terrdata\\texture\\");
  // ExeDir is joined without a separator, so it must already end in one.
  EXPECT_EQ(p.PalettePath, exeDir + "bin\\palette.bmp");
  EXPECT_EQ(p.TheaterName, "korea");
  // The theater folder is found although its case differs on disk.
  EXPECT_TRUE(std::filesystem::is_directory(p.native(p.TheaterDir)));
  EXPECT_FALSE(inst.session.terminateRequested);
  EXPECT_TRUE(inst.fb.messages().empty());
  EXPECT_EQ(inst.fb.statuses(), std::vector<std::string>{"G:\\game"});
}

// A switch counts in upper or lower case, but only as a whole and with its dash: "-texfix2" and
// "texfix" set nothing.
TEST(Startup, SwitchTable) {
  const struct {
    std::vector<std::string> args;
    bool texFix, skipFlat, spt, tex, balkans;
  } cases[] = {
      {{"x"}, false, false, false, false, false},
      {{"x", "-TEXFIX"}, true, false, false, false, false},
      {{"x", "-TexFix"}, true, false, false, false, false},
      {{"x", "-texfix2", "texfix", "-auto"}, false, false, false, false, false},
      {{"x", "-IgnoreSharedSegments", "-balkansupdate"}, false, true, false, false, true},
  };
  for (const auto& c : cases) {
    Installation inst("\"basedir\"=\"G:\\\\game\"", c.args);
    inst.start();
    const RunOptions& o = inst.session.options;
    EXPECT_EQ(o.TexFix, c.texFix);
    EXPECT_EQ(o.skipFlatSegments, c.skipFlat);
    EXPECT_EQ(o.SptInstall, c.spt);
    EXPECT_EQ(o.TexCompress, c.tex);
    EXPECT_EQ(o.BalkansUpdate, c.balkans);
    // These three do not depend on the arguments: they hold with "-auto" in the list and without
    // it.
    EXPECT_TRUE(o.AutoMode);
    EXPECT_TRUE(o.UnapplyAllowed);
    EXPECT_FALSE(o.Applied);
  }
}

TEST(Startup, FlatWaterIsReadLikeTheOtherSwitches) {
  // The vectors have 30 and 31 elements, so their last positions are 29 and 30, on either side of
  // the limit up to which switches are read.
  std::vector<std::string> at29(30, ""), at30(31, "");
  at29[0] = at30[0] = "x";
  at29[29] = at30[30] = "-flatwater";
  const struct {
    std::vector<std::string> args;
    bool flatWater;
  } cases[] = {
      {{"x", "-texfix", "-FlatWater"}, true}, {{"x", "-flatwater2"}, false}, {at29, true}, {at30, false}};
  for (const auto& c : cases) {
    Installation inst("\"basedir\"=\"G:\\\\game\"", c.args);
    inst.start();
    EXPECT_EQ(inst.session.options.FlatWater, c.flatWater);
  }
}

TEST(Startup, SwitchAtPositionThirtyIsIgnored) {
  std::vector<std::string> args(31, "");
  args[0] = "x";
  // Position 29 is the last one looked at, so this switch counts and the one after it does not.
  args[29] = "-sptinstall";
  args[30] = "-texfix";
  Installation inst("\"basedir\"=\"G:\\\\game\"", args);
  inst.start();
  EXPECT_TRUE(inst.session.options.SptInstall);
  EXPECT_FALSE(inst.session.options.TexFix);
}

TEST(Startup, MissingValueShowsBothMessagesAndRequestsTermination) {
  // The key exists but has no basedir value. The path stays empty, which gives the message about
  // the missing path and then the one about the folder, with nothing after its last space.
  Installation inst("\"other\"=\"x\"");
  inst.start();
  EXPECT_EQ(inst.fb.messages(), (std::vector<std::string>{"Couldn't find path to Falcon 4.0. Please reinstall it.",
                                                          "Invalid Falcon dir! "}));
  EXPECT_TRUE(inst.session.terminateRequested);
  EXPECT_EQ(inst.fb.logLines()[1], "F4Dir: ");
  EXPECT_EQ(inst.fb.logLines()[2], "");
}

TEST(Startup, MissingFolderShowsInvalidDir) {
  Installation inst("\"basedir\"=\"G:\\\\nothere\"");
  inst.start();
  ASSERT_EQ(inst.fb.messages().size(), 1u);
  // The value was found this time, so only the folder message appears. Its start is compared with
  // the path, and the system's reason in brackets is looked for separately.
  EXPECT_EQ(inst.fb.messages()[0].rfind("Invalid Falcon dir! G:\\nothere (", 0), 0u) << inst.fb.messages()[0];
  EXPECT_NE(inst.fb.messages()[0].find(": No such file or directory)"), std::string::npos);
  EXPECT_TRUE(inst.session.terminateRequested);
}

TEST(Startup, GameFolderOnAnUnmappedDriveNamesTheDriveAndItsSetting) {
  // The fixture maps only drive G, so Q: has no folder to look in. The message must say so and not
  // just report a missing folder, as the remedy is a mapping.
  Installation inst("\"basedir\"=\"Q:\\\\Falcon4\"");
  inst.start();
  ASSERT_EQ(inst.fb.messages().size(), 1u);
  EXPECT_EQ(inst.fb.messages()[0],
            "Invalid Falcon dir! Q:\\Falcon4 (it lies on drive Q:, which is not mapped: map it with --drive=q:=DIR or a "
            "line q=DIR under [drives] in the settings file)");
  EXPECT_TRUE(inst.session.terminateRequested);
}

// The game's key in a new prefix, as current Wine writes it for
// "reg add 'HKLM\SOFTWARE\MicroProse\Falcon\4.0' /v basedir ... /reg:32".
const char kCurrentWineSystemReg[] =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to REGISTRY\\\\Machine\n"
    "\n"
    "#arch=win64\n"
    "\n"
    "[Software\\\\Wow6432Node\\\\MicroProse\\\\Falcon\\\\4.0] 1797815455\n"
    "#time=1dd90e82153c874\n"
    "\"basedir\"=\"C:\\\\Games\\\\Falcon4\"\n"
    "\n"
    "[Software\\\\Wow6432Node\\\\Microsoft\\\\Clients] 1797815448\n"
    "#time=1dd90e81ce87dc0\n";

// Uses no registry export and no drive setting: both the key and drive C: have to come from the
// prefix. The key is under Wow6432Node, where a 64-bit prefix keeps the entries of 32-bit
// programs.
TEST(Startup, FindsTheGameInAPrefixOfCurrentWine) {
  TempDir dir;
  const auto prefix = dir / "prefix";
  std::filesystem::create_directories(prefix / "drive_c/Games/Falcon4");
  std::filesystem::create_directories(prefix / "dosdevices");
  // The link's target is relative to dosdevices, so "../drive_c" is the drive_c folder of this
  // same prefix.
  std::filesystem::create_symlink("../drive_c", prefix / "dosdevices/c:");
  testing::WriteText(prefix / "system.reg", kCurrentWineSystemReg);
  Session session;
  session.settings.winePrefix = prefix.string();
  session.settings.exeDir = dir.path().string();
  session.options.arguments = {"tessaret"};
  RecordingFeedback fb;
  OpenInstallation(session, true);
  FormCreate(session, fb);
  EXPECT_EQ(fb.logLines()[1], "F4Dir: C:\\Games\\Falcon4");
  EXPECT_TRUE(fb.messages().empty());
  EXPECT_FALSE(session.terminateRequested);
}

TEST(Startup, BadSettingsAreRefusedClearly) {
  Session s;
  RunOptions o;
  // Three ways to get a drive wrong: no folder after the equals sign, no equals sign at all, and a
  // folder that does not exist.
  EXPECT_THROW(ParseInstallationSetting("--drive=h:=", s.settings, o), UsageError);
  EXPECT_THROW(ParseInstallationSetting("--drive=h", s.settings, o), UsageError);
  TempDir dir;
  EXPECT_THROW(ParseInstallationSetting("--drive=h:=" + (dir / "none").string(), s.settings, o), UsageError);
  EXPECT_TRUE(ParseInstallationSetting("--drive=H:=" + dir.path().string(), s.settings, o));
  // The letter was given as H and is kept in lower case, so one drive cannot be stored under two
  // spellings.
  EXPECT_EQ(s.settings.drives.back().first, 'h');

  Session noReg;
  noReg.settings.winePrefix = dir.path().string();  // a prefix without system.reg
  try {
    OpenInstallation(noReg, true);
    FAIL();
  } catch (const UsageError& e) {
    // The prefix folder itself exists, so the message has to name the file that is missing from
    // it.
    EXPECT_NE(std::string(e.what()).find("system.reg"), std::string::npos);
  }
  Session badExe;
  badExe.settings.exeDir = (dir / "missing").string();
  // The program's folder is checked even when the second argument is false.
  EXPECT_THROW(OpenInstallation(badExe, false), UsageError);
  Session badReg;
  // The file can be read but has no header of a known registry format, so it is refused and not
  // taken for an empty registry.
  testing::WriteText(dir / "x.reg", "not a registry\n");
  badReg.settings.registry = (dir / "x.reg").string();
  EXPECT_THROW(OpenInstallation(badReg, true), UsageError);
}

}  // namespace
}  // namespace tessaret
