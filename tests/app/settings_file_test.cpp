/*
 * Writes small settings files into a temporary folder and checks the command-line arguments they
 * turn into, each kept with its line number. The entries are then applied to a Session and a
 * FrontEndSettings, where a later setting replaces an earlier one. The tests that look up the home
 * or config folder change HOME and XDG_CONFIG_HOME for the whole process, so they save the old
 * values first and put them back at the end.
 */
#include "app/settings_file.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/settings.h"
#include "fixtures/temp_dir.h"

namespace tessaret {
namespace {

using testing::TempDir;
using testing::WriteText;

// Joins line number and argument into one string, so that a single comparison checks the values,
// their order and their lines.
std::vector<std::string> Arguments(const SettingsFile& f) {
  std::vector<std::string> args;
  for (const auto& e : f.entries) args.push_back(std::to_string(e.line) + " " + e.argument);
  return args;
}

TEST(SettingsFile, DrivesAndSettingsBecomeTheCommandLineSettings) {
  TempDir dir;
  const auto path = dir / "settings.ini";
  WriteText(path,
            "; the developer folders\r\n"
            "[Drives]\r\n"
            "h = " + dir.path().string() + "\r\n"
            "E:=" + dir.path().string() + "\r\n"
            "\r\n"
            "[settings]\n"
            "# a comment\n"
            "Wine-Prefix = \"/data/my prefix\"\n"
            "registry=/data/system.reg\n"
            "no-wait=false\n"
            "no-wait=true\n");
  const SettingsFile f = ReadSettingsFile(path);
  EXPECT_TRUE(f.found);
  EXPECT_EQ(Arguments(f), (std::vector<std::string>{"3 --drive=h:=" + dir.path().string(),
                                                    "4 --drive=e:=" + dir.path().string(),
                                                    "8 --wine-prefix=/data/my prefix", "9 --registry=/data/system.reg",
                                                    "11 --no-wait"}));

  // The command line, read after the file, overrides it.
  Session session;
  FrontEndSettings settings;
  ApplySettingsFile(f, session, settings);
  ParseFrontEndSetting("--wine-prefix=/other", session, settings);
  EXPECT_EQ(session.settings.winePrefix, "/other");
  EXPECT_EQ(session.settings.registry, "/data/system.reg");
  EXPECT_TRUE(session.options.noWait);
  ASSERT_EQ(session.settings.drives.size(), 2u);
  EXPECT_EQ(session.settings.drives[0].first, 'h');

  // A missing file is no error: it reads as not found, with no entries.
  const SettingsFile none = ReadSettingsFile(dir / "none.ini");
  EXPECT_FALSE(none.found);
  EXPECT_TRUE(none.entries.empty());
}

// "~/" is the home folder; --help says whether the file would be taken.
TEST(SettingsFile, TildeIsTheHomeFolderAndHelpTellsARefusedFile) {
  TempDir dir;
  const char* oldHome = std::getenv("HOME");
  // Copied because setenv may invalidate the pointer from getenv. Afterwards oldHome only tells
  // whether HOME was set at all.
  const std::string keep = oldHome ? oldHome : "";
  ::setenv("HOME", dir.path().c_str(), 1);
  // Must exist before the description below: a drive mapped to a missing folder gets the file
  // refused, as the second refused case shows.
  std::filesystem::create_directories(dir / "srtm");
  const auto path = dir / "settings.ini";
  // A tilde is replaced only at the start of a value, alone or before a slash, also inside quotes.
  // In "a~/b" it is an ordinary character.
  WriteText(path, "[drives]\nh=~/srtm\n[settings]\nwine-prefix=~\nregistry=\"~/my prefix/system.reg\"\nexe-dir=a~/b\n");
  EXPECT_EQ(Arguments(ReadSettingsFile(path)),
            (std::vector<std::string>{"2 --drive=h:=" + (dir / "srtm").string(), "4 --wine-prefix=" + dir.path().string(),
                                      "5 --registry=" + (dir / "my prefix/system.reg").string(), "6 --exe-dir=a~/b"}));
  EXPECT_EQ(DescribeSettingsFile(path), "Settings file: " + path.string() + " (found)");

  const struct {
    const char* text;
    const char* refusal;
  } refused[] = {
      {"[settings]\nwine-prefx=/p\n", "line 2: unknown setting 'wine-prefx'"},
      {"[drives]\nh=~/none\n", "line 2: --drive=h:="},  // a folder that does not exist
  };
  for (const auto& r : refused) {
    WriteText(path, r.text);
    // The description applies the file's settings as a trial and puts the refusal into its text
    // instead of throwing, so --help can still print it.
    const std::string shown = DescribeSettingsFile(path);
    EXPECT_EQ(shown.rfind("Settings file: " + path.string() + " (found, but refused: ", 0), 0u) << shown;
    EXPECT_NE(shown.find(r.refusal), std::string::npos) << shown;
  }
  if (oldHome) ::setenv("HOME", keep.c_str(), 1);
  else ::unsetenv("HOME");
}

TEST(SettingsFile, FoundInTheUsersConfigFolder) {
  // Returns a copy in an optional, which keeps an unset variable apart from an empty one.
  const auto keep = [](const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const auto xdg = keep("XDG_CONFIG_HOME"), home = keep("HOME");
  ::setenv("HOME", "/home/pilot", 1);
  ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(SettingsFilePath(), "/cfg/tessaret/settings.ini");
  ::setenv("XDG_CONFIG_HOME", "", 1);
  // An empty XDG_CONFIG_HOME counts as unset, so the path falls back to .config under HOME.
  EXPECT_EQ(SettingsFilePath(), "/home/pilot/.config/tessaret/settings.ini");
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("HOME");
  EXPECT_EQ(SettingsFilePath(), "");
  EXPECT_EQ(DescribeSettingsFile(""), "Settings file: none (neither XDG_CONFIG_HOME nor HOME is set)");
  // Both variables are unset by now, so one that was unset at the start needs no step here.
  if (xdg) ::setenv("XDG_CONFIG_HOME", xdg->c_str(), 1);
  if (home) ::setenv("HOME", home->c_str(), 1);
}

}  // namespace
}  // namespace tessaret
